// The common part of the two manufacturing diagram tools (knuckled profiles
// and vent-hole marking): the run settings the builders set, the reference
// coordinate system the next diagram is drawn in, and the tool's log. Both
// tools are plain classes with one static instance each, whose memory comes
// from the host.
#pragma once
#include <cstddef>

#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/ship_export.h"
#include "vemo/csys.h"

namespace Vemo {
namespace Ship {

class KEELFORM_EXPORT DiagramTool {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* memory);
    static void* operator new[](std::size_t size);
    static void operator delete[](void* memory);

    bool IsInitialized() const { return m_initialised; }
    double GetBlockOffset() const { return m_blockOffset; }
    void SetBlockOffset(double offset) { m_blockOffset = offset; }
    int GetNumberOfRows() const { return m_numberOfRows; }
    void SetNumberOfRows(int rows) { m_numberOfRows = rows; }
    bool GetDeletePreviousDiagrams() const { return m_deletePreviousDiagrams; }
    void SetDeletePreviousDiagrams(bool on) { m_deletePreviousDiagrams = on; }
    // Copy the whole coordinate system; a null pointer is ignored.
    void GetRefCsys(CSYS_s* csys) const;
    void SetRefCsys(const CSYS_s* csys);

protected:
    DiagramTool() = default;
    // Not initialised; the run values of the settings when they were read
    // successfully (the block offset by the work part's units), else block
    // offset 4.0, 10 rows and deleting earlier diagrams; the reference
    // coordinate system at the origin with the identity orientation.
    void ResetRun(bool settingsRead, double metricOffset, double englishOffset, int rows, bool deletePrevious);

    bool m_initialised = false;
    double m_blockOffset = 0.0;
    int m_numberOfRows = 0;
    bool m_deletePreviousDiagrams = false;
    CSYS_s m_refCsys;
};

// Whether there is a work part in millimetres (the metric settings apply).
KEELFORM_EXPORT bool IsWorkPartMetric();

}  // namespace Ship
}  // namespace Vemo

// The common part of the two manufacturing diagram tools (knuckled profiles
// and vent-hole marking): the run settings the builders set, the reference
// coordinate system the next diagram is drawn in, and the tool's log. Both
// tools are plain classes with one static instance each, whose memory comes
// from the host.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/Ship_PmanAccessors.h"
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

    // Hands the server to the tool's log and makes the profile-topology
    // engine log through that same log, so that the messages of the
    // topology steps go where the tool's go; null detaches both.
    static void AttachLogServer(LogService& log, const LogServer* server);
    // Empties the list, then appends the stiffener bodies of the work part
    // (recognised as GetStiffenerBodies' flags say), one per ship element,
    // whose "SA_FORM" equals one of the forms ignoring case, in the host's
    // order. Nothing without a work part.
    static void FindFormedProfileBodies(const std::vector<std::string>& forms, std::vector<tag_t>& bodies,
                                        int stiffenerFlags = 0);

    bool m_initialised = false;
    double m_blockOffset = 0.0;
    int m_numberOfRows = 0;
    bool m_deletePreviousDiagrams = false;
    CSYS_s m_refCsys;
};

// Whether there is a work part in millimetres (the metric settings apply).
KEELFORM_EXPORT bool IsWorkPartMetric();

// Reads one tool's settings from the customer defaults through the checked
// accessors, bound to the tool's log: every read is attempted, each failing
// one is logged by the accessor and counted, and leaves its field as it was.
// Check kinds are the accessors' (texts of kinds 2 and 3 come back in upper
// case).
class KEELFORM_EXPORT DiagramSettingsReader {
public:
    explicit DiagramSettingsReader(LogService* log) : m_pman(log) {}
    void Real(const char* key, int kind, double* field);
    void Integer(const char* key, int kind, int* field);
    void Text(const char* key, int kind, std::string* field);
    void Logical(const char* key, bool* field);
    // An integer stored as a flag: true when it is not 0.
    void IntegerFlag(const char* key, bool* field);
    // A text the tools read but do not use, of a key other modules own: a
    // key no defaults define keeps the field's built-in value and is no
    // failure; a defined value is checked as Text does.
    void OptionalText(const char* key, int kind, std::string* field);
    int Failures() const { return m_failures; }

private:
    PmanAccessors m_pman;
    int m_failures = 0;
};

// The next diagram's place: the origin moved by the height drawn and the
// offset between diagrams against the coordinate system's Y axis.
KEELFORM_EXPORT void DiagramMoveOriginDown(CSYS_s& csys, double height, double offset);

}  // namespace Ship
}  // namespace Vemo

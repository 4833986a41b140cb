#include "ship/no/ind/mfgcurves/Ship_DiagramTool.h"

#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

void* DiagramTool::operator new(std::size_t size) { return SM_alloc(size); }
void DiagramTool::operator delete(void* memory) { SM_free(memory); }
void* DiagramTool::operator new[](std::size_t size) { return SM_alloc(size); }
void DiagramTool::operator delete[](void* memory) { SM_free(memory); }

bool IsWorkPartMetric() {
    PART_part* work = CONTEXT_ask_work_part();
    return work && PART_ask_units(work) == PART_UNITS_METRIC;
}

void DiagramTool::ResetRun(bool settingsRead, double metricOffset, double englishOffset, int rows,
                           bool deletePrevious) {
    m_initialised = false;
    if (settingsRead) {
        m_blockOffset = IsWorkPartMetric() ? metricOffset : englishOffset;
        m_numberOfRows = rows;
        m_deletePreviousDiagrams = deletePrevious;
    } else {
        m_blockOffset = 4.0;
        m_numberOfRows = 10;
        m_deletePreviousDiagrams = true;
    }
    m_refCsys = CSYS_s();
}

void DiagramTool::GetRefCsys(CSYS_s* csys) const {
    if (csys) *csys = m_refCsys;
}

void DiagramTool::SetRefCsys(const CSYS_s* csys) {
    if (csys) m_refCsys = *csys;
}

}  // namespace Ship
}  // namespace Vemo

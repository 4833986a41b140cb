/*
 * Holds the run state the diagram tools share and reads their settings. The settings are read
 * first and counted by failures; their outcome then decides in the reset whether the run uses the
 * read values or the built-in ones. The reset also puts the reference coordinate system back to
 * its start, so a system meant for the run has to be set after it. While drawing, that system's
 * origin is moved down from one diagram to the next.
 */
#include "ship/no/ind/mfgcurves/Ship_DiagramTool.h"

#include <strings.h>

#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_body_reduction.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

// Memory comes from the SM allocator in the single and the array form alike, so each has its
// matching delete that returns it there.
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
        // The offset is picked by the work part's units at this moment; making another part the
        // work part later does not change it.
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

void DiagramTool::AttachLogServer(LogService& log, const LogServer* server) {
    log.SetServer(server);
    SPT_SetLogServer(server ? &log : nullptr);
}

void DiagramTool::FindFormedProfileBodies(const std::vector<std::string>& forms, std::vector<tag_t>& bodies,
                                          int stiffenerFlags) {
    bodies.clear();
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) return;
    std::vector<tag_t> stiffeners;
    GetStiffenerBodies(stiffenerFlags, OM::OM_ask_object_tag(work), &stiffeners, nullptr);
    for (tag_t body : ReduceBodyVector(0, 19, nullptr, stiffeners)) {
        UString form;
        // A body without the form attribute is left out, whatever forms are asked for.
        if (!SHIP_UTILS_GetAttributeValue(body, "SA_FORM", &form)) continue;
        for (const std::string& wanted : forms) {
            if (strcasecmp(form.utf8_str(), wanted.c_str()) == 0) {
                bodies.push_back(body);
                // One match is enough: a form listed twice must not add the body twice.
                break;
            }
        }
    }
}

void DiagramSettingsReader::Real(const char* key, int kind, double* field) {
    if (!m_pman.GetReal(key, kind, field)) ++m_failures;
}

void DiagramSettingsReader::Integer(const char* key, int kind, int* field) {
    if (!m_pman.GetInteger(key, kind, field)) ++m_failures;
}

void DiagramSettingsReader::Text(const char* key, int kind, std::string* field) {
    if (!m_pman.GetString(key, kind, field)) ++m_failures;
}

void DiagramSettingsReader::Logical(const char* key, bool* field) {
    if (!m_pman.GetLogical(key, field)) ++m_failures;
}

void DiagramSettingsReader::IntegerFlag(const char* key, bool* field) {
    // The value goes through a local integer, so a failed read leaves the flag alone.
    int value = 0;
    if (!m_pman.GetInteger(key, PmanAccessors::INT_ANY, &value))
        ++m_failures;
    else
        *field = value != 0;
}

void DiagramSettingsReader::OptionalText(const char* key, int kind, std::string* field) {
    try {
        // The probe asks the key directly, because the checked accessor would count an undefined
        // key as a failure. Its string is only freed. Any error other than an unknown key is
        // acknowledged here, and the checked read below then decides and counts.
        SM_free(PMAN_ask_string(key));
    } catch (Error::Exception& e) {
        if (e.askCode() == ERROR_PMAN_UNKNOWN_KEY) {
            e.Acknowledge();
            return;
        }
        e.Acknowledge();
    }
    Text(key, kind, field);
}

void DiagramMoveOriginDown(CSYS_s& csys, double height, double offset) {
    const double step = height + offset;
    // Elements 3 to 5 of the matrix are the Y axis. With height 20, offset 4 and Y = (0, 1, 0) the
    // origin's y drops by 24.
    for (int i = 0; i < 3; ++i) csys.origin[i] -= step * csys.matrix[3 + i];
}

void DiagramTool::GetRefCsys(CSYS_s* csys) const {
    if (csys) *csys = m_refCsys;
}

void DiagramTool::SetRefCsys(const CSYS_s* csys) {
    if (csys) m_refCsys = *csys;
}

}  // namespace Ship
}  // namespace Vemo

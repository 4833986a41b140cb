// The cutting output's run record, its log and the plate-coordinate
// conversion every writer uses.
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutState.h"

#include <cstdarg>
#include <ctime>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/listwin.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {
namespace MfgOut {

const char* const kDynamicNames[DynamicCount] = {
    "XMLFileName",     "XMLCreationDate",     "XMLModifiedDate",        "XMLSubdirectoryName",
    "XMLNew",          "PartName",            "PartModifiedDate",       "ConfigurationName",
    "ConfigurationModifiedDate", "PlateSide", "FoundCuttingSide",       "BendRadiusInner",
    "BendRadiusOuter", "BendRadiusNeutral",   "BendRadiusCutSide",      "BendRadiusOppositeSide",
    "BendAngle",       "BendIncludedAngle",   "BendDirection",          "OrvoToleracne",
    "OrvoUnits",       "SimplePartName"};

RunState& State() {
    static RunState state;
    return state;
}

void ResetState() {
    RunState& s = State();
    if (s.out) XML_free_document(s.out);
    if (s.config) XML_free_document(s.config);
    // A summary still open here belongs to a run that ended without its end
    // step: it is saved with the rows of the parts that run finished, written
    // whole to a temporary file renamed over the path, so the file is never
    // left half-written; a save that fails leaves the file as it was and
    // says so in the log.
    if (Spreadsheet::AppendSheet* summary = s.summary) {
        s.summary = nullptr;
        if (Spreadsheet::CloseAppendSheet(summary) != 0) Log(TOOLING_SHEET_ask_last_error_text(), 0);
    }
    std::vector<tag_t> bodies;
    for (tag_t b : {s.sheet, s.labelHolder})
        if (b && Kernel::Alive(b)) bodies.push_back(b);
    for (tag_t c : s.temporaryCurves)
        if (c && Kernel::Alive(c)) bodies.push_back(c);
    if (!bodies.empty()) {
        try {
            QG_ENTITY_delete(static_cast<int>(bodies.size()), bodies.data());
        } catch (Error::Exception& e) {
            e.Acknowledge();
        }
    }
    s = RunState();
}

namespace {

std::string clockText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return FormatC("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
}

void toListing(const std::string& line) {
    if (BASE_LISTWIN_is_open()) base_ListWin_AddLine(line.c_str());
}

}  // namespace

void Log(const char* message, int code) {
    RunState& s = State();
    if (!message) {
        toListing(" " + clockText());
        return;
    }
    if (s.problems == 1) {
        toListing(" ");
        toListing(s.partName.empty() ? "**** Problems in processing of part"
                                     : "**** Problems in processing of part " + s.partName);
        s.problems = 2;
    }
    const std::string line = code ? FormatC("  %s: %d.", message, code) : FormatC("  %s.", message);
    ERROR_lprintf("SHIP MANUFACTURING XML OUTPUT: %s\n", line.c_str());
    toListing(line);
}

void LogTimed(const char* message) {
    const std::string line = FormatC("%s. %s", message, clockText().c_str());
    ERROR_lprintf("SHIP MANUFACTURING XML OUTPUT: %s\n", line.c_str());
    toListing(line);
}

void LogEmpty() { toListing(" "); }

void LogSystemOnly(const char* message, int value) {
    const RunState& s = State();
    ERROR_lprintf("SHIP MANUFACTURING XML OUTPUT: %s %d ; part - %s; xml file - %s\n", message, value,
                  s.partName.c_str(), s.xmlPath.c_str());
}

void ToPlate(const double model[3], double* x, double* y) {
    const RunState& s = State();
    double p[3] = {model[0], model[1], model[2]};
    if (s.applyShrink)
        for (int r = 0; r < 3; ++r)
            p[r] = s.shrink[r][0] * model[0] + s.shrink[r][1] * model[1] + s.shrink[r][2] * model[2] + s.shrink[r][3];
    double d[3];
    for (int i = 0; i < 3; ++i) d[i] = p[i] - s.origin[i];
    // Along the normal onto the contour plane.
    const double h = d[0] * s.normal[0] + d[1] * s.normal[1] + d[2] * s.normal[2] - s.planeOffset;
    for (int i = 0; i < 3; ++i) d[i] -= h * s.normal[i];
    *x = d[0] * s.rows[0][0] + d[1] * s.rows[0][1] + d[2] * s.rows[0][2];
    *y = d[0] * s.rows[1][0] + d[1] * s.rows[1][1] + d[2] * s.rows[1][2];
}

namespace {
std::string formatOne(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = VFormatC(format, args);
    va_end(args);
    return text;
}
}  // namespace

std::string FormatReal(double value) { return formatOne(State().realFormat.c_str(), value); }
std::string FormatInteger(const std::string& format, int value) { return formatOne(format.c_str(), value); }
std::string FormatRealWith(const std::string& format, double value) { return formatOne(format.c_str(), value); }

}  // namespace MfgOut
}  // namespace Ship
}  // namespace Vemo

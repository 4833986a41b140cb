// The run state of the plate-cutting output: one record per run, reset when
// a run starts and released when it ends, whether it ends well or by an
// error. The output is not re-entrant; the record is module-wide so that
// the configuration, curve and label code of a run all see the same plate
// system, tolerances and documents.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vemo/spreadsheet_append.h"
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"
#include "vemo/xml_edit.h"

namespace Vemo {
class PART_part;
namespace Ship {
namespace MfgOut {

// The run-time values a configuration may name with `orvodynamic`.
enum Dynamic {
    DynXMLFileName,
    DynXMLCreationDate,
    DynXMLModifiedDate,
    DynXMLSubdirectoryName,
    DynXMLNew,
    DynPartName,
    DynPartModifiedDate,
    DynConfigurationName,
    DynConfigurationModifiedDate,
    DynPlateSide,
    DynFoundCuttingSide,
    DynBendRadiusInner,
    DynBendRadiusOuter,
    DynBendRadiusNeutral,
    DynBendRadiusCutSide,
    DynBendRadiusOppositeSide,
    DynBendAngle,
    DynBendIncludedAngle,
    DynBendDirection,
    DynOrvoToleracne,
    DynOrvoUnits,
    DynSimplePartName,
    DynamicCount
};
extern const char* const kDynamicNames[DynamicCount];

// Label kinds and their font scales.
enum LabelKind { LabelTextBlock = 0, LabelUser = 1, LabelReference = 2, LabelMarking = 3, LabelBend = 4 };

struct RunState {
    // Configuration.
    XML_document_t config = nullptr;
    XML_node_t configRoot = nullptr;
    std::string realFormat = " %.5f";
    std::string integerFormat = " %d";
    std::string linearCharFormat = " %.5f";
    std::string integerCharFormat = " %d";
    std::string angularCharFormat = " %.5f";
    std::string xmlUpdate;
    std::string customText;
    // The Debug directive asks for every tried label rectangle on the
    // temporary display.
    bool textFit = false;
    // First-group directive values, reloaded after every fill.
    std::string xmlFileName, xmlSubdirectoryName, userElement, textBlock, alternateTextBlock, markingLineDisplay,
        markingLineLabel, bendCenterLineLabel, alternateBendCenterLineLabel;
    std::string textBlockLocation;
    double xPreference = -1, yPreference = -1;
    // Curve approximation.
    std::string algorithm;
    double tolerance = 0, smallArcLength = 0.5, largeRadius = 99, maxArcAngle = 3.141592653589793, atol = 0.009,
           ptol = 0.0009, minStep = 5, maxStep = 10000;
    // Fonts and margins.
    std::array<double, 5> fontScale{{1, 1, 1, 1, 1}};
    double xBasis = 40, yBasis = 50, yCharHeight = 38, marginToEdges = 20, marginToMarkings = 1,
           marginToLabels = 1;
    std::vector<std::pair<char, double>> charWidths;

    std::array<std::optional<std::string>, DynamicCount> dynamic;

    // Output of the current part.
    XML_document_t out = nullptr;
    XML_node_t outRoot = nullptr;
    std::string xmlPath;
    // Plate system: rows X, Y, Z; origin in part units.
    double rows[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double origin[3] = {0, 0, 0};
    bool mirrored = false;
    bool hasShrink = false;
    bool applyShrink = false;  // while a marking is written with the shrink transform
    double shrink[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    double factors[2] = {1, 1};
    double normal[3] = {0, 0, 1};
    double planeOffset = 0;
    double thickness = 10;
    tag_t solid = 0;        // the host body
    tag_t cuttingFace = 0;  // kernel face
    tag_t sheet = 0;        // kernel sheet of the cutting face
    tag_t labelHolder = 0;  // kernel copy of the sheet
    std::vector<tag_t> temporaryCurves;
    int layerFilter = 0;
    bool isRoot = false;
    int problems = 0;  // 0 none, 1 armed, 2 header written
    bool listOpened = false;
    std::string partName;
    Spreadsheet::AppendSheet* summary = nullptr;
    // The first XML file of the run that could not be written: the writer's
    // code and why.
    int writeFailure = 0;
    std::string writeFailureText;
    PART_part* part = nullptr;
    double distanceTolerance = 0.01;  // part units
    double lengthTolerance = 1e-6;
};

KEELFORM_EXPORT RunState& State();
// Releases what the record holds (documents, spreadsheet unsaved, kernel
// sheets) and puts every setting back to its value at the start of a run.
KEELFORM_EXPORT void ResetState();

// The run's log: the system log line "SHIP MANUFACTURING XML OUTPUT: ..." and
// the listing window, formatted by the message's code ("  %s: %d." or
// "  %s."); the first problem of a part first writes its header.
void Log(const char* message, int code);
// A header line of the run with the clock time ("%s. %s").
void LogTimed(const char* message);
// An empty line of the listing window only.
void LogEmpty();
// A diagnostic for the system log alone, with the part and XML path.
void LogSystemOnly(const char* message, int value);

// Point conversion: a model point (part units) projected along the plate
// normal onto the contour plane, then in plate coordinates.
void ToPlate(const double model[3], double* x, double* y);
// Text of a real in the configuration's RealFormat (C locale).
std::string FormatReal(double value);
// An integer through a checked format of the configuration (C locale).
std::string FormatInteger(const std::string& format, int value);
// A real through a checked format of the configuration (C locale).
std::string FormatRealWith(const std::string& format, double value);

}  // namespace MfgOut
}  // namespace Ship
}  // namespace Vemo

// The steps of the steel insulation's body creation that its source files
// share, and the codes they raise. Kernel tags throughout; lengths in part
// units unless a name says kernel.
#pragma once
#include <functional>
#include <vector>

#include "vemo/types.h"

namespace Vemo {
class SC_collector;
namespace Ship {
class SteelInsulationBoundaryData;

namespace InsulationDetail {

enum {
    kFacesNotAdjacent = 3685801,
    kNoInsulationBody = 3685802,
    kInsulationCannotBeCreated = 3685803,
    kNoInsulationFace = 3685804,
    kNoSheetFromFaces = 3685805,
    kThicknessNotPositive = 3685806,
    kOffsetFacesFailed = 3685807,
    kThickenSheetFailed = 3685808,
    kBoundariesNotClosed = 3685809,
    kNoSheetFromProfileFaces = 3685810,
    kCannotUniteProfileLayers = 3685811,
    kCannotTrimExtendedParts = 3685812,
    kCannotCutOutProfiles = 3685813
};

// Runs the step under an undo mark: a code it returns or an error it raises
// (which becomes the code) is undone to the mark; the mark is closed in
// every case. A mark that cannot be set is logged and its code returned.
int UnderMark(const char* name, const std::function<int()>& step);

// Raises the module error of that code with its text.
[[noreturn]] void Raise(int code, int line);

// Thickens the sheet in place by front and back (kernel units); with
// `markContact` the faces made where the sheet lay carry the contact
// attribute. A kernel failure raises kThickenSheetFailed.
void ThickenSheet(tag_t sheet, double front, double back, double tolerance, bool markContact);

// The body's faces that carry the contact attribute, in kernel order.
std::vector<tag_t> ContactFaces(tag_t body);

// Sews the sheets into the first, all into one body, within ten times the
// distance tolerance; raises kFacesNotAdjacent when they do not make one.
tag_t SewInsulationSheets(const std::vector<tag_t>& sheets, double distanceTolerance);

// The faces a collector gives, as kernel faces (face references resolved),
// each once.
std::vector<tag_t> InsulationKernelFacesOf(const SC_collector* collector);

// One sheet of the kernel faces: the kernel's sheets of them, sewn into one
// when they come apart. Raises kNoSheetFromFaces when the kernel makes no
// sheet of them and kFacesNotAdjacent when they do not make one.
tag_t MakeInsulationSheet(const std::vector<tag_t>& faces, double distanceTolerance);

// Cuts the sheet to the region its boundary objects enclose; 0 or
// kBoundariesNotClosed.
int TrimSheetByBoundaries(tag_t sheet, double tolerance, const SteelInsulationBoundaryData* region);

// Moves the side faces of the layer along each boundary by that boundary's
// offset; 0 or kOffsetFacesFailed.
int AdjustBoundaryOffsets(tag_t body, const SteelInsulationBoundaryData* region);

}  // namespace InsulationDetail
}  // namespace Ship
}  // namespace Vemo

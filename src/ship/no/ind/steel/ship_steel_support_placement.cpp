// The placement of a steel support by its three methods, the limits of its
// extrusions and the library sections placed in its frame.
#include "ship/no/ind/steel/ship_steel_support_placement.h"

#include "ship/no/ind/core/ship_utils_placement.h"
#include "ship/no/ind/rules/ship_library.h"
#include "vemo/error.h"

namespace Vemo {
namespace Ship {

namespace {

// Works out the frame of a steel support, the distances its extrusions run between, and the
// library sketches placed in that frame. The placement yields the axes, origin and signed length;
// the length goes into the limits and the frame into the filling of the sections, so the placement
// comes first. The functions keep no state between calls and share only the inputs. A thickness or
// length counts as negative only below minus this tolerance, so rounding noise around zero does
// not flip a cap or the direction.
const double kSupportTiny = 1e-10;

void FillOne(tag_t section, const char* library, const std::string& type, const std::string& size,
             const SteelSupportFrame& f) {
    if (!section) return;
    const double x[3] = {f.x.x, f.x.y, f.x.z}, y[3] = {f.y.x, f.y.y, f.y.z};
    const double o[3] = {f.origin.x, f.origin.y, f.origin.z};
    // The call needs somewhere to put the section's size; the values are not used here.
    double width = 0, height = 0;
    SHIP_LIBRARY_get_fixed_lib_section_via_vectors(section, library, SteelSupportSketchName(type, size).c_str(), x, y,
                                                   o, &width, &height);
}

}  // namespace

// The separator stays even when a part is empty: type "A" with no size gives "A_".
std::string SteelSupportSketchName(const std::string& type, const std::string& size) { return type + "_" + size; }

// An unknown method falls through to the default frame, with unit axes and length 0. The two-plane
// search raises its error only when both lines are given; with a line missing, the frame is
// returned as the search left it.
SteelSupportFrame SteelSupportPlace(const SteelSupportInputs& in) {
    SteelSupportFrame f;
    switch (in.method) {
        case JA_STEEL_SUPPORT_BUILDER_CreationMethod_TwoPlanesandLines:
            // Given lines that do not cross would leave the support at the
            // origin of the ship, 10 long.
            if (!SHIP_SUPPORT_find_sketch_translation_face2lines(in.startPlane, in.endPlane, in.line1, in.line2,
                                                                 in.line1Offset, in.line2Offset, in.angle, &f.x,
                                                                 &f.y, &f.z, &f.origin, &f.length) &&
                in.line1 && in.line2)
                ERROR_raise("src/ship/no/ind/ship_steel_support_placement", __LINE__,
                            SHIP_SUPPORT_ERR_LINES_DO_NOT_CROSS, nullptr);
            break;
        case JA_STEEL_SUPPORT_BUILDER_CreationMethod_SpecifyLine:
            SHIP_SUPPORT_find_sketch_translation_guideline(in.guide, in.orientation, in.angle, in.startOffset,
                                                           in.endOffset, &f.x, &f.y, &f.z, &f.origin, &f.length);
            break;
        case JA_STEEL_SUPPORT_BUILDER_CreationMethod_SpecifyCsys:
            SHIP_SUPPORT_find_sketch_translation_csys(in.csys, in.angle, in.startOffset, in.endOffset, &f.x, &f.y,
                                                      &f.z, &f.origin, &f.length);
            break;
        default:
            break;
    }
    return f;
}

// Two-sided caps of 10 and -5 on a length of 100 give a start cap from 0 to 10, the main part from
// 10 to 100 and an end cap from 100 to 105. Without caps both thicknesses are 0 and the cap ranges
// are empty.
SteelSupportLimits SteelSupportLimitsOf(const SteelSupportInputs& in, double length) {
    double t1 = 0, t2 = 0;
    bool startOutside = false, endOutside = false;
    if (in.caps == JA_STEEL_SUPPORT_BUILDER_CapOptions_Symmetric) {
        t1 = t2 = in.startCapThickness;
        startOutside = endOutside = t1 < -kSupportTiny;
    } else if (in.caps == JA_STEEL_SUPPORT_BUILDER_CapOptions_TwoSided) {
        t1 = in.startCapThickness;
        t2 = in.endCapThickness;
        startOutside = t1 < -kSupportTiny;
        endOutside = t2 < -kSupportTiny;
    }
    // The outside flags were taken from the signs as entered, so this must come after them. With
    // length -100 the same caps become -10 and 5: the main part runs from -10 to -100 and the end
    // cap on to -105.
    if (length < -kSupportTiny) {
        t1 = -t1;
        t2 = -t2;
    }
    SteelSupportLimits l;
    if (startOutside) {
        l.startCapBegin = t1;
        l.mainBegin = 0;
    } else {
        l.startCapBegin = 0;
        l.mainBegin = t1;
    }
    if (endOutside) {
        l.mainEnd = length;
        l.endCapEnd = length - t2;
    } else {
        l.mainEnd = length - t2;
        l.endCapEnd = length;
    }
    return l;
}

void SteelSupportFillSections(const SteelSupportInputs& in, const SteelSupportFrame& frame, tag_t mainSection,
                              tag_t startSection, tag_t endSection) {
    FillOne(mainSection, "SupportLib", in.supportType, in.supportSize, frame);
    // Without caps the start and end sections are left untouched, even when their tags are given.
    if (in.caps == JA_STEEL_SUPPORT_BUILDER_CapOptions_None) return;
    FillOne(startSection, "SupportCapLib", in.startCapType, in.startCapSize, frame);
    // Matches the limits, which also use the start cap's data at both ends; the end cap's type and
    // size are ignored here.
    if (in.caps == JA_STEEL_SUPPORT_BUILDER_CapOptions_Symmetric)
        FillOne(endSection, "SupportCapLib", in.startCapType, in.startCapSize, frame);
    else
        FillOne(endSection, "SupportCapLib", in.endCapType, in.endCapSize, frame);
}

}  // namespace Ship
}  // namespace Vemo

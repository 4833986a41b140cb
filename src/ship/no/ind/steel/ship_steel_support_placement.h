// Where a steel support lies and how far each of its three extrusions runs:
// what the support feature computes on every update and its builder for the
// preview, from the same inputs.
#pragma once
#include <string>

#include "ship/no/ind/steel/ship_steel_support_types.h"
#include "vemo/math.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// The inputs of a placement: the method and its objects, the offsets with
// their reverse flags already applied, the angle in degrees, the cap option
// and the two cap thicknesses, and the library sketches by type and size.
struct SteelSupportInputs {
    int method = JA_STEEL_SUPPORT_BUILDER_CreationMethod_TwoPlanesandLines;
    tag_t startPlane = NULL_TAG, endPlane = NULL_TAG, line1 = NULL_TAG, line2 = NULL_TAG;
    tag_t guide = NULL_TAG, orientation = NULL_TAG, csys = NULL_TAG;
    double line1Offset = 0, line2Offset = 0, startOffset = 0, endOffset = 0, angle = 0;
    int caps = JA_STEEL_SUPPORT_BUILDER_CapOptions_None;
    double startCapThickness = 0, endCapThickness = 0;
    std::string supportType, supportSize, startCapType, startCapSize, endCapType, endCapSize;
};

// The frame of a placed support and its signed length along z.
struct SteelSupportFrame {
    Math::Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Math::Point3 origin;
    double length = 0;
};

// The distances along z from the origin: the start cap runs from
// startCapBegin to mainBegin, the main extrusion to mainEnd, the end cap on
// to endCapEnd.
struct SteelSupportLimits {
    double startCapBegin = 0, mainBegin = 0, mainEnd = 0, endCapEnd = 0;
};

// The frame the placement method gives.
SteelSupportFrame SteelSupportPlace(const SteelSupportInputs& in);
// The limits of a support of that length: a positive cap thickness takes
// the cap out of the length, a negative one adds it beyond the end; a
// support running against z has its thicknesses negated so that the caps
// stay at its ends. "Symmetric" uses the start cap's thickness at both ends.
SteelSupportLimits SteelSupportLimitsOf(const SteelSupportInputs& in, double length);
// Fills the sections with the library sketches placed in the frame: the
// main section with "<type>_<size>" of "SupportLib", and with caps the start
// section with the start cap of "SupportCapLib" and the end section with
// the end cap (the start cap when "Symmetric"). Null sections are skipped.
void SteelSupportFillSections(const SteelSupportInputs& in, const SteelSupportFrame& frame, tag_t mainSection,
                              tag_t startSection, tag_t endSection);
// "<type>_<size>", the name of a library sketch.
std::string SteelSupportSketchName(const std::string& type, const std::string& size);

}  // namespace Ship
}  // namespace Vemo

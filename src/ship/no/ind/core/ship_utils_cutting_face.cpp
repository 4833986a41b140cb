// Cutting-side and excess-material faces.
#include "ship/no/ind/core/ship_utils_cutting_face.h"

#include <string>
#include <vector>

#include "ship/no/ind/core/Ship_PmanAccessors.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_topology.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/sc.h"

namespace K = Vemo::Ship::Kernel;
namespace Units = Vemo::Ship::Units;

namespace {

const char* const kUtilsCuttingFaceSource = "src/ship/no/ind/ship_utils_cutting_face";
// Shared by the cached read and the per-call read below, so both ask for the same default.
const char* const kCuttingName = "PMAN_Ship_Manufacturing_Cutting_Face_Name";

// The defaults read once and kept until a part is closed.
struct CuttingFaceDefaults {
    // Covers the names and colours only; platesRead does the same for the two tolerances, so
    // either group can be loaded without the other.
    bool read = false;
    std::string cuttingName, opposingName;
    bool colour = false;
    int cuttingColour = 0, opposingColour = 0;
    bool platesRead = false;
    double weldGap = 0, tangentThreshold = 0;
};

// Hands out the single cached object. The part-close callback assigns a fresh struct to it, which
// clears both read flags, so the next request in either group goes to the defaults again.
// References stay valid across that reset, but the values behind them do not.
CuttingFaceDefaults& cuttingFaceDefaults() {
    static CuttingFaceDefaults d;
    static bool hooked = false;
    if (!hooked) {
        // Set before registering, so the callback is added once however often the defaults are
        // asked for.
        hooked = true;
        PART_add_start_delete_part_cb([](tag_t, void*) { cuttingFaceDefaults() = CuttingFaceDefaults(); }, nullptr);
    }
    return d;
}

const CuttingFaceDefaults& markingDefaults() {
    using Vemo::Ship::PmanAccessors;
    CuttingFaceDefaults& d = cuttingFaceDefaults();
    if (!d.read) {
        PmanAccessors pman;
        pman.GetString(kCuttingName, PmanAccessors::STRING_ATTRIBUTE_VALUE, &d.cuttingName);
        pman.GetString("PMAN_Ship_Manufacturing_Opposing_Cutting_Face_Name", PmanAccessors::STRING_ATTRIBUTE_VALUE,
                       &d.opposingName);
        pman.GetLogical("PMAN_Ship_Manufacturing_Cutting_Apply_Face_Color", &d.colour);
        pman.GetInteger("PMAN_Ship_Manufacturing_Cutting_Face_Color", PmanAccessors::INT_COLOUR, &d.cuttingColour);
        pman.GetInteger("PMAN_Ship_Manufacturing_Opposing_Cutting_Face_Color", PmanAccessors::INT_COLOUR,
                        &d.opposingColour);
        // Raised last: if a read above throws, the next call loads the whole group again.
        d.read = true;
    }
    return d;
}

// The cutting-face name as the defaults give it now.
std::string cuttingNameNow() {
    using Vemo::Ship::PmanAccessors;
    std::string name;
    PmanAccessors().GetString(kCuttingName, PmanAccessors::STRING_ATTRIBUTE_VALUE, &name);
    return name;
}

// The kernel attribute is written first because it needs no host object; a kernel face without a
// host face gets just that one, with no host attribute and no colour.
void mark(tag_t kernelFace, const std::string& name, bool colour, int colourValue) {
    SHIP_UTILS_set_qg_type_attr(kernelFace, "RAREVIRE/MK_SIDE", 0, name.c_str());
    tag_t face = K::HostOf(kernelFace);
    if (!face) return;
    Vemo::Attr::DeleteUserAttribute(face, "MK_SIDE", Vemo::Attr::TYPE_STRING);
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "MK_SIDE", Vemo::UString(name.c_str()));
    if (colour) DISPLAY_set_color(face, colourValue);
}

bool hasCuttingSide(tag_t face, const std::string& name) {
    // With no name configured, no face counts as a cutting face.
    return !name.empty() && SHIP_UTILS_zantag_has_attribute_value(face, "MK_SIDE", name.c_str());
}

}  // namespace

void Vemo::Ship::GetAdjacentPlateDefaults(double* weldGapTolerance, double* tangentFaceThreshold) {
    CuttingFaceDefaults& d = cuttingFaceDefaults();
    if (!d.platesRead) {
        PART_part* work = CONTEXT_ask_work_part();
        // Without a work part the metric key is read.
        bool english = work && PART_ask_units(work) == PART_UNITS_ENGLISH;
        PmanAccessors pman;
        pman.GetReal(english ? "PMAN_Ship_Manufacturing_Cutting_Weld_Gap_Tolerance_EU"
                             : "PMAN_Ship_Manufacturing_Cutting_Weld_Gap_Tolerance_MU",
                     PmanAccessors::REAL_ANY, &d.weldGap);
        pman.GetReal("PMAN_Ship_Manufacturing_Cutting_Tangent_Face_Threshold", PmanAccessors::REAL_ANY,
                     &d.tangentThreshold);
        d.platesRead = true;
    }
    *weldGapTolerance = d.weldGap;
    *tangentFaceThreshold = d.tangentThreshold;
}

void SHIP_UTILS_SetCuttingFaceAttributes(tag_t kernelFace) {
    try {
        // Looked up before anything is written, so a face without an opposite leaves no
        // half-marked pair behind.
        tag_t opposite = SHIP_UTILS_getOppositeFace(kernelFace);
        if (!opposite) return;
        const CuttingFaceDefaults& d = markingDefaults();
        mark(kernelFace, d.cuttingName, d.colour, d.cuttingColour);
        mark(opposite, d.opposingName, d.colour, d.opposingColour);
    } catch (Vemo::Error::Exception& e) {
        e.SetLocation(kUtilsCuttingFaceSource, __LINE__);
        throw;
    }
}

bool SHIP_UTILS_get_cutting_face(tag_t plateBody, tag_t collector, tag_t* faceReference) {
    try {
        tag_t plate = K::Prototype(plateBody);
        SHIP_UTILS_loadPartOfObject(plate);
        std::vector<tag_t> references, candidates;
        for (tag_t ref : SC_ask_face_references(collector)) {
            SHIP_UTILS_loadPartOfObject(ref);
            tag_t face = FACEREF_ask_face(ref);
            tag_t body = K::Prototype(TOPOL_ask_body(face));
            tag_t k = K::Of(face);
            // The plate's own faces are dropped because the base face would be found at distance
            // zero from itself. The two vectors below grow together, so index j names the same
            // selected face in both.
            if (!body || body == plate || K::ClassOf(k) != QG_CLASS_face) continue;
            references.push_back(ref);
            candidates.push_back(k);
        }
        if (candidates.empty()) return false;
        const std::size_t count = candidates.size();
        // Candidates first, then the opposite face of each (faces without one
        // take no part in the measurement).
        std::vector<tag_t> list(candidates);
        // Maps a position in the list to its candidate. With candidates A, B, C where B has no
        // opposite, the list is A, B, C, A', C' and owner is 0, 1, 2, 0, 2; a hit at position 4
        // thus leads to C.
        std::vector<std::size_t> owner;
        for (std::size_t j = 0; j < count; ++j) owner.push_back(j);
        for (std::size_t j = 0; j < count; ++j)
            if (tag_t opposite = SHIP_UTILS_getOppositeFace(candidates[j])) {
                list.push_back(opposite);
                owner.push_back(j);
            }
        tag_t base = NULL_TAG;
        for (tag_t face : BODY_ask_faces(plate))
            if (SHIP_UTILS_zantag_has_attribute_value(face, "MK_TYPE", "BASELINE")) {
                base = K::Of(face);
                break;
            }
        if (!base) return false;
        // Occurrences of this host share their prototype's place, so the base
        // face is measured where it is.
        const double tolerance = MODL_ask_distance_tolerance() * Units::PartToKernel();
        QG_TOPOL_range_o_t options = K::UpperBound(tolerance);
        int result = 0;
        QG_range_array_2_t range{};
        // One measurement against the whole list finds the nearest face, so a single reference is
        // returned even if several faces touch.
        QG_TOPOL_range_array(1, &base, static_cast<int>(list.size()), list.data(), &options, &result, &range);
        if (result != QG_range_result_found || range.range.distance > tolerance) return false;
        std::size_t j = owner[range.index[1]];
        // The selected face is marked as cutting even when its opposite was the one touching the
        // plate; the opposing name then goes to the touching side.
        SHIP_UTILS_SetCuttingFaceAttributes(candidates[j]);
        *faceReference = references[j];
        return true;
    } catch (Vemo::Error::Exception& e) {
        e.SetLocation(kUtilsCuttingFaceSource, __LINE__);
        throw;
    }
}

tag_t SHIP_UTILS_findProfileBaseFace(tag_t body) {
    try {
        std::string name = cuttingNameNow();
        tag_t base = NULL_TAG;
        // The loop goes on after a base face is found, because a cutting face further along the
        // list still turns the answer into 0.
        for (tag_t face : BODY_ask_faces(K::Prototype(body))) {
            if (hasCuttingSide(face, name)) return NULL_TAG;
            if (!base && SHIP_UTILS_zantag_has_attribute_value(face, "MK_TYPE", "BASELINE")) base = face;
        }
        return base;
    } catch (Vemo::Error::Exception& e) {
        e.SetLocation(kUtilsCuttingFaceSource, __LINE__);
        throw;
    }
}

bool SHIP_EXCESS_MATERIAL_is_cutting_face(tag_t face) { return hasCuttingSide(face, cuttingNameNow()); }

bool SHIP_EXCESS_MATERIAL_is_face_valid(tag_t face) {
    if (!face) return false;
    std::string name = cuttingNameNow();
    if (hasCuttingSide(face, name)) return false;
    tag_t k = K::Of(face);
    if (K::ClassOf(k) != QG_CLASS_face) return false;
    // Neighbours are reached over shared edges, so faces meeting only at a vertex do not count.
    // The face itself also comes up among the faces of its edges and is passed over; one neighbour
    // with the cutting name is enough.
    for (tag_t edge : K::FaceEdges(k))
        for (tag_t other : K::EdgeFaces(edge))
            if (other != k && hasCuttingSide(K::HostOf(other), name)) return true;
    return false;
}

// The profile cutout maker: its fields and tolerances, the clash test of the
// profile with the plate and the search for the two plate faces the profile
// passes through.
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include <algorithm>

#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/sm.h"

using namespace Vemo;
using Vemo::Ship::ProfileCutoutMaker;
namespace K = Vemo::Ship::Kernel;

namespace {

constexpr int kNotAlive = 3686574;
// The index of a role here is also its index in the seen flags of DetectClash, so the array
// length, the flags and the loop bound must change together.
const char* const kTypes[] = {"MOLDINGLINE", "OPPOSINGMOLDINGLINE", "TOPLINE"};

}  // namespace

ProfileCutoutMaker::ProfileCutoutMaker(tag_t target, tag_t profileBody, tag_t sketch)
    : m_target(target), m_profileBody(profileBody), m_sketch(sketch) {
    // The target may be a plate body or one of its faces. A face is replaced by its owning body,
    // since the clash test below works on whole bodies.
    m_targetBody = target;
    if (K::ClassOf(target) == QG_CLASS_face) QG_FACE_ask_body(target, &m_targetBody);
    SetTolerances(MODL_ask_distance_tolerance(), MODL_ask_angle_tolerance());
}

// Allocation and release are overridden as a pair, so memory from SM_alloc goes back through
// SM_free.
void* ProfileCutoutMaker::operator new(std::size_t size) { return SM_alloc(size); }
void ProfileCutoutMaker::operator delete(void* p) { SM_free(p); }

void ProfileCutoutMaker::SetTolerances(double distanceTolerance, double angularTolerance) {
    m_zanDistanceTolerance = distanceTolerance;
    // The same distance is kept in part units and in kernel units. With a factor of 0.001, a
    // tolerance of 0.01 is held here as 0.00001. The angle needs no scaling.
    m_qgDistanceTolerance = distanceTolerance * Ship::Units::PartToKernel();
    m_angularTolerance = angularTolerance;
}

void ProfileCutoutMaker::GetTolerances(double* distanceTolerance, double* angularTolerance) const {
    if (distanceTolerance) *distanceTolerance = m_zanDistanceTolerance;
    if (angularTolerance) *angularTolerance = m_angularTolerance;
}

// Returns true only when the clashing profile topologies cover all three roles in kTypes; a
// penetration touching just one or two gives false. The clashes recorded on the way are what
// FindPenetratedFaces later pairs up, so this runs first.
bool ProfileCutoutMaker::DetectClash() {
    QG_TOPOL_clash_o_t options{};
    options.o_t_version = 2;
    options.find_all = 1;
    options.want_topols = 1;
    int n = 0;
    QG_TOPOL_clash_t* clashes = nullptr;
    QG_TOPOL_clash(1, &m_targetBody, nullptr, 1, &m_profileBody, nullptr, &options, &n, &clashes);
    const bool show = RDEBUG_ask_check_level() >= 1 && RDEBUG_is_token_on("Ship_ProfileCutout_tool");
    bool kept = false;
    for (int i = 0; i < n; ++i) {
        const QG_TOPOL_clash_t& c = clashes[i];
        // Touching faces (abutting either way) and bare existence are no penetration.
        if (c.clash_type == QG_CLASH_exists || c.clash_type == QG_CLASH_abuts ||
            c.clash_type == QG_CLASH_abuts_same_side)
            continue;
        // The plate was passed as the first body, so the key is the plate's topology and the list
        // holds the profile topologies that cross it.
        m_clashes[c.topols[0]].push_back(c.topols[1]);
        kept = true;
        if (show) ERROR_lprintf("clash between %u and %u\n", c.topols[0], c.topols[1]);
    }
    // Freed before the early return, so both outcomes release the kernel's array.
    SM_free(clashes);
    if (!kept) return false;

    bool seen[3] = {false, false, false};
    for (const auto& entry : m_clashes)
        for (tag_t topol : entry.second) {
            tag_t host = K::HostOf(topol);
            if (!host) continue;
            for (int t = 0; t < 3; ++t)
                if (SHIP_UTILS_HasAttributeValue(host, "MK_TYPE", kTypes[t], false)) {
                    seen[t] = true;
                    // A host counts for one role at most, the first that matches.
                    break;
                }
            if (seen[0] && seen[1] && seen[2]) return true;
        }
    return false;
}

// Tries the steel feature test on the plate body first. Otherwise it takes the first two parallel
// plate faces with different hosts that the same profile topologies cross. Each out pointer may be
// null, and none is written when the result is false.
bool ProfileCutoutMaker::FindPenetratedFaces(tag_t* firstFace, tag_t* secondFace, double* distance) const {
    tag_t f1 = NULL_TAG, f2 = NULL_TAG;
    double d = 0.0;
    if (IsOrvo8SteelFeature(static_cast<int>(m_targetBody), m_qgDistanceTolerance, &f1, &f2, &d)) {
        if (firstFace) *firstFace = f1;
        if (secondFace) *secondFace = f2;
        if (distance) *distance = d;
        return true;
    }
    for (const auto& a : m_clashes) {
        tag_t hostA = K::HostOf(a.first);
        if (!hostA) continue;
        for (const auto& b : m_clashes) {
            tag_t hostB = K::HostOf(b.first);
            if (!hostB || hostA == hostB) continue;
            if (!IsTwoFacesAreParallel(a.first, b.first, m_qgDistanceTolerance, &d)) continue;
            // Equal sizes plus the containment check below compare the lists regardless of order:
            // {11, 12} matches {12, 11}, while {11} against {11, 12} fails here.
            if (a.second.size() != b.second.size()) continue;
            bool same = true;
            for (tag_t topol : a.second)
                if (std::find(b.second.begin(), b.second.end(), topol) == b.second.end()) {
                    same = false;
                    break;
                }
            if (!same) continue;
            if (firstFace) *firstFace = hostA;
            if (secondFace) *secondFace = hostB;
            if (distance) *distance = d;
            return true;
        }
    }
    return false;
}

void ProfileCutoutMaker::FindPlatePlacementFaces() {
    tag_t f1 = NULL_TAG, f2 = NULL_TAG;
    double d = 0.0;
    // Without a face pair the error is raised before the placement fields are assigned.
    if (!FindPenetratedFaces(&f1, &f2, &d)) ERROR_raise(__FILE__, __LINE__, kNotAlive, ERROR_decode(kNotAlive));
    m_firstPlacementFace = K::Of(f1);
    m_secondPlacementFace = K::Of(f2);
    m_plateThickness = d;
}

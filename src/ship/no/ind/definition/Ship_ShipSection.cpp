// The ship section: names, the block update that follows the limit planes,
// and the refresh of the section reference set.
#include <cmath>

#include "ship/no/ind/Ship_ShipSection_SchemaRegistrant.h"
#include "ship/no/ind/definition/Ship_ShipGridSorter.h"
#include "ship/no/ind/definition/ship_section_utils.h"
#include "vemo/body_feature_builders.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

char* ShipSection::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.ShipSection"); }
char* ShipSection::ask_ui_class_name() const { return SM_string_copy("Vemo::ShipUI::ShipSection"); }
char* ShipSection::ask_icon() const { return SM_string_copy("orvo_ship_section"); }
char* ShipSection::ask_name_prefix() const { return SM_string_copy(GetSectionName()); }

tag_t ShipSection::AskOwningBody() const {
    FEATURE_RECORD* slave = FREC_ask_frec_of_object(GetIntersectSlave());
    return slave ? FREC_ask_body(slave) : NULL_TAG;
}

void ShipSection::AskName(char** name) const {
    if (name) *name = SM_string_copy("ShipSection");
}

// The sorter must be there and already filled, as it is dereferenced without a check;
// UpdateBlockFeature, by contrast, returns on null.
tag_t ShipSection::SetReferenceSet(ShipGridSorter* sorter) {
    PART_part* work = CONTEXT_ask_work_part();
    Section::RefreshInput in;
    in.setName = GetSectionName();
    // Without an intersect body the set is still refreshed, with an empty body list.
    if (tag_t body = AskOwningBody()) in.bodies.push_back(body);
    in.yIndexName = GetYInstanceName();
    return Section::RefreshSectionSet(work, *sorter, in);
}

// Starts from the ship's outer limits, lets the section's named limits replace them, meets three
// planes in each of two opposite corners, shifts the corners by the offsets and hands them to the
// block. Each early return leaves the block where it was.
void ShipSection::UpdateBlockFeature(ShipGridSorter* sorter) {
    FEATURE_RECORD* block = FREC_ask_frec_of_object(GetBlockSlave());
    if (!block || !sorter) return;
    PART_part* work = CONTEXT_ask_work_part();
    double unused[3], nx[3], ny[3], nz[3];
    // The normals of all three main planes are needed, since the offsets below are measured along
    // them.
    if (!Section::PlaneOf(sorter->m_mainPlaneX, unused, nx) || !Section::PlaneOf(sorter->m_mainPlaneY, unused, ny) ||
        !Section::PlaneOf(sorter->m_mainPlaneZ, unused, nz))
        return;
    tag_t lo[3] = {sorter->m_xMinPlane, sorter->m_yMinPlane, sorter->m_zMinPlane};
    tag_t hi[3] = {sorter->m_xMaxPlane, sorter->m_yMaxPlane, sorter->m_zMaxPlane};
    // An X or Z limit that names a sheet keeps the outer plane: its trim cuts.
    auto replace = [&](tag_t& plane, const char* name, bool sheetsKeepOuter) {
        if (sheetsKeepOuter && sorter->m_sheetBodiesByName.count(name)) return;
        // A name that matches no plane leaves the outer limit in place.
        if (tag_t p = Section::FindPlaneByName(work, name)) plane = p;
    };
    replace(lo[0], GetXMinLimitName(), true);
    replace(hi[0], GetXMaxLimitName(), true);
    replace(lo[2], GetZMinLimitName(), true);
    replace(hi[2], GetZMaxLimitName(), true);
    // For Y the sheet test is switched off, so a named Y plane is taken even if a sheet body
    // carries the same name.
    replace(lo[1], GetYMinLimitName(), false);
    replace(hi[1], GetYMaxLimitName(), false);
    double minCorner[3], maxCorner[3];
    if (!Section::Corner(lo[0], lo[1], lo[2], minCorner) || !Section::Corner(hi[0], hi[1], hi[2], maxCorner)) return;
    const double tol = MODL_ask_distance_tolerance();
    const double* normals[3] = {nx, ny, nz};
    EXP_expression* minOffsets[3] = {GetXMinOffset(), GetYMinOffset(), GetZMinOffset()};
    EXP_expression* maxOffsets[3] = {GetXMaxOffset(), GetYMaxOffset(), GetZMaxOffset()};
    for (int axis = 0; axis < 3; ++axis) {
        double a = Section::OffsetValue(minOffsets[axis]), b = Section::OffsetValue(maxOffsets[axis]);
        for (int i = 0; i < 3; ++i) {
            // Offsets are signed along the main normal, not outwards. With normal (1, 0, 0), 500
            // on the minimum side moves that corner inwards by 500, and on the maximum side it
            // takes -500 to do the same.
            if (std::fabs(a) > tol) minCorner[i] += a * normals[axis][i];
            if (std::fabs(b) > tol) maxCorner[i] += b * normals[axis][i];
        }
    }
    BLOCK_FEAT_BUILDER* builder = BLOCK_FEAT_BUILDER::Create(PART_ask_cm_part_of_part_p(work), block);
    auto squared = [](const double a[3], const double b[3]) {
        return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
    };
    double origin[3], corner[3];
    builder->GetOriginPoint(origin);
    builder->GetPointXcYcZc(corner);
    bool moved = false;
    // Squared distance against squared tolerance saves the root. With a tolerance of 0.01, a shift
    // of 0.005 gives 0.000025 against 0.0001 and does not count. If neither corner moved, the
    // block is not committed at all.
    if (squared(origin, minCorner) > tol * tol) {
        builder->SetOriginPoint(minCorner);
        moved = true;
    }
    if (squared(corner, maxCorner) > tol * tol) {
        builder->SetPointXcYcZc(maxCorner);
        moved = true;
    }
    // The block builder's answer is not the section's: a block that cannot
    // be made shows as the block's own failure.
    if (moved) {
        FEATURE_RECORD* r = block;
        builder->commit_feature(&r);
    }
    // Reached whether or not the block was committed. The returns above come before the builder is
    // created, so they leave none behind.
    UPDATE_log_object_to_delete(builder->ask_tag());
}

}  // namespace Ship
}  // namespace Vemo

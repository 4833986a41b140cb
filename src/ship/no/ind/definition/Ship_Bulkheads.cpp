// The bulkheads: planes at a transverse frame plus an offset along X, or at a
// longitudinal Y frame plus an offset along Y. Rows whose frame is gone or
// whose position lies outside the ship's limits get no plane; the planes are
// re-used by index and stamped BH1, BH2 ... or LBH1, LBH2 ... after each
// update.
#include <cstring>
#include <utility>

#include "ship/no/ind/Ship_Bulkheads_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/datum.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/feature_slaves.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// Turns bulkhead rows into datum plane features and keeps them in step with the frames they refer
// to. PlacedRows decides which rows get a plane, and both the build and the post-update step call
// it, so a plane's index matches a placed row rather than a row of the list. CreateBody first
// removes surplus planes on a rebuild, then creates or re-uses the rest; ImplementPostUpdate adds
// colour, layer, names and attributes. Type 0 means transverse, working along X; other types are
// longitudinal, working along Y.
const char kBulkheadsSource[] = "src/ship/no/ind/Ship_Bulkheads";
const double kBulkheadsTolerance = 1e-10;
// Construction geometry that stays in the part unseen.
const int kBulkheadsHiddenLayer = 257;

}  // namespace

// The offset may be null; the position code then takes it as 0.
void BulkheadsListItem::InitCreate(const UString& name, const UString& frame, EXP_expression* const offset) {
    SetBulkheadName(name);
    SetReferenceFrame(frame);
    SetFrameOffset(offset);
}

// --- Kinds and positions ------------------------------------------------------------------

const char* Bulkheads::ConceptNameOfType(int type) { return type == 0 ? "TransverseBulkHeads" : "LongitudinalBulkHeads"; }

// These must equal the concept names under which the frame systems are looked up, or no reference
// frame is found.
const char* Bulkheads::FramesConceptNameOfType(int type) {
    return type == 0 ? "TransverseFrames" : "Longitudinal_Y_Frames";
}

UString Bulkheads::GetName() { return ConceptNameOfType(m_bulkheadType); }

char* Bulkheads::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.BulkHeads"); }

const char* Bulkheads::ask_icon() const {
    return m_bulkheadType == 0 ? "orvo_ship_bulkhead" : "orvo_ship_longitudinal_bulkhead";
}

// Returns null when the customer default cannot be read; otherwise a new copy of its text.
char* Bulkheads::ask_name_prefix() const {
    std::string prefix;
    return ReadCustomerDefault(m_bulkheadType == 0 ? "PMAN_Ship_Feature_Identifier_Bulkhead_Frame"
                                                   : "PMAN_Ship_Feature_Identifier_Longitudinal_Bulkhead_Frame",
                               &prefix)
               ? SM_string_copy(prefix.c_str())
               : nullptr;
}

bool Bulkheads::FindReferenceFrame(int type, const UString& frameName, SHIP_frame_s& frame) {
    return GetFeatureFrameInformation(FramesConceptNameOfType(type), frameName, 0, frame) == 0;
}

// Works out a position from a frame name and offset without needing a row. On false the output is
// left untouched.
bool Bulkheads::RowPosition(int type, const UString& frameName, const EXP_expression* offset, double* position) {
    SHIP_frame_s frame;
    if (!FindReferenceFrame(type, frameName, frame)) return false;
    *position = frame.position + (offset ? SHIP_UTILS_EvaluateExpressionRHS(offset) : 0.0);
    return true;
}

// If the boundary call returns non-zero, both limits stay 0, and PlacedRows then keeps only rows
// positioned at 0 within the tolerance.
void Bulkheads::AskLimits(double* min, double* max) const {
    *min = *max = 0.0;
    SHIP_Boundary_s b;
    if (GetShipBoundary(b)) return;
    *min = m_bulkheadType == 0 ? b.x_min : b.y_min;
    *max = m_bulkheadType == 0 ? b.x_max : b.y_max;
}

// The result is compact: with three rows where the second has lost its frame, the third row
// becomes entry 1, takes the second plane and is stamped BH2 or LBH2.
std::vector<Bulkheads::PlacedRow> Bulkheads::PlacedRows() const {
    double min = 0.0, max = 0.0;
    AskLimits(&min, &max);
    std::vector<PlacedRow> out;
    for (int i = 0; i < GetNumBulkheadListItem(); ++i) {
        BulkheadsListItem* row = GetNthBulkheadListItem(i);
        if (!row) continue;
        PlacedRow placed{row, {}, 0.0};
        if (!FindReferenceFrame(m_bulkheadType, row->GetReferenceFrame(), placed.frame)) continue;
        placed.position =
            placed.frame.position + (row->GetFrameOffset() ? SHIP_UTILS_EvaluateExpressionRHS(row->GetFrameOffset()) : 0.0);
        // A position on a limit is kept. With limits 0 and 100, a frame at 90 with offset 10 gives
        // 100 and stays, while offset 11 gives 101 and is dropped.
        if (min - kBulkheadsTolerance <= placed.position && placed.position <= max + kBulkheadsTolerance)
            out.push_back(placed);
    }
    return out;
}

// --- Update ---------------------------------------------------------------------------------

int Bulkheads::CreateBody(const FEATURE_RECORD* record, int mode, int* body) {
    if (body) *body = 0;
    // This has to run before CreateGeometries, which shortens the stored plane list and with it
    // loses the tags of the surplus planes.
    if (mode == FREC_BUILD_PHASE_RECREATE) DeleteSurplusPlanes(const_cast<FEATURE_RECORD*>(record));
    return CreateGeometries(const_cast<FEATURE_RECORD*>(record));
}

void Bulkheads::DeleteSurplusPlanes(FEATURE_RECORD* record) {
    std::size_t wanted = 0;
    try {
        // If the rows cannot be evaluated, the number still wanted is unknown, so nothing is
        // deleted.
        wanted = PlacedRows().size();
    } catch (Error::Exception& e) {
        e.SetLocation(kBulkheadsSource, __LINE__);
        ERROR_report(e);
        return;
    }
    // Planes are re-used from index 0, so the surplus is at the end: with five stored planes and
    // three placed rows, indices 3 and 4 go.
    for (int i = static_cast<int>(wanted); i < GetNumBulkheadSlaveFeature(); ++i) {
        // One plane that cannot go stops neither the others nor the build.
        try {
            OM::Object* o = TAG_ask_pointer_of_tag(GetNthBulkheadSlaveFeature(i));
            if (!o || !OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId)) continue;
            auto* plane = static_cast<FEATURE_RECORD*>(o);
            // A plane is released from its master before being queued for deletion, and only when
            // this record is that master.
            if (FREC_ask_master_feature(plane) == record) FREC_release_slave_feature(record, plane);
            CM_update_add_frec_to_delete(plane);
        } catch (Error::Exception& e) {
            e.SetLocation(kBulkheadsSource, __LINE__);
            ERROR_report(e);
        }
    }
}

int Bulkheads::CreateGeometries(FEATURE_RECORD* record) {
    try {
        // Raised inside the try block, so a missing record comes back to the caller as code
        // 670156.
        if (!record) ERROR_raise(kBulkheadsSource, __LINE__, 670156, "No master feature.");
        std::vector<PlacedRow> rows = PlacedRows();
        // The old tags are saved before the list is resized, so that each can be offered for
        // re-use at its index.
        std::vector<tag_t> old;
        for (int i = 0; i < GetNumBulkheadSlaveFeature(); ++i) old.push_back(GetNthBulkheadSlaveFeature(i));
        SetNumBulkheadSlaveFeature(static_cast<int>(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            unsigned int tag = i < old.size() ? old[i] : 0;
            // A stored feature that no longer yields a plane is not re-used; its tag is cleared so
            // that a new one is made.
            if (tag && !DATUM_ask_plane_of_feature(tag)) tag = 0;
            if (int code = CreateDatumPlaneFeature(record, rows[i].frame.direction, rows[i].position, &tag))
                return code;
            SetNthBulkheadSlaveFeature(static_cast<int>(i), tag);
        }
        // The stored point is passed in and the result written back, as the call may change the
        // tag.
        unsigned int point = m_dummyPoint;
        CreateDummyPoint(record, &point);
        SetDummyPoint(point);
    } catch (Error::Exception& e) {
        e.SetLocation(kBulkheadsSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

void Bulkheads::ImplementPostUpdate(FEATURE_RECORD* record) {
    if (!record || FREC_is_suppressed(record)) return;
    int colour = PMAN_ask_int("PMAN_Ship_Bulkhead_Color");
    int layer = PMAN_ask_int("PMAN_Ship_Bulkhead_Layer");
    UString category = CustomerDefault("PMAN_Ship_Bulkhead_Layer_Category");
    const bool transverse = m_bulkheadType == 0;
    std::vector<PlacedRow> rows = PlacedRows();
    std::vector<tag_t> planes;
    // Numbering follows the stored index even when a slot has no plane: if the second is skipped,
    // the third is still stamped 3.
    for (int k = 1; k <= GetNumBulkheadSlaveFeature(); ++k) {
        tag_t feature = GetNthBulkheadSlaveFeature(k - 1);
        tag_t plane = feature ? DATUM_ask_plane_of_feature(feature) : NULL_TAG;
        if (!plane) continue;
        planes.push_back(plane);
        Math::Point3 point;
        Math::Vector3 normal;
        GetFrameThroughPointAndDirection(plane, &point, &normal);
        DISPLAY_set_color(plane, colour);
        SetLayer(plane, category, layer);
        // The rows are evaluated afresh here, so the index is checked and a plane without a
        // matching row gets an empty name.
        UString name = k - 1 < static_cast<int>(rows.size()) ? rows[k - 1].row->GetBulkheadName() : UString();
        double component = transverse ? normal.x : normal.y;
        // For a transverse plane at x = 12.5, stored second, this gives BH2, 12.500000, its row's
        // name, 2 and the direction. A normal component that is not clearly positive, zero
        // included, reads as the minus direction.
        const std::pair<const char*, UString> values[] = {
            {"GSDNUMBER", FormatC("%s%d", transverse ? "BH" : "LBH", k)},
            {"GSDDIMENSION", FormatC("%.6f", transverse ? point.x : point.y)},
            {"GSDNAME", name},
            {"GSDOBJNUMBER", FormatC("%d", k)},
            {"GSDDIR",
             UString(component > kBulkheadsTolerance ? (transverse ? "+X" : "+Y") : (transverse ? "-X" : "-Y"))},
        };
        // The same values go on the plane and on its feature, but their object names differ: the
        // plane takes the bulkhead's name, the feature the concept name.
        for (const auto& [title, value] : values) {
            SHIP_UTILS_SetAttributeValue(plane, title, value);
            SHIP_UTILS_SetAttributeValue(feature, title, value);
            if (!std::strcmp(title, "GSDNAME")) {
                OBJ_set_name(plane, name.utf8_str());
                OBJ_set_name(feature, GetName().utf8_str());
            }
        }
        DISP_regenerate(plane);
    }
    if (m_dummyPoint && TAG_ask_pointer_of_tag(m_dummyPoint)) SetLayer(m_dummyPoint, category, kBulkheadsHiddenLayer);
    // Only planes that were found are passed on; the dummy point is left out.
    SetReferenceSet(planes);
}

// --- Queries --------------------------------------------------------------------------------

int Bulkheads::GetAllFrames(std::vector<tag_t>& frames) {
    // Appends the plane features' tags without clearing what the caller's vector already holds.
    for (int i = 0; i < GetNumBulkheadSlaveFeature(); ++i) frames.push_back(GetNthBulkheadSlaveFeature(i));
    return 0;
}

void Bulkheads::ImplementGetParents(const FEATURE_RECORD*, int, OM::Set* parents) const {
    // Reference features that have since been deleted leave tags that no longer resolve; these are
    // not reported as parents.
    for (int i = 0; i < GetNumReferenceFeature(); ++i)
        if (tag_t t = GetNthReferenceFeature(i); t && TAG_ask_pointer_of_tag(t)) parents->Insert(t);
}

void Bulkheads::ImplementAskRMChildren(const FEATURE_RECORD*, OM::Set* children) const {
    // The plane features go with their planes.
    for (int i = 0; i < GetNumBulkheadSlaveFeature(); ++i)
        if (tag_t t = GetNthBulkheadSlaveFeature(i)) children->Insert(t);
    if (m_dummyPoint) children->Insert(m_dummyPoint);
}

void Bulkheads::ImplementAskExps(const UString* prefix, const UString* suffix, std::vector<EXP_expression*>& exps,
                                 std::vector<UString>& descriptions) const {
    std::string pre = prefix ? prefix->str() : "", post = suffix ? suffix->str() : "";
    for (int i = 0; i < GetNumBulkheadListItem(); ++i) {
        BulkheadsListItem* row = GetNthBulkheadListItem(i);
        // A null is pushed for a missing row so that both vectors grow together and entry i still
        // belongs to row i. The second row's description is "Frame Offset_2" between the prefix
        // and suffix.
        exps.push_back(row ? row->GetFrameOffset() : nullptr);
        descriptions.push_back(pre + FormatC("%s_%d", "Frame Offset", i + 1) + post);
    }
}

}  // namespace Ship
}  // namespace Vemo

// The inverse bending lines builder: the settings of the bending lines and
// their diagram, validation, and the commit that makes one feature per bent
// profile in the profile's own part (diagrams stacked one below the other)
// or edits the one feature it was opened on. Profiles that fail are listed
// with their codes instead of stopping the run.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_InverseBendingLinesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_InverseBendingLines_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_body_reduction.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_reference_sets.h"
#include "ship/no/ind/mfgcurves/Ship_RbBeam.h"
#include "ship/no/ind/mfgcurves/ship_mfgcurves_commit.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "vemo/abort.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/jam.h"
#include "vemo/layer_states.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/om_object.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/status_area.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char kIblBuilderSource[] = "src/ship/no/ind/ShipJA_InverseBendingLinesBuilder";
// The mark names are passed again when the mark is undone to and when it is deleted, so each
// function has to use one name for all three calls.
const char kIblUpdateMark[] = "ShipJA::InverseBendingLinesBuilder::UpdateFrecForProfile";
const char kIblEditMark[] = "ShipJA::InverseBendingLinesBuilder::EditIndividualFeature";
const char kIblKeyPrefix[] = "PMAN_Ship_Manufacturing_Inverse_Bending_Line_";
// Slack for comparing settings and matrix entries. The upper limits in validation are written out
// with the same slack, so 1.0000000001 is 1 plus this value and 100.0000000001 is 100 plus it.
const double kIblEps = 1e-10;

// Codes of the builder's checks and of its per-profile failures.
enum {
    // The numbers leave the builder as return codes and as entries of the failed profile list.
    // kIblNoEditTarget serves more than one case: no feature to work on, report lists of unequal
    // length, and a feature that is in a failed state after its update.
    kIblNegativeCurveCount = 670348,
    kIblBadCoefficient = 671408,
    kIblNoCsys = 670955,
    kIblNoPoint = 670304,
    kIblNoRows = 670257,
    kIblNegativeOverlap = 690007,
    kIblGridSpacing = 690001,
    kIblNegativeLength = 671398,
    kIblNeutralPercent = 674290,
    kIblNegativeOffset = 690008,
    kIblNotParms = 670156,
    kIblNoEditTarget = 690000,
    kIblNoProfiles = 690025,
    kIblOtherPart = 674912,
    kIblNotBent = 690034,
    kIblAborted = ERROR_USER_ABORTED
};

// Full name of a customer default: the suffix "BaseLine" gives
// "PMAN_Ship_Manufacturing_Inverse_Bending_Line_BaseLine".
std::string IblKey(const char* suffix) { return std::string(kIblKeyPrefix) + suffix; }

// Reads a text default and frees the returned buffer once it is copied. A null answer becomes an
// empty string, so callers can compare the result directly.
std::string IblString(const std::string& key) {
    char* value = PMAN_ask_string(key.c_str());
    std::string out = value ? value : "";
    SM_free(value);
    return out;
}

// The sizes are compared first because std::equal takes no end for the second range and would read
// past a shorter `b`. The casts to unsigned char are needed because tolower is undefined for
// negative char values.
bool IblSameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Gives back a null tag or a body that is no occurrence unchanged, so applying it twice does no
// harm; several callers pass a tag that has already been resolved.
tag_t IblPrototype(tag_t t) { return t && OCC_is_occurrence(t) ? OCC_ask_prototype(t) : t; }

// A missing expression counts as 0. Validation therefore lets a missing margin or overlap through,
// and copying a missing expression writes the value 0.
double IblValue(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

// Carries an enum number from one class to the other and turns anything outside 1 to `highest`
// into 0. With a highest of 2, the value 2 stays 2, while 3 and -1 both become 0.
int IblMapped(int value, int highest) { return value >= 1 && value <= highest ? value : 0; }

// Raises instead of returning null, for a null record as well as for a feature of another kind, so
// callers use the result without a check. The lookups that must tolerate other features do their
// own dynamic_cast.
Ship::InverseBendingLines* IblParmsOf(FEATURE_RECORD* record) {
    FEATURE_PARMS* parms = record ? FREC_ask_parms_of_frec(record) : nullptr;
    auto* ibl = dynamic_cast<Ship::InverseBendingLines*>(parms);
    if (!ibl) ERROR_raise(kIblBuilderSource, __LINE__, kIblNotParms, "Feature does not have Inverse Bending Lines parms.");
    return ibl;
}

// The part a body (its prototype) lies in.
PART_part* IblPartOf(tag_t body) { return body ? PART_ask_part_of_object(IblPrototype(body)) : nullptr; }

// `in` and `out` may be the same array: the input is read whole first.
void IblApplyPlacement(const double m[16], const double in[3], double out[3], bool point) {
    const double v[3] = {in[0], in[1], in[2]};
    // The placement is a 4 by 4 matrix stored row by row, with the translation in entries 3, 7 and
    // 11. Only points take the translation; a direction is just turned, otherwise an axis would
    // change with the position of the part.
    for (int r = 0; r < 3; ++r) {
        out[r] = point ? m[4 * r + 3] : 0.0;
        for (int c = 0; c < 3; ++c) out[r] += m[4 * r + c] * v[c];
    }
}

}  // namespace

// Prepares the builder for either mode. Without a record it makes five expressions of value 0 that
// belong to the builder; with a record it takes over the feature's settings, including the
// feature's own expression objects. The destroy method relies on that difference.
void InverseBendingLinesBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    PART_part* owner = init_feat_builder_in_owning_part(cm, record);
    // The builder is the command's working record, not part of the model:
    // an undone commit leaves its settings and its report of the features
    // made and the profiles that failed (with their codes) as they are.
    OM::OM_set_not_logged(this, true);
    // Each report list is sized to one and back to zero before the loop below marks the list
    // objects as not logged. That loop passes over a list whose pointer is still null, so the
    // sizing has to stay ahead of it. The lists end up empty.
    SetResultFeaturesCount(1);
    SetResultFeaturesCount(0);
    SetFailedProfilesCount(1);
    SetFailedProfilesCount(0);
    SetFailedProfileErrorCodesCount(1);
    SetFailedProfileErrorCodesCount(0);
    for (OM::Object* list : std::initializer_list<OM::Object*>{m_resultFeature, m_failedProfiles, m_failedProfileErrorCodes})
        if (list) OM::OM_set_not_logged(list, true);
    const tag_t partTag = owner ? OM_ask_object_tag(owner) : NULL_TAG;
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    // The selection list has to be in place before a record is converted, since the conversion
    // clears and fills m_profileBodies without testing it for null.
    OM::SetReferencedSubObject(this, m_profileBodiesAttId, SELECT_create_object_list());
    if (record) {
        ConvertFrecToBuilderData(record);
        return;
    }
    auto expression = [&] {
        return EXP_create_sys_exp_with_units_all_errors(partTag, "0", UNIT_ask_default_unit_obj_for_measure(0));
    };
    SetOverlap(expression());
    SetGridSpacing(expression());
    SetLowerMargin(expression());
    SetUpperMargin(expression());
    SetExtension(expression());
}

void InverseBendingLinesBuilder::implement_destroy() {
    // A builder opened on a feature shares the feature's expressions.
    const bool own = get_mode() == MODE_CREATE;
    // The pointers are noted before the setters below clear the members, because afterwards
    // nothing here would lead to the expressions any more.
    EXP_expression* held[] = {m_overlap, m_gridSpacing, m_lowerMargin, m_upperMargin, m_extension};
    SetOverlap(nullptr);
    SetGridSpacing(nullptr);
    SetLowerMargin(nullptr);
    SetUpperMargin(nullptr);
    SetExtension(nullptr);
    if (!own) return;
    // Runs for a create builder only. An expression that something still holds is left alone; the
    // others are deleted. Features made by the commit are not affected, since they were given
    // copies of the values.
    for (EXP_expression* e : held)
        if (e && EXP_ask_holders(e).empty()) EXP_delete_exp(e);
}

char* InverseBendingLinesBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.InverseBendingLinesBuilder");
}

// Returns the code of the first check that fails, or 0. The curve count and the nonlinearity
// coefficient matter only for method 1 and the filling coefficient only for method 2; with another
// method they are not looked at. Limits carry a slack of 1e-10, so an overlap of -5e-11 passes and
// one of -0.001 does not.
int InverseBendingLinesBuilder::validate_nothrow() {
    if (m_method == 1) {
        if (m_numberOfCurves < 0 || m_numberOfCurves > Ship::kRbMaxBendingLines) return kIblNegativeCurveCount;
        if (m_nonlinearityCoefficient < -kIblEps || m_nonlinearityCoefficient > 1.0000000001) return kIblBadCoefficient;
    } else if (m_method == 2) {
        // Unlike the nonlinearity coefficient, which may be exactly 0 or 1, the filling
        // coefficient has to lie strictly between them: both 0 and 1 are refused.
        if (m_fillingCoefficient < kIblEps || m_fillingCoefficient > 0.9999999999) return kIblBadCoefficient;
    }
    // Plane choice 6 takes its position from the user's csys; any other choice needs a point.
    // GetCsys draws the same distinction, so the two have to change together.
    if (m_referencePlane == 6) {
        if (!m_userCsys) return kIblNoCsys;
    } else if (!m_referencePlanePoint) {
        return kIblNoPoint;
    }
    if (m_numberOfRows <= 0) return kIblNoRows;
    if (IblValue(m_overlap) < -kIblEps) return kIblNegativeOverlap;
    // The spacing has to reach the modeling distance tolerance, less the slack, so a spacing of 0
    // is refused whenever that tolerance is larger than 1e-10.
    if (IblValue(m_gridSpacing) < MODL_ask_distance_tolerance() - kIblEps) return kIblGridSpacing;
    if (IblValue(m_lowerMargin) < -kIblEps || IblValue(m_upperMargin) < -kIblEps || IblValue(m_extension) < -kIblEps)
        return kIblNegativeLength;
    if (m_neutralAxisPercent < -kIblEps || m_neutralAxisPercent > 100.0000000001) return kIblNeutralPercent;
    if (m_offsetBetweenDiagrams < -kIblEps) return kIblNegativeOffset;
    return 0;
}

// --- report lists ---------------------------------------------------------------------

std::vector<tag_t> InverseBendingLinesBuilder::GetResultFeaturesRef() const {
    std::vector<tag_t> out;
    for (int i = 0; i < GetResultFeaturesCount(); ++i) out.push_back(GetNthResultFeature(i));
    return out;
}

std::vector<tag_t> InverseBendingLinesBuilder::GetFailedProfilesRef() const {
    std::vector<tag_t> out;
    for (int i = 0; i < GetFailedProfilesCount(); ++i) out.push_back(GetNthFailedProfile(i));
    return out;
}

std::vector<int> InverseBendingLinesBuilder::GetFailedProfileErrorCodesRef() const {
    std::vector<int> out;
    for (int i = 0; i < GetFailedProfileErrorCodesCount(); ++i) out.push_back(GetNthFailedProfileErrorCode(i));
    return out;
}

// Hands out two parallel arrays, where codes[i] belongs to profiles[i]. The outputs are cleared
// first, so after an error, or with no failures, the caller sees a count of 0 and null arrays. The
// arrays are fresh allocations and the builder keeps no pointer to them.
int InverseBendingLinesBuilder::GetFailedProfiles(int* count, tag_t** profiles, int** codes) const {
    if (count) *count = 0;
    if (profiles) *profiles = nullptr;
    if (codes) *codes = nullptr;
    if (!count || !profiles || !codes) return ERROR_NULL_PTR;
    const int n = GetFailedProfilesCount();
    // Lists of different lengths would pair profiles with wrong codes:
    // nothing is handed out.
    if (n != GetFailedProfileErrorCodesCount()) return kIblNoEditTarget;
    if (n == 0) return 0;
    *profiles = static_cast<tag_t*>(SM_alloc(sizeof(tag_t) * n));
    *codes = static_cast<int*>(SM_alloc(sizeof(int) * n));
    for (int i = 0; i < n; ++i) {
        (*profiles)[i] = GetNthFailedProfile(i);
        (*codes)[i] = GetNthFailedProfileErrorCode(i);
    }
    *count = n;
    return 0;
}

// Profile and code are appended in the same call, each at the end of its own list. This keeps the
// lists equally long, which GetFailedProfiles checks before it pairs them. The profile may be a
// null tag when an edit fails before its body is known.
void InverseBendingLinesBuilder::AddFeatureError(tag_t profile, int code) {
    SetNthFailedProfile(GetFailedProfilesCount(), profile);
    SetNthFailedProfileErrorCode(GetFailedProfileErrorCodesCount(), code);
}

// A null record, or one without a tag, is passed over silently, so the result list holds no null
// entry from here.
void InverseBendingLinesBuilder::AddFeatureSuccess(FEATURE_RECORD* record) {
    const tag_t t = record ? OM_ask_object_tag(record) : NULL_TAG;
    if (!t) return;
    SetNthResultFeature(GetResultFeaturesCount(), t);
}

// The array is a new copy, not a view of the result list. With no results the return value is null
// and the count 0, and nothing is allocated.
tag_t* InverseBendingLinesBuilder::GetCommittedObjects(int* count) const {
    const std::vector<tag_t> results = GetResultFeaturesRef();
    if (count) *count = static_cast<int>(results.size());
    if (results.empty()) return nullptr;
    auto* out = static_cast<tag_t*>(SM_alloc(sizeof(tag_t) * results.size()));
    std::copy(results.begin(), results.end(), out);
    // Reached from an automation call, the array is the caller's to keep.
    JAM_dynamically_set_parameter_attribute(-1, JAM_PARAM_ALLOCATED_FOR_CALLER);
    return out;
}

bool InverseBendingLinesBuilder::CanHaveMultipleCommittedObjects() const {
    return m_profileBodies && m_profileBodies->GetSize() > 1;
}

// The two vectors run in parallel, one entry per warning and not per feature: a feature with three
// warnings appears three times in `features`. Results that are null or carry other parms are
// passed over. The return value is the number of warnings.
int InverseBendingLinesBuilder::AskWarnings(std::vector<tag_t>& features, std::vector<int>& codes) {
    features.clear();
    codes.clear();
    for (tag_t f : GetResultFeaturesRef()) {
        if (!f) continue;
        auto* parms = dynamic_cast<Ship::InverseBendingLines*>(
            FREC_ask_parms_of_frec(static_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(f))));
        if (!parms) continue;
        for (int w : parms->AskWarnings()) {
            features.push_back(f);
            codes.push_back(w);
        }
    }
    return static_cast<int>(codes.size());
}

// --- expressions, csys and the feature's data -------------------------------------------

void InverseBendingLinesBuilder::EditExpressionValueInWorkPart(EXP_expression* from, EXP_expression* to) {
    if (!to) return;
    PART_part* work = CONTEXT_ask_work_part();
    // Seventeen significant digits are enough to get the same double back from its text, so the
    // value does not drift however often it is copied. With fewer digits, each commit could change
    // the expression a little.
    const std::string text = FormatC("%.17g", IblValue(from));
    EXP_edit_exp(work ? OM_ask_object_tag(work) : NULL_TAG, to, text.c_str());
}

EXP_expression* InverseBendingLinesBuilder::CopyExpressionValueInWorkPart(EXP_expression* from) {
    PART_part* work = CONTEXT_ask_work_part();
    const std::string text = FormatC("%.17g", IblValue(from));
    // The scope makes the new expression in the work part's partition. The commit switches the
    // work part to the profile's part before it gets here, so the copy is made beside the feature
    // that will hold it.
    OM::PartitionScope scope(work ? PART_ask_partition(work) : OM::OM_ask_current_partition());
    return EXP_create_sys_exp_with_units_all_errors(work ? OM_ask_object_tag(work) : NULL_TAG, text.c_str(),
                                                    UNIT_ask_default_unit_obj_for_measure(0));
}

// Works out the csys of the diagram from the plane choice. The output is reset first and stays at
// that default when the csys or point is missing or unreadable, or when the choice is outside 0 to
// 6; no error is raised, since validation has its own checks for a missing csys or point.
void InverseBendingLinesBuilder::GetCsys(CSYS_s* csys) {
    if (!csys) return;
    *csys = CSYS_s{};
    // One row per plane choice, each row holding the three axes one after the other. Entries 3 to
    // 5 are the second axis, the direction along which the commit stacks the diagrams.
    static const double kPlanes[6][9] = {{1, 0, 0, 0, 1, 0, 0, 0, 1},  {0, 1, 0, 0, 0, 1, 1, 0, 0},
                                         {1, 0, 0, 0, 0, 1, 0, -1, 0}, {1, 0, 0, 0, -1, 0, 0, 0, -1},
                                         {0, 1, 0, 0, 0, -1, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 0, -1, 0}};
    if (m_referencePlane == 6) {
        CSYS_s chosen;
        if (m_userCsys && CSYS_ask(m_userCsys, chosen.origin, chosen.matrix)) *csys = chosen;
        return;
    }
    if (m_referencePlane < 0 || m_referencePlane > 5 || !m_referencePlanePoint) return;
    double point[3];
    if (!SESSION_ask_point_position(m_referencePlanePoint, point)) return;
    std::copy(point, point + 3, csys->origin);
    std::copy(kPlanes[m_referencePlane], kPlanes[m_referencePlane] + 9, csys->matrix);
    // The table axes are combined with the work coordinate system unless its matrix is the
    // identity within 1e-10. Indices 0, 4 and 8 are the diagonal, hence the test i % 4 == 0. The
    // origin stays at the chosen point in either case, and a user csys does not come this far.
    double wcs[9];
    WCS_ask_matrix(wcs);
    bool identity = true;
    for (int i = 0; i < 9; ++i) identity = identity && std::fabs(wcs[i] - (i % 4 == 0 ? 1.0 : 0.0)) <= kIblEps;
    if (!identity) {
        double turned[9];
        MTX3_multiply_t(csys->matrix, wcs, turned);
        std::copy(turned, turned + 9, csys->matrix);
    }
}

// Carries the csys from the displayed assembly into the profile's own part by inverting the
// placement of that part's first occurrence. If the part is moved by 100 along x and not turned,
// an origin at x = 150 becomes x = 50 and the axes stay as they are. For the root part itself, or
// a part with no occurrence under the root, the csys comes back unchanged.
CSYS_s InverseBendingLinesBuilder::AskCsysInLocalCoords(CSYS_s* csys, tag_t profile) {
    CSYS_s out = csys ? *csys : CSYS_s{};
    PART_part* part = IblPartOf(profile);
    PART_part* root = CONTEXT_ask_user_root_part_p();
    if (!part || !root || part == root) return out;
    const std::vector<tag_t> occurrences = OCC_ask_occs_of_part_in_assy(root, part);
    if (occurrences.empty()) return out;
    double placement[16], inverse[16];
    OCC_ask_placement(occurrences.front(), placement);
    ASSY_invert_placement(placement, inverse);
    IblApplyPlacement(inverse, out.origin, out.origin, true);
    for (int r = 0; r < 3; ++r) {
        // Each axis is handled as a direction, without the translation; the three rows of the
        // matrix are turned one at a time.
        double axis[3] = {out.matrix[3 * r], out.matrix[3 * r + 1], out.matrix[3 * r + 2]};
        IblApplyPlacement(inverse, axis, out.matrix + 3 * r, false);
    }
    return out;
}

// Loads a feature's settings for editing. The feature keeps a finished csys and not the plane
// choice or point behind it, so an edit starts with the user csys choice whatever was picked at
// creation.
void InverseBendingLinesBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    Ship::InverseBendingLines* f = IblParmsOf(record);
    m_profileBodies->Clear();
    if (const tag_t profile = f->GetProfileTag()) m_profileBodies->Add(profile);
    SetReferencePlane(JA_INVERSE_BENDING_LINES_BUILDER_ReferencePlaneType_DefineCSYS);
    SetUserCsys(f->GetReferencePlaneCsys());
    SetMethod(static_cast<JA_INVERSE_BENDING_LINES_BUILDER_MethodType>(IblMapped(f->GetMethod(), 2)));
    SetNeutralMethod(static_cast<JA_INVERSE_BENDING_LINES_BUILDER_NeutralMethodType>(IblMapped(f->GetNeutralMethod(), 2)));
    SetMeasure(static_cast<JA_INVERSE_BENDING_LINES_BUILDER_MeasureType>(IblMapped(f->GetMeasure(), 1)));
    SetNumberOfCurves(f->GetNumberOfCurves());
    SetNonlinearityCoefficient(f->GetNonlinearityCoefficient());
    SetFillingCoefficient(f->GetFillingCoefficient());
    SetNumberOfRows(f->GetNumberOfRows());
    SetNeutralAxisPercent(f->GetNeutralAxisPercent());
    SetOffsetBetweenDiagrams(f->GetOffsetBetweenDiagrams());
    SetDrawVentHoles(f->GetDrawVentHoles());
    // These are the feature's own expression objects, not copies. The builder must not delete them
    // when it is destroyed, and writing the settings back leaves them in place.
    SetOverlap(f->GetOverlap());
    SetGridSpacing(f->GetGridSpacing());
    SetLowerMargin(f->GetLowerMargin());
    SetUpperMargin(f->GetUpperMargin());
    SetExtension(f->GetExtension());
}

// Writes the builder's settings into a feature, new or existing. It raises for null parms; a null
// csys is taken as the default one. When a value has to be copied into a new expression this
// happens in the current work part, so the caller must have made the profile's part the work part.
void InverseBendingLinesBuilder::ConvertBuilderToFrecParmsData(Ship::InverseBendingLines* parms, CSYS_s* csys) {
    if (!parms) ERROR_raise(kIblBuilderSource, __LINE__, kIblNotParms, "Feature does not have Inverse Bending Lines parms.");
    const CSYS_s c = csys ? *csys : CSYS_s{};
    // An existing csys object is changed in place, so the feature keeps the same tag. It is
    // touched and logged as changed only if a matrix entry differs by more than 1e-10 or the
    // origin has moved by more than the distance tolerance, which spares an update when nothing
    // really changed.
    const tag_t held = parms->GetReferencePlaneCsys();
    double origin[3], matrix[9];
    if (held && CSYS_ask(held, origin, matrix)) {
        bool sameMatrix = true;
        for (int i = 0; i < 9; ++i) sameMatrix = sameMatrix && std::fabs(matrix[i] - c.matrix[i]) <= kIblEps;
        double d2 = 0;
        for (int i = 0; i < 3; ++i) d2 += (origin[i] - c.origin[i]) * (origin[i] - c.origin[i]);
        const double t = MODL_ask_distance_tolerance();
        // Both sides are squared, which saves the root. With a tolerance of 0.01, a move of 0.006
        // in x and in y gives 0.000072, below 0.0001, and counts as unmoved.
        if (!sameMatrix || d2 > t * t) {
            CSYS_set(held, c.origin, c.matrix);
            UPDATE_log_object_changed(held);
        }
    } else {
        // Only the first two axes are passed; the third row of the matrix is not used here.
        const tag_t made = CSYS_create(c.origin, c.matrix, c.matrix + 3);
        RM_set_sleep_state(made, 1);
        parms->SetReferencePlaneCsys(made);
    }
    parms->SetMethod(static_cast<Ship::InverseBendingLines::MethodType>(IblMapped(m_method, 2)));
    parms->SetNumberOfCurves(m_numberOfCurves);
    parms->SetFillingCoefficient(m_fillingCoefficient);
    parms->SetNonlinearityCoefficient(m_nonlinearityCoefficient);
    parms->SetNeutralMethod(static_cast<Ship::InverseBendingLines::NeutralMethodType>(IblMapped(m_neutralMethod, 2)));
    parms->SetMeasure(static_cast<Ship::InverseBendingLines::MeasureType>(IblMapped(m_measure, 1)));
    parms->SetNumberOfRows(m_numberOfRows);
    struct Pair {
        EXP_expression* mine;
        EXP_expression* (Ship::InverseBendingLines::*get)() const;
        void (Ship::InverseBendingLines::*set)(EXP_expression*);
    };
    // Pairs each builder expression with the getter and setter of the matching parms field, so one
    // loop treats all five alike. A new length setting needs a row here as well as in InitCreate,
    // the destroy method and the conversion from a feature.
    const Pair pairs[] = {
        {m_overlap, &Ship::InverseBendingLines::GetOverlap, &Ship::InverseBendingLines::SetOverlap},
        {m_gridSpacing, &Ship::InverseBendingLines::GetGridSpacing, &Ship::InverseBendingLines::SetGridSpacing},
        {m_lowerMargin, &Ship::InverseBendingLines::GetLowerMargin, &Ship::InverseBendingLines::SetLowerMargin},
        {m_upperMargin, &Ship::InverseBendingLines::GetUpperMargin, &Ship::InverseBendingLines::SetUpperMargin},
        {m_extension, &Ship::InverseBendingLines::GetExtension, &Ship::InverseBendingLines::SetExtension}};
    for (const Pair& p : pairs) {
        // There are three cases: the same object on both sides needs nothing, an expression the
        // feature already has receives only the new value, and a missing one is filled with a
        // copy. The feature never takes over the builder's own expression, which is deleted with
        // the builder.
        EXP_expression* theirs = (parms->*p.get)();
        if (theirs == p.mine) continue;  // an edit works on the feature's own expressions
        if (theirs)
            EditExpressionValueInWorkPart(p.mine, theirs);
        else
            (parms->*p.set)(CopyExpressionValueInWorkPart(p.mine));
    }
    parms->SetNeutralAxisPercent(m_neutralAxisPercent);
    parms->SetOffsetBetweenDiagrams(m_offsetBetweenDiagrams);
    parms->SetDrawVentHoles(m_drawVentHoles);
}

// Copies the face names, limits and display settings from the customer defaults into the parms. It
// runs for existing features too, so editing or committing again brings an older feature to the
// defaults in force at that moment.
void InverseBendingLinesBuilder::GetCustomerDefaultFrecParmsData(Ship::InverseBendingLines* parms) {
    if (!parms) ERROR_raise(kIblBuilderSource, __LINE__, kIblNotParms, "Feature does not have Inverse Bending Lines parms.");
    // The units of the work part decide which default is read for lengths, so the profile's part
    // has to be the work part by now. With no work part, metric is assumed.
    PART_part* work = CONTEXT_ask_work_part();
    const bool metric = !work || PART_ask_units(work) == PART_UNITS_METRIC;
    // Only lengths come in two versions. "Grid_Text_Height" is read with the ending "_MU" in a
    // metric part and "_EU" otherwise, while layers, colors, fonts and the twist angle have a
    // single key.
    auto unit = [&](const char* suffix) { return FormatC("%s_%s", IblKey(suffix).c_str(), metric ? "MU" : "EU"); };
    auto real = [](const std::string& key) { return PMAN_ask_real(key.c_str()); };
    auto integer = [](const std::string& key) { return PMAN_ask_int(key.c_str()); };
    auto logical = [](const std::string& key) { return PMAN_ask_logical(key.c_str()); };
    parms->SetBaselineFaceIdentifier(IblString(IblKey("BaseLine")).c_str());
    parms->SetOppositeFaceIdentifier(IblString(IblKey("Marking")).c_str());
    parms->SetMoldingLineFaceIdentifier(IblString(IblKey("MoldingLine")).c_str());
    parms->SetReferenceSetName(IblString(IblKey("Reference_Set_Name")).c_str());
    parms->SetMaximumPlaneDeviation(real(unit("Maximum_Plane_Deviation")));
    parms->SetMaximumTwistAngle(real(IblKey("Maximum_Twist_Angle")));
    parms->SetGridHeaderLayer(integer(IblKey("Header_Text_Layer")));
    parms->SetGridHeaderColor(integer(IblKey("Header_Text_Color")));
    parms->SetGridHeaderHeight(real(unit("Header_Text_Height")));
    parms->SetGridHeaderWidth(integer(IblKey("Header_Text_Width")));
    parms->SetFrameLayer(integer(IblKey("Sketch_Line_Layer")));
    parms->SetFrameColor(integer(IblKey("Sketch_Line_Color")));
    parms->SetFrameFont(integer(IblKey("Sketch_Line_Font")));
    parms->SetFrameWidth(integer(IblKey("Sketch_Line_Width")));
    parms->SetSplineLayer(integer(IblKey("Spline_Curve_Layer")));
    parms->SetSplineColor(integer(IblKey("Spline_Curve_Color")));
    parms->SetSplineFont(integer(IblKey("Spline_Curve_Font")));
    parms->SetSplineWidth(integer(IblKey("Spline_Curve_Width")));
    parms->SetGridLayer(integer(IblKey("Grid_Line_Layer")));
    parms->SetGridColor(integer(IblKey("Grid_Line_Color")));
    parms->SetGridFont(integer(IblKey("Grid_Line_Font")));
    parms->SetGridWidth(integer(IblKey("Grid_Line_Width")));
    parms->SetGridTextLayer(integer(IblKey("Grid_Text_Layer")));
    parms->SetGridTextColor(integer(IblKey("Grid_Text_Color")));
    parms->SetGridTextHeight(real(unit("Grid_Text_Height")));
    parms->SetGridTextWidth(integer(IblKey("Grid_Text_Width")));
    parms->SetGridTextPrecision(integer(IblKey("Grid_Text_Precision")));
    parms->SetGridTextKeepTrailingZeroes(logical(IblKey("Grid_Text_Keep_Trailing_Zeroes")));
    parms->SetTableTextLayer(integer(IblKey("Table_Text_Layer")));
    parms->SetTableTextColor(integer(IblKey("Table_Text_Color")));
    parms->SetTableTextHeight(real(unit("Table_Text_Height")));
    parms->SetTableTextWidth(integer(IblKey("Table_Text_Width")));
    parms->SetTableTextPrecision(integer(IblKey("Table_Text_Precision")));
    parms->SetTableTextKeepTrailingZeroes(logical(IblKey("Table_Text_Keep_Trailing_Zeroes")));
}

// --- finding profiles and features ------------------------------------------------------

bool InverseBendingLinesBuilder::IsBentProfileBody(tag_t body) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(body, &type, &subtype);
    // The cheap type test comes first, so the stiffener test and the attribute lookup run for
    // plain solid bodies only.
    if (type != OBJ_TYPE_SOLID_BODY || subtype != 0 || !Ship::IsAnOrvoStiffener(body, 0)) return false;
    UString form;
    if (!Ship::SHIP_UTILS_GetAttributeValue(body, "SA_FORM", &form)) return false;
    return IblSameIgnoringCase(form.utf8_str(), IblString(IblKey("Curved_Form")));
}

bool InverseBendingLinesBuilder::IsFeatureProfileTwisted(FEATURE_RECORD* record) {
    auto* f = record ? dynamic_cast<Ship::InverseBendingLines*>(FREC_ask_parms_of_frec(record)) : nullptr;
    return f && f->AskProfileTwisted();
}

// Compares prototypes, because a feature stores the profile body of its own part:
// UpdateFrecForProfile sets the prototype as the profile tag. Any occurrence of a profile thus
// leads to the same feature. The first match wins, and null means the part has none.
FEATURE_RECORD* InverseBendingLinesBuilder::FindBendingFrecForProfile(tag_t profile) {
    const tag_t proto = IblPrototype(profile);
    PART_part* part = IblPartOf(proto);
    if (!part) return nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        auto* f = dynamic_cast<Ship::InverseBendingLines*>(FREC_ask_parms_of_frec(r));
        if (f && f->GetProfileTag() == proto) return r;
    }
    return nullptr;
}

FEATURE_RECORD* InverseBendingLinesBuilder::GetInverseBendingLineFeature(tag_t body) {
    const tag_t proto = IblPrototype(body);
    PART_part* part = IblPartOf(proto);
    // The part is loaded fully before its features are searched. The load status is freed without
    // being examined, so a load that failed ends in whatever the search can still find.
    if (part && !PART_is_fully_loaded(part)) {
        PART_load_status_s status;
        PART_ensure_parts_fully_loaded(1, &part, &status);
        PART_free_load_status(&status);
    }
    return FindBendingFrecForProfile(proto);
}

// Finds diagram objects by type and by the value of their MK_TYPE attribute. They are only logged
// for deletion here and go with the update that the caller runs next.
void InverseBendingLinesBuilder::DeleteOldBendingLines(tag_t part) {
    struct Old {
        int type;
        int subtype;
        bool withSubtype;
        const char* value;
    };
    // The flag decides whether the subtype is passed on at all: where it is false the search gets
    // a null pointer, so the 0 in those rows has no effect.
    const Old olds[] = {{165, 0, false, "InverseBendingTabularNote"},
                        {25, 1, true, "InverseBendingSketchText"},
                        {OBJ_TYPE_LINE, 0, false, "InverseBendingSketchLine"},
                        {OBJ_TYPE_SPLINE, 0, false, "InverseBendingSketchSpline"},
                        {OBJ_TYPE_SPLINE, 0, false, "InverseBendingBeamSpline"}};
    std::vector<tag_t> found;
    for (const Old& o : olds) {
        std::vector<tag_t> objects;
        Ship::SHIP_CyclePartByTypeAttribute(part, o.type, o.withSubtype ? &o.subtype : nullptr, "MK_TYPE",
                                            UString(o.value), objects);
        found.insert(found.end(), objects.begin(), objects.end());
    }
    for (tag_t t : found) UPDATE_log_object_to_delete(t);
}

// Collects the bent profiles of the work part, one body per prototype. A profile placed three
// times is returned once, as the first occurrence met. Uniqueness matters because the feature
// lives in the profile's own part, and each further occurrence would only process that same
// feature again.
void InverseBendingLinesBuilder::FindUniqueProfileBodies(std::vector<tag_t>& bodies) {
    bodies.clear();
    const int level = ABORT_ask_lock_level();
    // The abort lock is set to level 0 for the search, and the former level is put back at the
    // end.
    ABORT_reset_lock_level(0);
    UI_set_status("Searching for bent profiles...");
    PART_part* work = CONTEXT_ask_work_part();
    std::vector<tag_t> all;
    if (work) Ship::GetStiffenerBodies(0, OM_ask_object_tag(work), &all, nullptr);
    all = Ship::ReduceBodyVector(0, 19, nullptr, all);
    const std::string curved = IblString(IblKey("Curved_Form"));
    std::vector<tag_t> prototypes;
    bool aborted = false;
    for (tag_t body : all) {
        UString form;
        if (Ship::SHIP_UTILS_GetAttributeValue(body, "SA_FORM", &form) && IblSameIgnoringCase(form.utf8_str(), curved)) {
            const tag_t proto = IblPrototype(body);
            if (std::find(prototypes.begin(), prototypes.end(), proto) == prototypes.end()) {
                prototypes.push_back(proto);
                bodies.push_back(body);
            }
        }
        if (ABORT_is_requested()) {
            aborted = true;
            break;
        }
    }
    UI_set_status(" ");
    // A canceled search returns nothing instead of a partial list, so nobody works on half of the
    // profiles by mistake. The request is cleared here, otherwise a later check would see it
    // again.
    if (aborted) {
        bodies.clear();
        ABORT_clear_request();
        UI_set_status("Search for bent profiles was canceled");
    }
    ABORT_reset_lock_level(level);
}

// Replacing the bodies in place brings in no duplicates, since the search already kept one body
// per prototype.
void InverseBendingLinesBuilder::FindProfileProtoBodies(std::vector<tag_t>& bodies) {
    FindUniqueProfileBodies(bodies);
    for (tag_t& b : bodies) b = IblPrototype(b);
}

// Fills `lines` and `rows` in parallel: rows[i] holds the table values of curve lines[i], and an
// empty info is left out of both. For a record without the right parms the vectors are empty,
// `leftToRight` is true and an error code is returned.
int InverseBendingLinesBuilder::GetInverseBendingLineCurveData(FEATURE_RECORD* record, std::vector<tag_t>& lines,
                                                               std::vector<std::vector<Math::Point2>>& rows,
                                                               bool& leftToRight) {
    lines.clear();
    rows.clear();
    leftToRight = true;
    auto* f = record ? dynamic_cast<Ship::InverseBendingLines*>(FREC_ask_parms_of_frec(record)) : nullptr;
    if (!f) return kIblNoEditTarget;
    leftToRight = f->GetMeasure() == Ship::InverseBendingLines::LeftToRight;
    for (Ship::InverseBendingLineInfo* info : f->AskBendingLineInfos()) {
        if (!info) continue;
        lines.push_back(info->GetCurve());
        std::vector<Math::Point2> values;
        for (int i = 0; i < info->GetTableValuesCount(); ++i) {
            Math::Point2 p;
            info->GetNthTableValues(i, p);
            values.push_back(p);
        }
        rows.push_back(values);
    }
    return 0;
}

// --- the commit -----------------------------------------------------------------------

int InverseBendingLinesBuilder::GetProfileForEdit(tag_t* profile) {
    if (profile) *profile = NULL_TAG;
    FEATURE_RECORD* edited = get_frec();
    if (!m_profileBodies || !edited) return kIblNoEditTarget;
    const std::vector<tag_t> selected = m_profileBodies->GetObjects();
    if (selected.empty()) return kIblNoProfiles;
    // An edit concerns one feature, so only the first selected body counts. It is stored in the
    // output before the remaining checks, which lets the commit name the profile in the failure
    // list even when one of them refuses it.
    const tag_t body = IblPrototype(selected.front());
    if (profile) *profile = body;
    // The feature stays in the part where it was made, so an edit may move it to another profile
    // of that part but not to a body elsewhere.
    if (IblPartOf(body) != CM_ask_part(edited->GetPart())) return kIblOtherPart;
    if (!IsBentProfileBody(body)) return kIblNotBent;
    return 0;
}

// Changes the opened feature under an undo mark. It writes the settings and logs the feature for
// update, but does not run the update itself. An exception is turned into its code, and the
// feature then goes back to its state at the mark.
int InverseBendingLinesBuilder::EditIndividualFeature(CSYS_s* csys, tag_t profile) {
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, kIblEditMark);
    if (mark <= 0) ERROR_raisef(kIblBuilderSource, __LINE__, mark, "Failed to set undo mark = code %d", mark);
    int code = 0;
    try {
        FEATURE_RECORD* record = get_frec();
        Ship::InverseBendingLines* parms = IblParmsOf(record);
        GetCustomerDefaultFrecParmsData(parms);
        ConvertBuilderToFrecParmsData(parms, csys);
        parms->SetProfileTag(profile);
        UPDATE_log_object_to_update(OM_ask_object_tag(record));
    } catch (Error::Exception& e) {
        e.Acknowledge();
        code = e.askCode();
    }
    // On failure the changes are rolled back first; the mark is then deleted in either case, so
    // none is left behind.
    if (code) UNDO_ZAN_undo_to_mark(mark, kIblEditMark);
    UNDO_ZAN_delete_mark(mark, kIblEditMark);
    return code;
}

// Makes or updates the feature of one profile inside the profile's own part and reports its record
// and diagram height. Everything happens under an undo mark, so a profile that fails leaves no
// half-made feature behind and the commit can go on with the next one.
int InverseBendingLinesBuilder::UpdateFrecForProfile(tag_t profile, CSYS_s* csys, bool deletePrevious,
                                                     FEATURE_RECORD** record, double* height) {
    if (record) *record = nullptr;
    if (height) *height = 0.0;
    if (!profile) return kIblNoProfiles;
    PART_part* workBefore = CONTEXT_ask_work_part();
    const tag_t occBefore = CONTEXT_ask_work_occ();
    const SM_mark_t memory = SM_set_mark();
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, kIblUpdateMark);
    if (mark <= 0) ERROR_raisef(kIblBuilderSource, __LINE__, mark, "Failed to set undo mark = code %d", mark);
    int code = 0;
    try {
        const tag_t proto = IblPrototype(profile);
        PART_part* part = IblPartOf(proto);
        if (part && !PART_is_fully_loaded(part)) {
            PART_load_status_s status;
            PART_ensure_parts_fully_loaded(1, &part, &status);
            // The first status of the load result is kept before the structure is freed. A failed
            // load is raised here and becomes this profile's failure code in the handler below.
            const int failed = status.failed && status.n_parts > 0 ? status.statuses[0] : 0;
            PART_free_load_status(&status);
            if (failed) ERROR_raise(kIblBuilderSource, __LINE__, failed, "Failed to fully load part");
        }
        PART_part* root = CONTEXT_ask_user_root_part_p();
        // The switch has to come before the settings are written: the units of the defaults and
        // the part of copied expressions both follow the work part. For a component the work
        // occurrence is set first, then the work part.
        if (part && part != workBefore) {
            if (root && part != root) {
                const std::vector<tag_t> occurrences = OCC_ask_occs_of_part_in_assy(root, part);
                if (!occurrences.empty()) CONTEXT_set_work_occ_quiet(occurrences.front());
            }
            CONTEXT_set_work_part_quiet(part);
        }
        // The commit passes the csys in assembly coordinates, while the feature lies in the
        // profile's part; the copy leaves the caller's csys untouched for the next profile.
        CSYS_s local = AskCsysInLocalCoords(csys, proto);
        FEATURE_RECORD* found = FindBendingFrecForProfile(proto);
        Ship::InverseBendingLines* parms = nullptr;
        // A profile that already has a feature gets it updated rather than a second one, so
        // running the command twice does not double the diagrams.
        if (found) {
            parms = IblParmsOf(found);
            GetCustomerDefaultFrecParmsData(parms);
            ConvertBuilderToFrecParmsData(parms, &local);
            parms->SetProfileTag(proto);
            UPDATE_log_object_to_update(OM_ask_object_tag(found));
        } else {
            {
                OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
                parms = Ship::InverseBendingLinesFactory::Create();
            }
            GetCustomerDefaultFrecParmsData(parms);
            ConvertBuilderToFrecParmsData(parms, &local);
            parms->SetProfileTag(proto);
            CM_part* cm = PART_ask_cm_part_of_part_p(part ? part : CONTEXT_ask_work_part());
            if ((code = CM_create_frec_using_parms(cm, parms, &found)) == 0 && found) {
                char* name = parms->ask_name_prefix();
                FREC_set_name(found, name);
                SM_free(name);
                code = Ship::MfgCommit_IncludeNewRecord(found);
                if (!code) {
                    parms->PostUpdate(found);
                    // Opens the layers used by the new diagram for selection. Layer numbers start
                    // at 1 and the array at 0, so layer 256 is entry 255; numbers outside 1 to 256
                    // are skipped. The work layer keeps its state.
                    int states[256];
                    base_Layer_AskStates(states);
                    for (int layer : {parms->GetFrameLayer(), parms->GetGridTextLayer(), parms->GetTableTextLayer(),
                                      parms->GetSplineLayer(), parms->GetGridHeaderLayer()})
                        if (layer >= 1 && layer <= 256 && states[layer - 1] != BASE_LAYER_STATE_WORK)
                            states[layer - 1] = BASE_LAYER_STATE_SELECTABLE;
                    base_Layer_SetStates(states);
                }
            } else if (!code) {
                // Creation reported no error but gave no record. This is treated as a failure,
                // because the steps below use the record without testing it.
                code = kIblNoEditTarget;
            }
        }
        if (!code) {
            if (deletePrevious) DeleteOldBendingLines(part ? OM_ask_object_tag(part) : NULL_TAG);
            // The update carries out both the logged deletions and the feature's own
            // recomputation. It can return 0 although the feature failed, so the state is examined
            // separately.
            code = UPDATE_do_hidden_update();
            if (!code && (FREC_ask_state(found) & FREC_STATE_FAILED)) code = kIblNoEditTarget;
            if (!code) {
                // The height is read only after a successful update. The commit uses it to place
                // the next diagram.
                if (height) *height = parms->GetTotalDiagramTableHeight();
                if (record) *record = found;
            }
        }
    } catch (Error::Exception& e) {
        e.Acknowledge();
        code = e.askCode();
    }
    // Also clears the outputs, so that a caller never holds a record that the undo may have
    // removed.
    if (code) {
        UNDO_ZAN_undo_to_mark(mark, kIblUpdateMark);
        if (record) *record = nullptr;
        if (height) *height = 0.0;
    }
    UNDO_ZAN_delete_mark(mark, kIblUpdateMark);
    // Success and failure both pass through here, so the work part is put back before the next
    // profile, which may lie in another part.
    if (CONTEXT_ask_work_part() != workBefore) CONTEXT_set_work_part_quiet(workBefore);
    if (CONTEXT_ask_work_occ() != occBefore && occBefore) CONTEXT_set_work_occ_quiet(occBefore);
    SM_free_to_mark(memory);
    return code;
}

// Runs in two ways. With an opened feature it edits that one and returns its code. Otherwise it
// handles each selected profile, or each bent profile found when nothing is selected, and collects
// failures in the lists. The result is 0 as soon as one profile succeeded, else the first failure
// code.
int InverseBendingLinesBuilder::commit_feature(FEATURE_RECORD** record) {
    int firstFailure = 0;
    int successes = 0;
    bool noProfiles = false;
    try {
        CSYS_s csys;
        GetCsys(&csys);
        if (get_frec()) {
            tag_t profile = NULL_TAG;
            int code = GetProfileForEdit(&profile);
            if (!code) code = EditIndividualFeature(&csys, profile);
            if (code) {
                AddFeatureError(profile, code);
                return code;
            }
            AddFeatureSuccess(get_frec());
            if (record) *record = get_frec();
            return 0;
        }
        std::vector<tag_t> profiles;
        if (m_profileBodies)
            for (tag_t t : m_profileBodies->GetObjects())
                if (t) profiles.push_back(t);
        if (profiles.empty()) FindProfileProtoBodies(profiles);
        if (profiles.empty()) {
            // Raised past the commit's own handler, so that the caller sees
            // the text with the code.
            noProfiles = true;
            ERROR_raise(kIblBuilderSource, __LINE__, kIblNoProfiles, "There are no bent profiles");
        }
        const bool deletePrevious = PMAN_ask_logical(IblKey("Delete_Previous_Diagrams").c_str());
        const int level = ABORT_ask_lock_level();
        ABORT_reset_lock_level(0);
        UI_set_status("Processing Inverse Bending Lines...");
        // Stably by the name of the part holding each profile; a tie, or a
        // profile of no part, goes by tag.
        auto partName = [](tag_t p) {
            PART_part* part = IblPartOf(p);
            return part ? std::string(PART_ask_name(part).utf8_str()) : std::string();
        };
        // The order fixes which diagram stands above which, so it must not depend on the order of
        // selection.
        std::stable_sort(profiles.begin(), profiles.end(), [&](tag_t a, tag_t b) {
            const std::string na = partName(a), nb = partName(b);
            if (na.empty() || nb.empty() || na == nb) return a < b;
            return na < nb;
        });
        double total = 0.0;
        // The starting origin and the second axis are copied, since csys.origin is overwritten in
        // the loop and each new position is measured from the start.
        const double origin[3] = {csys.origin[0], csys.origin[1], csys.origin[2]};
        const double y[3] = {csys.matrix[3], csys.matrix[4], csys.matrix[5]};
        bool aborted = false;
        for (tag_t profile : profiles) {
            // After a cancel the loop still walks through the remaining profiles, entering each
            // with the aborted code, so the report covers the whole selection. Features already
            // made stay.
            if (!aborted && ABORT_is_requested()) aborted = true;
            if (aborted) {
                AddFeatureError(profile, kIblAborted);
                if (!firstFailure) firstFailure = kIblAborted;
                continue;
            }
            FEATURE_RECORD* made = nullptr;
            double h = 0.0;
            const int code = UpdateFrecForProfile(profile, &csys, deletePrevious, &made, &h);
            if (code) {
                AddFeatureError(profile, code);
                if (!firstFailure) firstFailure = code;
                continue;
            }
            // The running total moves the next diagram down against the second axis. With an
            // offset of 50 and heights of 200 and 300, the second diagram starts 250 below the
            // first and the third 600 below it. A failed profile takes up no room, because it
            // leaves the loop body before this line.
            total += h + m_offsetBetweenDiagrams;
            for (int i = 0; i < 3; ++i) csys.origin[i] = origin[i] - total * y[i];
            AddFeatureSuccess(made);
            ++successes;
            // The caller receives the first feature made, provided it passed in a null record; the
            // complete set is in the result list.
            if (record && !*record) *record = made;
        }
        if (successes)
            for (const char* key : {"Header_Text_Layer", "Sketch_Line_Layer", "Spline_Curve_Layer", "Grid_Line_Layer",
                                    "Grid_Text_Layer", "Table_Text_Layer"})
                Ship::SPT_MakeLayerVisible(PMAN_ask_int(IblKey(key).c_str()));
        UI_set_status(" ");
        if (aborted) {
            ABORT_clear_request();
            UI_set_status("Processing was canceled");
        }
        ABORT_reset_lock_level(level);
    } catch (Error::Exception& e) {
        // Rethrown without being acknowledged, so the message text reaches the caller. Other
        // exceptions are reduced to their code.
        if (noProfiles) throw;
        e.Acknowledge();
        return e.askCode();
    }
    // Every profile failing is a commit that did not do its job; the lists
    // still name each one.
    return successes ? 0 : firstFailure;
}

}  // namespace ShipJA
}  // namespace Vemo

// A sub-profile: the stretch of a profile system's trace between two seam
// points, held by a profile system of the parent's kind with its own stock.
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_EdgeReinforcement_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_ProfileSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubProfile_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_object.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

const char* const kSubProfileSource = "src/ship/no/ind/basicdesign/Ship_BasicDesign_SubProfile";
const int kSubProfileInvalidParms = 670156;
// Two parameters this close count as the same seam point in SearchForExactMatch: 0.5 and
// 0.50000000005 differ by 5e-11 and match, while 0.5 and 0.5000001 do not.
const double kSubProfileParmTolerance = 1e-10;

double SubProfileDistance(const Math::Point3& a, const Math::Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A new curve object with a copy of the curve's geometry; 0 for no curve.
tag_t SubProfileCopyCurve(tag_t curve) {
    // A null curve and a curve without kernel geometry both end in 0, which ApplyFeature relies on
    // to leave them out of its list of copies.
    const tag_t kernel = curve ? CURVE_ask_kernel_curve(curve) : NULL_TAG;
    if (!kernel) return NULL_TAG;
    tag_t copy = NULL_TAG;
    // The kernel entity is copied first so that the new curve object has geometry of its own; the
    // interval is carried over so that it covers the same range as the source.
    QG_ENTITY_copy(kernel, &copy);
    double interval[2];
    CURVE_ask_interval(curve, interval);
    return CURVE_create_from_kernel(copy, interval);
}

}  // namespace

// Builds the piece's own profile system from the parent's class and build info, then narrows it to
// the stretch between the two points. A missing parent raises before anything is created, and a
// null point leaves that boundary unset here.
void SubProfile::InitCreate(ProfileSystem* parent, Math::Point3* start, Math::Point3* end, double startParm,
                            double endParm) {
    if (!parent)
        ERROR_raise(kSubProfileSource, __LINE__, kSubProfileInvalidParms, "Invalid parent feature parms");
    // Creating by the parent's class id is what gives the piece the parent's kind, so ApplyFeature
    // can later test the piece itself for EdgeReinforcement.
    auto* own = dynamic_cast<ProfileSystem*>(OM::OM_create_object(parent->GetClassId()));
    if (!own) ERROR_raise(kSubProfileSource, __LINE__, kSubProfileInvalidParms, "Invalid parent feature parms");
    SetProfileSystem(own);
    own->CopyBuildInfo(parent);
    // The boundary points follow the copy of the build info so that the piece's own points have
    // the last word over the parent's.
    if (start) own->SetBoundary1Point(*start);
    if (end) own->SetBoundary2Point(*end);
    own->SetUsePoints(true);
    SetStartParm(startParm);
    SetEndParm(endParm);
}

// Without a profile system the answer is the origin, which a caller cannot tell from a real point
// at (0, 0, 0). GetEndPoint behaves the same way.
Math::Point3 SubProfile::GetStartPoint() const {
    Math::Point3 p{};
    if (m_profileSystem) m_profileSystem->GetBoundary1Point(p);
    return p;
}

Math::Point3 SubProfile::GetEndPoint() const {
    Math::Point3 p{};
    if (m_profileSystem) m_profileSystem->GetBoundary2Point(p);
    return p;
}

// Only the point moves. The matching parameter is stored apart, so whoever moves a point must set
// the parameter too, as both searches do.
void SubProfile::SetStartPoint(const Math::Point3* point) {
    if (m_profileSystem && point) m_profileSystem->SetBoundary1Point(*point);
}

void SubProfile::SetEndPoint(const Math::Point3* point) {
    if (m_profileSystem && point) m_profileSystem->SetBoundary2Point(*point);
}

void SubProfile::GetAllCurves(std::vector<tag_t>& curves) const {
    curves.clear();
    if (m_profileSystem) m_profileSystem->GetAllCurves(curves);
}

// --- matching -----------------------------------------------------------------------------

void SubProfile::SearchForExactMatch(SubSystems* owner, std::vector<double>& startParms,
                                     std::vector<Math::Point3>& startPoints, std::vector<double>& endParms,
                                     std::vector<Math::Point3>& endPoints, std::vector<std::vector<int>>&,
                                     bool* used) const {
    // Called on one piece but works through all pieces of the owner; the object only selects the
    // sub-profile version. Each interval takes the first piece not yet reused whose two parameters
    // both agree. The caller must have reset the reuse marks and must pass one `used` flag per
    // interval.
    if (!owner || !used) return;
    // The four lists run in parallel, so the shortest one limits how many intervals are complete.
    const size_t n = std::min(std::min(startParms.size(), startPoints.size()), std::min(endParms.size(), endPoints.size()));
    const std::vector<SubSystem*> pieces = owner->GetSubSystems();
    for (size_t k = 0; k < n; ++k)
        for (SubSystem* piece : pieces) {
            auto* profile = dynamic_cast<SubProfile*>(piece);
            if (!profile || profile->GetReused()) continue;
            if (std::fabs(startParms[k] - profile->m_startParm) > kSubProfileParmTolerance ||
                std::fabs(endParms[k] - profile->m_endParm) > kSubProfileParmTolerance)
                continue;
            // Both sides are marked: the piece cannot be taken twice, and the interval is neither
            // offered to the partial search nor given a new piece.
            profile->SetReused(true);
            used[k] = true;
            // Equal parameters do not mean equal positions, since the trace itself may have moved.
            // The new points are therefore stored even on an exact match.
            profile->SetStartPoint(&startPoints[k]);
            profile->SetEndPoint(&endPoints[k]);
            profile->SetStartParm(startParms[k]);
            profile->SetEndParm(endParms[k]);
            break;
        }
}

void SubProfile::SearchForPartialMatch(SubSystems* owner, std::vector<double>& startParms,
                                       std::vector<Math::Point3>& startPoints, std::vector<double>& endParms,
                                       std::vector<Math::Point3>& endPoints, std::vector<std::vector<int>>&,
                                       bool* used) const {
    // Runs after the exact search and leaves its results alone by skipping reused pieces and used
    // intervals. Pieces choose in list order, so an earlier piece may take an interval that lies
    // closer to a later one.
    if (!owner || !used) return;
    if (startParms.empty() || startPoints.empty() || endParms.empty() || endPoints.empty()) return;
    const size_t n = std::min(std::min(startParms.size(), startPoints.size()), std::min(endParms.size(), endPoints.size()));
    for (SubSystem* piece : owner->GetSubSystems()) {
        auto* profile = dynamic_cast<SubProfile*>(piece);
        if (!profile || profile->GetReused()) continue;
        const Math::Point3 s = profile->GetStartPoint(), e = profile->GetEndPoint();
        // The nearest free interval by summed end distances, however far:
        // a re-split hands every previous piece an interval while any is left.
        int best = -1;
        double bestSum = std::numeric_limits<double>::infinity();
        for (size_t k = 0; k < n; ++k) {
            if (used[k]) continue;
            // Take pieces 0 to 4 and 4 to 10 on a line whose seam moves to 5. The first piece
            // scores 0 + 1 = 1 against 0 to 5 and 5 + 6 = 11 against 5 to 10, so it takes the
            // former; the second then takes 5 to 10 with 1 + 0 = 1.
            const double sum = SubProfileDistance(s, startPoints[k]) + SubProfileDistance(e, endPoints[k]);
            // The test on `best` admits the first free interval whatever its sum; after that the
            // strict comparison keeps the earlier interval on a tie.
            if (best < 0 || sum < bestSum) {
                best = static_cast<int>(k);
                bestSum = sum;
            }
        }
        // A piece that finds no free interval stays unmarked, and CompressSubSystems then deletes
        // it.
        if (best < 0) continue;
        profile->SetReused(true);
        used[best] = true;
        profile->SetStartPoint(&startPoints[best]);
        profile->SetEndPoint(&endPoints[best]);
        profile->SetStartParm(startParms[best]);
        profile->SetEndParm(endParms[best]);
    }
}

// --- update -------------------------------------------------------------------------------

int SubProfile::ApplyFeature(const FEATURE_RECORD* record, int, int, int, OM::Set*) {
    // These two checks sit outside the try block, so wrong parameters reach the caller as an
    // error, while a failure during the build below is logged and ends here.
    auto* owner = record ? dynamic_cast<SubSystems*>(record->GetParms()) : nullptr;
    if (!owner) ERROR_raise(kSubProfileSource, __LINE__, kSubProfileInvalidParms, "Invalid feature parms");
    // A piece being edited keeps its present curves and solids.
    if (m_inEdit) return 0;
    FEATURE_RECORD* parentRecord = owner->GetParentSystem();
    auto* parent = parentRecord ? dynamic_cast<ProfileSystem*>(parentRecord->GetParms()) : nullptr;
    if (!parent) ERROR_raise(kSubProfileSource, __LINE__, kSubProfileInvalidParms, "Invalid parent feature parms");
    if (!m_profileSystem) return 0;
    try {
        // Copies are trimmed because the parent's curves must stay whole for the other pieces,
        // which are cut from them as well.
        std::vector<tag_t> parentCurves, copies;
        parent->GetAllCurves(parentCurves);
        for (tag_t curve : parentCurves)
            if (const tag_t copy = SubProfileCopyCurve(curve)) copies.push_back(copy);
        m_profileSystem->TrimCurves(copies);
        // The new output table has to be in place before the curves are added, and ReplaceOutput
        // comes last, when the whole set is known.
        m_profileSystem->SetNewOutput(TRACK_label_table::Create());
        const tag_t feature = OM_ask_object_tag(record);
        for (size_t i = 0; i < copies.size(); ++i)
            m_profileSystem->AddCurve(copies[i], feature, static_cast<int>(i), false);
        m_profileSystem->ReplaceOutput(record);

        tag_t first = NULL_TAG;
        std::vector<int> list;
        parent->GetShipStructure(&first, list);
        std::vector<tag_t> path;
        // Without ship structure the solid follows the piece's trimmed curves. With it, only an
        // edge reinforcement supplies a path, the first loop of its edge section; for another kind
        // the path stays empty.
        if (list.empty()) {
            m_profileSystem->GetAllCurves(path);
        } else if (auto* edge = dynamic_cast<EdgeReinforcement*>(m_profileSystem)) {
            if (SC_section* section = edge->GetEdges()) {
                const std::vector<SC_loop> loops = SC_loop::AskLoops(OM_ask_object_tag(section));
                if (!loops.empty()) path = loops.front().GetMembers();
            }
        }
        StiffenerStock* stock = nullptr;
        tag_t stockData = NULL_TAG;
        m_profileSystem->GetStock(&stock, &stockData);
        // The piece's own stock wins and the parent's is only a fallback. With neither, the curves
        // are already renewed but the list of solids is left as it was.
        if (!stock && !stockData) parent->GetStock(&stock, &stockData);
        if (!stock && !stockData) return 0;
        std::vector<std::pair<std::vector<tag_t>, tag_t>> pairs{{path, first}};
        std::vector<int> bodies;
        m_profileSystem->CreateSolidBodiesWithCurveAndStock(pairs, list, stock, stockData, bodies);
        SetSolidBodies(bodies);
    } catch (Error::Exception& e) {
        // The piece keeps its previous solids; the owner's record names the
        // failure so that the user finds the piece that did not build.
        e.SetLocation(kSubProfileSource, __LINE__);
        const std::string text = "The solid of a sub-profile could not be made: " + e.askText();
        Diagnostic::LogDiagnostic(OM_ask_object_tag(record), e.askCode(), text.c_str(), nullptr, 0,
                                  Diagnostic::TYPE_WARNING);
        // The error is reported and not thrown on, so the owner's loop goes on to the next piece.
        ERROR_report(e);
    }
    return 0;
}

void SubProfile::ImplementPostUpdate(FEATURE_RECORD* record) {
    if (!record || !m_profileSystem) return;
    StiffenerStock* stock = nullptr;
    tag_t stockData = NULL_TAG;
    m_profileSystem->GetStock(&stock, &stockData);
    // The same fallback as in ApplyFeature, so the curves carry the attributes of the stock the
    // solids were made with.
    if (!stock && !stockData) {
        auto* owner = dynamic_cast<SubSystems*>(record->GetParms());
        FEATURE_RECORD* parentRecord = owner ? owner->GetParentSystem() : nullptr;
        if (auto* parent = parentRecord ? dynamic_cast<ProfileSystem*>(parentRecord->GetParms()) : nullptr)
            parent->GetStock(&stock, &stockData);
    }
    std::vector<tag_t> curves;
    GetAllCurves(curves);
    if (curves.empty() || (!stock && !stockData)) return;
    for (tag_t curve : curves) {
        Utils::AssignStringAttribute(curve, "Profile Attributes", "MK_TYPE", "MOLDINGLINE", true);
        Utils::AssignStiffenerStockAttributes(stock, curve, true);
        Utils::AssignSpreadSheetStockAttributes(stockData, curve, true);
    }
}

// --- deletion, expressions, children ----------------------------------------------------------

void SubProfile::ImplementDeleteParms(const FEATURE_RECORD*) {
    if (!m_profileSystem) return;
    StiffenerStock* stock = nullptr;
    tag_t stockData = NULL_TAG;
    // Only the piece's own stock is cleaned up. The parent's stock is not looked up here, because
    // the parent still uses it.
    m_profileSystem->GetStock(&stock, &stockData);
    if (!stock) return;
    if (EXP_expression* height = stock->GetPlateHeight()) UPDATE_log_object_to_delete(OM_ask_object_tag(height));
    if (PlateStock* plate = stock->GetPlateStockObject()) plate->CleanExpressions();
}

void SubProfile::ImplementAskExps(const UString* name, const UString*, std::vector<EXP_expression*>& exps,
                                  std::vector<UString>& descriptions) const {
    EXP_expression* height = m_stiffenerStock ? m_stiffenerStock->GetPlateHeight() : nullptr;
    if (!height) return;
    exps.push_back(height);
    // The prefix brings its own trailing blank: "Seam 0 " becomes "Seam 0 Height", and a null name
    // gives plain "Height".
    descriptions.emplace_back(std::string(name ? name->utf8_str() : "") + "Height");
}

void SubProfile::ImplementAskRMChildren(const FEATURE_RECORD* record, OM::Set* children) const {
    if (m_profileSystem) m_profileSystem->AskRMChildren(record, children);
}

void SubProfile::implement_destroy() {
    // The piece's curves go with it.
    std::vector<tag_t> curves;
    GetAllCurves(curves);
    for (tag_t curve : curves) {
        // Each curve is put to sleep before it is logged for deletion.
        RM_set_sleep_state(curve, 1);
        UPDATE_log_object_to_delete(curve);
    }
}

// The owning sub-systems feature reports the parent system and the seams and handles their
// deletion itself, so a piece has nothing to add in these three.
void SubProfile::ImplementGetParents(const FEATURE_RECORD*, int, OM::Set*) const {}
void SubProfile::ImplementCheck(const FEATURE_RECORD*, OM_check_control_s*) const {}
void SubProfile::ImplementProcessDeleteLinks(const FEATURE_RECORD*, bool, OM::Set*, bool*) {}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo

// A marking-line design record filled for one marked object and computing
// its marks: the attachment lines of a stiffener or plate, the match marks
// of reference lines, stamped with the marking-curve attributes.
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/marking/MarkingLineUtils_services.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesignData_marks.h"
#include "ship/no/ind/rules/shipzr_string_attributes.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/debug.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace K = Vemo::Ship::Kernel;
using Vemo::Ship::MarkSteps::MarkMonitor;

namespace Vemo {
namespace Ship {

namespace {

// Given to a caught exception as its location, together with the line number, before the error is
// reported.
const char kComputeSource[] = "src/ship/no/ind/marking/Ship_MarkingLineDesignData_compute.cpp";
// The two tokens name the timers of the attachment and match branches in CreateMarkingLines. A
// timer runs when the debug check level is at least 1 and its token is on.
const char kAttachmentToken[] = "Ship_MARKING_LINE_CreateAttachmentMark";
const char kMatchToken[] = "Ship_MARKING_LINE_CreateMatchMark";
const double kDegreesPerRadian = 57.295779513082365;

// A customer default text read once for the life of the library.
struct OnceText {
    // Used for function-local statics in the stamping methods, so the default is read when the
    // first curve is stamped, and a later change of the default is not seen in the same session.
    explicit OnceText(const char* key) { ReadCustomerDefault(key, &value); }
    std::string value;
};

// Colour, width and font of a kind of curve, read once.
struct CurveDisplay {
    // The stem is completed by suffix: "PMAN_Ship_Manufacturing_Match_Marking_Line" reads its
    // colour from the same name ending in "_Color", its width from "_Width" and its font from
    // "_Font". A new stem needs all three integer defaults.
    explicit CurveDisplay(const std::string& stem)
        : color(PMAN_ask_int((stem + "_Color").c_str())),
          width(PMAN_ask_int((stem + "_Width").c_str())),
          font(PMAN_ask_int((stem + "_Font").c_str())) {}
    void Apply(tag_t curve) const {
        DISPLAY_set_color(curve, color);
        DISPLAY_set_line_width(curve, width);
        DISPLAY_set_line_font(curve, font);
    }
    int color, width, font;
};

const CurveDisplay& AttachmentDisplay() {
    // Built on first use rather than when the library loads, so the defaults are not asked for
    // before a curve has to be drawn.
    static const CurveDisplay d("PMAN_Ship_Manufacturing_Attachment_Marking_Line");
    return d;
}
const CurveDisplay& MatchDisplay() {
    static const CurveDisplay d("PMAN_Ship_Manufacturing_Match_Marking_Line");
    return d;
}

void SetText(tag_t curve, const char* title, const std::string& value) {
    SHIP_UTILS_SetAttributeValue(curve, title, UString(value));
}

void SetType(tag_t curve, const std::string& type) {
    // The old string attribute is removed before the new one is written, so a curve that already
    // carries a type ends with just the one given here.
    Attr::DeleteUserAttribute(curve, "MK_TYPE", Attr::TYPE_STRING);
    SetText(curve, "MK_TYPE", type);
}

tag_t HostFaceOf(tag_t face) {
    // A kernel face stands for its host face; a host face for itself.
    if (tag_t host = K::HostOf(face)) return host;
    return face;
}

}  // namespace

// Stores the inputs that CreateMarkingLines later reads back. It computes no marks itself and
// returns true on all paths. The faces may be kernel or host faces, since HostFaceOf brings both
// to host faces before a reference is made.
bool MarkingLineDesignData::SetAttachmentMarkData(ProfileType profileType, tag_t body, FEATURE_RECORD* record,
                                                  bool abutment, const std::set<tag_t>& cuttingSideFaces,
                                                  const std::set<tag_t>& oppositeFaces) {
    // The count goes back to zero before the faces are set by index, so a refill with fewer faces
    // leaves none of the earlier ones behind.
    SetNumCuttingSideFaces(0);
    int i = 0;
    for (tag_t f : cuttingSideFaces)
        SetCuttingSideFace(i++, static_cast<FACE_REFERENCE*>(
                                    TAG_ask_pointer_of_tag(MOD_UI_ask_fref_of_disp_entity(HostFaceOf(f)))));
    // Both sets are walked in tag order, so index i here need not face index i of the cutting-side
    // list. CreateMarkingLines restores that pairing before it uses the two lists together.
    SetNumOppositeCuttingSideFaces(0);
    i = 0;
    for (tag_t f : oppositeFaces)
        SetOppositeCuttingSideFace(i++, static_cast<FACE_REFERENCE*>(
                                            TAG_ask_pointer_of_tag(MOD_UI_ask_fref_of_disp_entity(HostFaceOf(f)))));
    // A null body leaves the stored collector as it is, while the faces and types are still
    // replaced.
    if (body) SetBody(body, record);
    SetProfileType(profileType);
    SetMarkingLineType(AttachmentMark);
    SetAbutmentStiffener(abutment);
    return true;
}

// Fills the same record for a match mark. The profile type and the opposite faces are left
// untouched, because the match branch of CreateMarkingLines reads neither; the canted case is told
// by the attach type instead.
bool MarkingLineDesignData::SetMatchMarkData(tag_t body, FEATURE_RECORD* record,
                                             const std::set<tag_t>& cuttingSideFaces,
                                             const std::set<tag_t>& referenceLines, MatchMarkAttachType attachType) {
    SetNumCuttingSideFaces(0);
    int i = 0;
    for (tag_t f : cuttingSideFaces)
        SetCuttingSideFace(i++, static_cast<FACE_REFERENCE*>(
                                    TAG_ask_pointer_of_tag(MOD_UI_ask_fref_of_disp_entity(HostFaceOf(f)))));
    SetMarkingLineType(MatchMark);
    SetNumReferenceLines(0);
    i = 0;
    for (tag_t l : referenceLines) SetReferenceLines(i++, l);
    if (body) SetBody(body, record);
    SetMatchMarkAttachType(attachType);
    return true;
}

void MarkingLineDesignData::SetBody(tag_t body, FEATURE_RECORD* record) {
    // The record keeps one collector: a later call adds its rule to the existing one, and the
    // options for a body of another part are set only when the collector is first made.
    tag_t collector = ProfileBodyCollector();
    if (collector) {
        SC_add_bodies_rule(collector, {body});
    } else {
        collector = SC_create_face_collector();
        SC_add_bodies_rule(collector, {body});
        SetProfileBody(static_cast<SC_collector*>(TAG_ask_pointer_of_tag(collector)));
        // A body of another part must not drive that part's update through
        // the marking feature's collector.
        if (PART_ask_part_of_object(collector) != PART_ask_part_of_object(K::Prototype(body))) {
            SC_set_option(collector, SC_OPTION_OTHER_PARTS_PASSIVE, true);
            SC_set_non_modeling_owner(collector, true);
            SC_modify_update_order(collector, false);
        }
    }
    const tag_t prototype = K::Prototype(body);
    // The used-by link is made only when the record and the body's prototype are in the same part.
    // The record may be null, in which case the body goes into the collector and no link is made.
    if (record && PART_ask_part_of_object(OM_ask_object_tag(record)) == PART_ask_part_of_object(prototype)) {
        if (tag_t ref = BREF_ask_bref_of_eidbody(prototype)) BREF_add_usedby_frec_to_bref(ref, record);
    }
}

tag_t MarkingLineDesignData::GetBodyFromCollector() {
    // A temporary body set on the record takes precedence over the collector. Otherwise the first
    // collected body that has a kernel body is taken, and NULL_TAG tells the caller there is
    // nothing to mark.
    if (tag_t cached = GetTempBodyInCollector()) return cached;
    const tag_t collector = ProfileBodyCollector();
    if (!collector) return NULL_TAG;
    for (tag_t body : SC_ask_bodies(collector))
        if (body && K::Of(body)) return body;
    return NULL_TAG;
}

// Turns stored face references back into kernel faces. References that are empty, or that no
// longer give a face with a kernel entity, are skipped, so the result can be shorter than the
// stored count and its indices can differ from the stored ones.
std::vector<tag_t> MarkingLineDesignData::KernelFaces(bool opposite) const {
    std::vector<tag_t> faces;
    const int n = opposite ? GetNumOppositeCuttingSideFaces() : GetNumCuttingSideFaces();
    for (int i = 0; i < n; ++i) {
        const FACE_REFERENCE* ref = opposite ? GetOppositeCuttingSideFace(i) : GetCuttingSideFace(i);
        if (!ref) continue;
        const tag_t face = FACEREF_ask_face(OM_ask_object_tag(reinterpret_cast<const OM::Object*>(ref)));
        if (tag_t k = face ? TOPOL_ask_kernel_entity(face) : NULL_TAG) faces.push_back(k);
    }
    return faces;
}

void MarkingLineDesignData::CreateMarkingLines(FEATURE_RECORD* record, double userDistanceTolerance,
                                               double systemDistanceTolerance, double angleTolerance) {
    // What this computation makes, so that a failure takes it away again
    // and leaves the record with what it stored before.
    std::vector<tag_t> curves, symbols, labels, plate, web;
    // Declared outside the try block, like the lists above, so that the handler can still reach
    // marks made before an exception.
    MarkSteps::AttachmentMarks marks;
    try {
        std::vector<tag_t> cutting = KernelFaces(false);
        const tag_t body = GetBodyFromCollector();
        // Any type other than AttachmentMark is computed as a match mark.
        if (GetMarkingLineType() != AttachmentMark) {
            std::set<tag_t> lines;
            for (int i = 0; i < GetNumReferenceLines(); ++i)
                if (tag_t l = GetReferenceLines(i)) lines.insert(l);
            MarkMonitor monitor(kMatchToken);
            // The kind chooses how TakeFaces finds the base and web faces: 2 for a canted profile,
            // 1 for the rest.
            const int kind = GetMatchMarkAttachType() == MatchMarkAttachCanted ? 2 : 1;
            const int check =
                MarkSteps::CheckReferenceLines(body, lines, kind, systemDistanceTolerance, angleTolerance);
            // Check narrows the lines in place and returns 2 when some cross the stiffener but
            // none passes the match-point test. Only then is a mark drawn on the plate; with 1 the
            // web mark below is the only one, and with 0 the set is empty and nothing is drawn.
            if (check == 2) {
                MarkSteps::MakePlateMatchMark(body, cutting, lines, kind, systemDistanceTolerance, plate);
                for (tag_t c : plate) StampMatchMark(c, body, nullptr);
                curves.insert(curves.end(), plate.begin(), plate.end());
            }
            if (!lines.empty()) {
                tag_t used = NULL_TAG;
                MarkSteps::MakeStiffenerMatchMark(body, lines, kind, systemDistanceTolerance, angleTolerance, web,
                                                  &used);
                if (!web.empty()) {
                    char* grid = nullptr;
                    std::string gridName;
                    if (used && SHIPZR_get_string_attribute(used, "MK_SOURCE", &grid)) gridName = grid ? grid : "";
                    SM_free(grid);
                    // A null pointer and an empty name differ here: without a used line no grid
                    // name is written, while a line that has no MK_SOURCE text gives an empty one.
                    // Stamping comes before linking, because linking may replace entries of the
                    // list by curves stored earlier.
                    for (tag_t c : web) StampMatchMark(c, body, used ? &gridName : nullptr);
                    // On a stiffener of another part the marks belong to
                    // that part: linked there, hidden here after the update.
                    MarkSteps::LinkMarksIntoStiffenerPart(body, MarkingCurves(), web);
                    curves.insert(curves.end(), web.begin(), web.end());
                }
            }
            monitor.Stop(OM_ask_object_tag(record));
        } else {
            std::vector<tag_t> opposite = KernelFaces(true);
            // The two lists are paired by position, so each opposite face should sit at the index
            // of the cutting face it faces. Lists of unequal length cannot be paired, and a single
            // pair needs no sorting.
            if (opposite.size() == cutting.size() && opposite.size() > 1) {
                for (size_t i = 0; i < opposite.size(); ++i) {
                    const tag_t facing = SHIP_UTILS_getOppositeFace(opposite[i]);
                    // The search starts at i so that pairs already settled stay put. With cutting
                    // faces {c1, c2} and opposite faces {o1, o2}, where o1 faces c2, the first
                    // round swaps to {c2, c1} and the second finds c1 in place.
                    for (size_t j = i; facing && j < cutting.size(); ++j)
                        if (cutting[j] == facing) {
                            std::swap(cutting[i], cutting[j]);
                            break;
                        }
                }
            }
            MarkMonitor monitor(kAttachmentToken);
            if (body) {
                MarkSteps::Tolerances tol{userDistanceTolerance, systemDistanceTolerance, angleTolerance};
                MarkSteps::MakeAttachmentMarks(cutting, opposite, body, GetProfileType(),
                                               GetCurrentMatchMarkAttachmentType(), tol, GetAbutmentStiffener(),
                                               marks);
                // Opposite faces are present when the object stands on the far side of the plate,
                // and this one flag sets the placement text of both kinds.
                const bool far = !opposite.empty();
                for (int kind : {MarkSteps::DesignKind, MarkSteps::ManufacturingKind}) {
                    for (tag_t c : marks.marks[kind]) StampAttachmentMark(c, body, kind, far, marks, MarkRole);
                    for (tag_t c : marks.symbols[kind]) StampAttachmentMark(c, body, kind, far, marks, SymbolRole);
                    for (tag_t c : marks.templates[kind]) StampAttachmentMark(c, body, kind, far, marks, TemplateRole);
                    curves.insert(curves.end(), marks.marks[kind].begin(), marks.marks[kind].end());
                    symbols.insert(symbols.end(), marks.symbols[kind].begin(), marks.symbols[kind].end());
                    labels.insert(labels.end(), marks.templates[kind].begin(), marks.templates[kind].end());
                }
            }
            monitor.Stop(OM_ask_object_tag(record));
        }
        // Storing comes last, after all marks are made and stamped. It also runs with empty lists,
        // for instance when no body was found.
        SetPMIMarksAndCurves(record, curves, symbols, labels);
    } catch (Error::Exception& e) {
        e.SetLocation(kComputeSource, __LINE__);
        ERROR_report(e);
        // A set, because the same curve can be in several lists: plate marks are in both `plate`
        // and `curves`. The step's own lists in `marks` are added too, since a failure may come
        // before they were copied.
        std::set<tag_t> made(curves.begin(), curves.end());
        for (const std::vector<tag_t>* list : {&symbols, &labels, &plate, &web}) made.insert(list->begin(), list->end());
        for (int kind : {MarkSteps::DesignKind, MarkSteps::ManufacturingKind})
            for (const std::vector<tag_t>* list : {&marks.marks[kind], &marks.symbols[kind], &marks.templates[kind]})
                made.insert(list->begin(), list->end());
        // Curves the record holds must survive. After linking, `web` can contain curves stored by
        // an earlier computation, so whatever is still stored is taken out before the rest is
        // logged for deletion. The exception is not passed on to the caller.
        for (tag_t t : MarkingCurves()) made.erase(t);
        for (tag_t t : CantedProfileMarks()) made.erase(t);
        for (tag_t t : made)
            if (t) UPDATE_log_object_to_delete(t);
    }
}

void MarkingLineDesignData::StampAttachmentMark(tag_t curve, tag_t body, int kind, bool far,
                                                const MarkSteps::AttachmentMarks& marks, int role) const {
    // Templates count as symbols for the type name, although further down they are drawn
    // differently.
    const bool symbol = role != MarkRole;
    static const OnceText lineName("PMAN_Ship_Manufacturing_Marking_Line_Name");
    static const OnceText symbolName("PMAN_Ship_Manufacturing_Marking_Line_Symbols_Name");
    static const OnceText subtype("PMAN_Ship_Manufacturing_Attachment_Marking_Line_Name");
    SetType(curve, symbol ? symbolName.value : lineName.value);
    if (marks.hasDirection[kind]) {
        double v[3];
        // No "-0.000000" in the text: components that are nothing are 0.
        for (int i = 0; i < 3; ++i) v[i] = std::fabs(marks.direction[kind][i]) < 1e-10 ? 0.0 : marks.direction[kind][i];
        SetText(curve, "MK_VECTOR", FormatC("%f,%f,%f", v[0], v[1], v[2]));
    }
    SetText(curve, "MK_SOURCE", SourceText(body));
    SetText(curve, "MK_SUBTYPE", subtype.value);
    SetText(curve, "MK_PLACEMENT", far ? "oppositeCuttingSide" : "cuttingSide");
    SetText(curve, "MK_ATTACH_TYPE", kind == MarkSteps::DesignKind ? "design" : "manufacturing");
    // The angle is kept in radians and written in degrees: 0.785398 becomes about 45. An angle of
    // zero, which is also the initial value, writes no attribute.
    if (GetProfileType() == ProfileCanted && std::fabs(marks.cantedAngle[kind]) > 1e-10)
        SetText(curve, "MK_CANTED_ANGLE", FormatC("%f", marks.cantedAngle[kind] * kDegreesPerRadian));
    // Marks and the lines of angle templates take the attachment's look,
    // indicators the symbols'; labels keep their note preferences.
    if (role == SymbolRole)
        MarkingLineUtils::SetMarkingLineSymbolAttributes(1, &curve);
    else if (CURVE_is_curve(curve))
        AttachmentDisplay().Apply(curve);
}

// The grid name is a pointer so that null can mean the mark was not placed from a reference line.
void MarkingLineDesignData::StampMatchMark(tag_t curve, tag_t body, const std::string* gridName) const {
    static const OnceText lineName("PMAN_Ship_Manufacturing_Marking_Line_Name");
    static const OnceText subtype("PMAN_Ship_Manufacturing_Match_Marking_Line_Name");
    SetType(curve, lineName.value);
    SetText(curve, "MK_SUBTYPE", subtype.value);
    // The source is written only when the stiffener's prototype belongs to a part other than the
    // work part.
    if (PART_ask_part_of_object(K::Prototype(body)) != CONTEXT_ask_work_part())
        SetText(curve, "MK_SOURCE", SourceText(body));
    if (gridName) SetText(curve, "MK_GRID_NAME", *gridName);
    MatchDisplay().Apply(curve);
}

}  // namespace Ship
}  // namespace Vemo

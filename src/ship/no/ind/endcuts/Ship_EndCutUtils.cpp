/*
 * Works on kernel faces and bodies for cutting a profile's end: tool solids are built and marked,
 * subtracted from or united with the profile, and faces of bodies are moved, turned, deleted or
 * replaced. Marks put on a tool's faces before a subtraction are looked for on the target's new
 * faces afterwards, so marking has to come first. New or lost faces are recognised by tag: a
 * function lists the faces before the kernel call and compares with what lives after it. The
 * closing functions split parameter texts into names and values and write changed values into the
 * sheets that own them.
 */
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/exp.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;
namespace K = Vemo::Ship::Kernel;

namespace {

// One absolute threshold for angles in radians and for lengths in kernel units; a size at or below
// it counts as zero.
constexpr double kUtilsZero = 1e-10;
constexpr double kBooleanTolerance = 1e-5;
constexpr int kRotateFailed = 3686158;

// The part's distance tolerance in kernel units.
double UtilsDistanceTolerance() { return MODL_ask_distance_tolerance() * Ship::Units::PartToKernel(); }

// Releases a transform and tracking results however the scope is left.
struct Temporaries {
    // Stays null until the transform has been made, so the destructor has nothing to delete when
    // an earlier step throws.
    tag_t transform = NULL_TAG;
    QG_TRACK_r_t tracking{};
    QG_RESULT_r_t results{};
    ~Temporaries() {
        QG_TRACK_r_f(&tracking);
        QG_RESULT_r_f(&results);
        if (transform && K::Alive(transform)) QG_ENTITY_delete(1, &transform);
    }
};

// A repaired result counts as done. Any other status is a failure that the kernel reported without
// raising, so callers must test it besides catching exceptions.
bool LocalSucceeded(int status) { return status == QG_local_status_ok || status == QG_local_status_repaired; }

// Liveness is asked right before each deletion, so a body listed twice, or gone with an earlier
// one, is not deleted again.
void DeleteLiveBodies(const std::vector<tag_t>& bodies) {
    for (tag_t b : bodies)
        if (K::Alive(b)) QG_ENTITY_delete(1, &b);
}

// The faces next to the moved ones, across their edges: the faces that must
// follow a move by growing or shrinking.
std::vector<tag_t> Neighbours(int count, const tag_t* faces) {
    // Must run before the move, because a consumed neighbour can no longer be found through edges
    // afterwards. For one end face of a plain box, each of the four edges gives the end and one
    // side; the end is skipped as moved and the four sides come out, each entered once.
    const std::vector<tag_t> moved(faces, faces + count);
    std::vector<tag_t> out;
    for (tag_t f : moved)
        for (tag_t e : K::List(QG_FACE_ask_edges, f))
            for (tag_t n : K::EdgeFaces(e))
                if (std::find(moved.begin(), moved.end(), n) == moved.end() &&
                    std::find(out.begin(), out.end(), n) == out.end())
                    out.push_back(n);
    return out;
}

// Whether a move kept the moved faces and every face next to them: a face
// moved past the far side of a neighbour (an end moved beyond the other end
// of its bar, an end turned until it meets the far end) consumes that
// neighbour, which the kernel may answer with a valid body of another shape.
bool KeptAll(int count, const tag_t* faces, const std::vector<tag_t>& neighbours) {
    // Tests tags only: a face that survived with another size or shape still counts as kept.
    for (int i = 0; i < count; ++i)
        if (!K::Alive(faces[i])) return false;
    for (tag_t n : neighbours)
        if (!K::Alive(n)) return false;
    return true;
}

std::string TrimBlanks(const std::string& s) {
    const char* blanks = " \t\r\n";
    std::size_t b = s.find_first_not_of(blanks);
    // Text of blanks alone ends here, which keeps the "not found" position out of the length
    // computed below.
    if (b == std::string::npos) return std::string();
    std::size_t e = s.find_last_not_of(blanks);
    // Both positions are inclusive, hence the 1: " a b " has b = 1 and e = 3, so three characters
    // are kept, the inner blank among them.
    return s.substr(b, e - b + 1);
}

}  // namespace

void SHIP_ENDCUT_UTILS_ask_body_faces(tag_t body, std::vector<tag_t>& faces) {
    if (!K::Alive(body)) return;
    std::vector<tag_t> own = K::BodyFaces(body);
    faces.insert(faces.end(), own.begin(), own.end());
}

void SHIP_ENDCUT_UTILS_mark_faces_for_deletion(tag_t body) {
    std::vector<tag_t> faces;
    SHIP_ENDCUT_UTILS_ask_body_faces(body, faces);
    for (tag_t f : faces) SHIP_ENDCUT_ATTR_set_delete_after_boolean(f);
}

void SHIP_ENDCUT_UTILS_label_body_faces(tag_t body, int toolLabel, tag_t sketchCurve) {
    std::vector<tag_t> faces;
    SHIP_ENDCUT_UTILS_ask_body_faces(body, faces);
    for (tag_t f : faces) SHIP_ENDCUT_ATTR_set_tool_label(f, toolLabel, sketchCurve);
}

tag_t SHIP_ENDCUT_UTILS_create_plane(const double point[3], const double normal[3], const double reference[3]) {
    QG_AXIS2_sf_t frame{};
    for (int i = 0; i < 3; ++i) frame.location[i] = point[i];
    QG_VECTOR_normalise(normal, frame.axis);
    // Needs the unit axis from the step before. Axis (0,0,1) with reference (1,0,5) gives a
    // reference direction along x.
    QG_VECTOR_perpendicular(frame.axis, reference, frame.ref_direction);
    tag_t plane = NULL_TAG;
    QG_PLANE_create(&frame, &plane);
    return plane;
}

double SHIP_ENDCUT_UTILS_ask_number_attribute(tag_t object, const char* title, bool* found) {
    // Cleared first, so that every early return below reports "not found" without further work.
    if (found) *found = false;
    if (!object) return 0;
    Attr::UserAttribute a;
    if (Attr::GetUserAttribute(object, title, Attr::TYPE_REAL, &a)) {
        if (found) *found = true;
        return a.value.GetReal();
    }
    if (!Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a)) return 0;
    // The formula is evaluated in the work part, not in the part that owns the object, so the
    // answer can change with the work part. Without a work part the string counts as not found.
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) return 0;
    double value = 0;
    EXP_ask_value_of_exp_str(OM_ask_object_tag(work), a.value.GetString().utf8_str(), &value);
    if (found) *found = true;
    return value;
}

bool SHIP_ENDCUT_UTILS_ask_clearance(tag_t sketchCurve, double* clearance) {
    bool found = false;
    double value = SHIP_ENDCUT_UTILS_ask_number_attribute(sketchCurve, "SP_CLEARANCE", &found);
    // Value and presence are separate answers: a clearance of 0 still returns true. The pointer
    // may be null when a caller asks for presence alone.
    if (clearance) *clearance = value * Ship::Units::PartToKernel();
    return found;
}

void SHIP_ENDCUT_UTILS_rotate_face(tag_t face, double angle, const double axisPoint[3],
                                   const double axisDirection[3]) {
    if (!face || std::fabs(angle) <= kUtilsZero) return;
    Temporaries t;
    double axis[3];
    QG_VECTOR_normalise(axisDirection, axis);
    QG_TRANSF_create_rotation(axisPoint, axis, angle, &t.transform);
    QG_local_o_t options{1, UtilsDistanceTolerance()};
    // The kernel refuses a rotation its neighbours cannot follow; that is the
    // same fault as a rotation it answers without success, or one that
    // consumes a neighbour.
    bool done = false;
    try {
        // Collected inside the try, so that an error in this query also ends as the rotation
        // failure.
        const std::vector<tag_t> neighbours = Neighbours(1, &face);
        QG_FACE_transform(1, &face, &t.transform, &options, &t.tracking, &t.results);
        done = LocalSucceeded(t.results.status) && KeptAll(1, &face, neighbours);
    } catch (Error::Exception& e) {
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) {
            e.SetLocation(__FILE__, __LINE__);
            throw;
        }
        // Drops the kernel's error; done is still false, so the general rotation error below takes
        // its place.
        e.Acknowledge();
    }
    if (!done)
        ERROR_raise(__FILE__, __LINE__, kRotateFailed, "Failed to rotate the face. Check adjacent faces or angle value.");
}

void SHIP_ENDCUT_UTILS_translate_faces(int count, const tag_t* faces, double distance, const double direction[3]) {
    if (count <= 0 || !faces || std::fabs(distance) <= kUtilsZero) return;
    double unit[3];
    QG_VECTOR_normalise(direction, unit);
    // The translation stands in the fourth column. Distance 5 along (0,0,2) gives the unit vector
    // (0,0,1) and the column (0,0,5), so the length of the direction does not matter; a negative
    // distance moves the faces backwards.
    const double m[4][4] = {{1, 0, 0, distance * unit[0]},
                            {0, 1, 0, distance * unit[1]},
                            {0, 0, 1, distance * unit[2]},
                            {0, 0, 0, 1}};
    Temporaries t;
    QG_TRANSF_create(m, &t.transform);
    // The kernel takes one transform per face; repeating the same tag moves them as a group.
    std::vector<tag_t> transforms(static_cast<std::size_t>(count), t.transform);
    QG_local_o_t options{1, UtilsDistanceTolerance()};
    // A move the kernel refuses, or one that consumes a neighbour, is no
    // move: the caller would go on with an end that is not where it asked.
    const std::vector<tag_t> neighbours = Neighbours(count, faces);
    try {
        QG_FACE_transform(count, faces, transforms.data(), &options, &t.tracking, &t.results);
    } catch (Error::Exception& e) {
        e.SetLocation(__FILE__, __LINE__);
        throw;
    }
    // Reached when the kernel raised nothing, so there is no code of its own to pass on and the
    // general local-operation code is used.
    if (!LocalSucceeded(t.results.status) || !KeptAll(count, faces, neighbours))
        ERROR_raise(__FILE__, __LINE__, QG_ERROR_local_op_failed, ERROR_decode(QG_ERROR_local_op_failed));
}

bool SHIP_ENDCUT_UTILS_is_section_face(tag_t hostFace) {
    Attr::UserAttribute a;
    // The presence of a string attribute decides; its value is not looked at.
    return hostFace && Attr::GetUserAttribute(hostFace, "MK_TYPE", Attr::TYPE_STRING, &a);
}

void SHIP_ENDCUT_UTILS_transform_body(tag_t body, tag_t transform) {
    if (!body || !transform) return;
    QG_BODY_transform(body, transform, UtilsDistanceTolerance());
}

tag_t SHIP_ENDCUT_UTILS_create_flange_tool(const double firstCorner[3], const double secondCorner[3],
                                           const double widthDirection[3], const double extrusionDirection[3],
                                           double width, double depth, int toolLabel, tag_t sketchCurve) {
    if (std::fabs(width) <= kUtilsZero || std::fabs(depth) <= kUtilsZero) return NULL_TAG;
    double quad[4][3], centre[3];
    for (int i = 0; i < 3; ++i) {
        // The width direction is not normalised here, so a vector that is not of unit length
        // scales the width. A negative width lays the block on the other side.
        const double across = width * widthDirection[i];
        quad[0][i] = firstCorner[i];
        quad[1][i] = firstCorner[i] + across;
        quad[2][i] = secondCorner[i] + across;
        quad[3][i] = secondCorner[i];
        // Corners 0 and 2 lie opposite each other, so their midpoint is the centre. First corner
        // (0,0,0), second (0,10,0) and width 4 along x give the corners (0,0,0), (4,0,0),
        // (4,10,0), (0,10,0) and the centre (2,5,0).
        centre[i] = 0.5 * (quad[0][i] + quad[2][i]);
    }
    tag_t sheet = NULL_TAG, solid = NULL_TAG;
    try {
        QG_BODY_create_sheet_planar(4, quad, &sheet);
        // The block starts on the quad itself and ends at ten times the depth: a depth of 3 gives
        // a length of 30.
        QG_BODY_extrude_o_t options{1, QG_extrude_bound_distance, 0.0, QG_extrude_bound_distance, 10 * depth};
        QG_RESULT_r_t results{};
        QG_BODY_extrude(sheet, extrusionDirection, &options, &solid, nullptr, &results);
        QG_RESULT_r_f(&results);
        SHIP_ENDCUT_UTILS_label_body_faces(solid, toolLabel, sketchCurve);
        if (SHIP_ENDCUT_UTILS_ask_clearance(sketchCurve, nullptr)) {
            std::vector<tag_t> faces = K::BodyFaces(solid);
            int result = 0;
            QG_range_array_1_t range{};
            // The centre lies in the starting quad, so the face of the block lying there is at
            // distance zero and gets the mark. The index returned refers to the list passed in,
            // which must stay unchanged until it is used.
            QG_TOPOL_range_array_vector(static_cast<int>(faces.size()), faces.data(), centre, nullptr, &result,
                                        &range);
            if (result == QG_range_result_found) SHIP_ENDCUT_ATTR_set_clearance_face(faces[range.index]);
        }
    } catch (Error::Exception& e) {
        e.SetLocation(__FILE__, __LINE__);
        DeleteLiveBodies({sheet, solid});
        throw;
    }
    // The sheet was just the profile of the extrusion; the solid passes to the caller, who must
    // use it up or delete it.
    DeleteLiveBodies({sheet});
    return solid;
}

void SHIP_ENDCUT_UTILS_delete_face(tag_t face, bool heal) {
    // A face replaced for the end cut gets a face of its own in its place;
    // a face a tool left goes and its neighbours close over it.
    QG_FACE_delete_o_t options{1, heal ? QG_FACE_heal_cap : QG_FACE_heal_grow};
    // Set before the kernel is called, so that a refused deletion can be rolled back to the
    // untouched body.
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "Ship_EndCut_delete_face");
    Temporaries t;
    try {
        QG_FACE_delete(1, &face, &options, &t.tracking, &t.results);
    } catch (Error::Exception& e) {
        e.SetLocation(__FILE__, __LINE__);
        // Undoing comes before deleting the mark, which it needs, and before the decision to
        // rethrow, so the body is restored on both ways out.
        UNDO_ZAN_undo_to_mark(mark, "Ship_EndCut_delete_face");
        UNDO_ZAN_delete_mark(mark, "Ship_EndCut_delete_face");
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        e.Acknowledge();
        // A dropped refusal is not reported to the caller, who has to find out from the faces, as
        // the replacement and the boolean below do.
        return;
    }
    UNDO_ZAN_delete_mark(mark, "Ship_EndCut_delete_face");
}

tag_t SHIP_ENDCUT_UTILS_replace_face(tag_t face, const FEATURE_RECORD* record) {
    // Label and curve are read now because they cannot be asked of the old face once it is
    // deleted.
    const tag_t curve = SHIP_ENDCUT_ATTR_ask_sketch_curve(face);
    const int label = SHIP_ENDCUT_ATTR_ask_tool_label(face);
    tag_t body = NULL_TAG;
    QG_FACE_ask_body(face, &body);
    const std::vector<tag_t> before = K::BodyFaces(body);
    SHIP_ENDCUT_UTILS_delete_face(face, true);
    if (!K::Alive(body)) return NULL_TAG;
    for (tag_t f : K::BodyFaces(body)) {
        // A tag that was not there before marks the new face. After a refused deletion there is no
        // such tag, and the function ends with null.
        if (std::find(before.begin(), before.end(), f) != before.end()) continue;
        SHIP_ENDCUT_ATTR_set_tool_label(f, label, curve);
        FREF_set_face_label_of_face(f, record, 1);
        return f;
    }
    return NULL_TAG;
}

void SHIP_ENDCUT_UTILS_boolean_tools(tag_t target, const std::vector<tag_t>& tools,
                                     SHIP_ENDCUT_UTILS_boolean_kind kind, std::vector<tag_t>& faces) {
    std::vector<tag_t> live;
    for (tag_t t : tools)
        if (K::Alive(t)) live.push_back(t);
    if (live.empty() || !K::Alive(target)) return;

    // Snapshot for telling new faces from old: a face that keeps its tag counts as old, even when
    // the boolean has trimmed it.
    const std::vector<tag_t> before = K::BodyFaces(target);
    const bool subtract = kind == SHIP_ENDCUT_UTILS_subtract;
    QG_BODY_boolean_o_t options{1, subtract ? QG_boolean_subtract : QG_boolean_unite, kBooleanTolerance};
    int n = 0;
    tag_t* out = nullptr;
    QG_RESULT_r_t results{};
    try {
        QG_BODY_boolean(target, static_cast<int>(live.size()), live.data(), &options, &n, &out, nullptr, &results);
    } catch (Error::Exception& e) {
        // The kernel leaves the tools when it refuses; they were ours to use up.
        QG_RESULT_r_f(&results);
        e.SetLocation(__FILE__, __LINE__);
        DeleteLiveBodies(live);
        throw;
    }
    std::vector<tag_t> bodies = K::Take(n, out);
    // Copied out because the results are freed next, while the status is not judged until the
    // empty-target check is over.
    const int status = results.status;
    QG_RESULT_r_f(&results);

    // Tested ahead of the status, so a profile that was cut away completely raises its own error
    // whatever status came with it.
    if (subtract && !K::Alive(target))
        ERROR_raise(__FILE__, __LINE__, MODL_ERR_SUBTRACT_EMPTY, ERROR_decode(MODL_ERR_SUBTRACT_EMPTY));
    if (status != QG_boolean_result_success && status != QG_boolean_result_repaired) return;

    std::vector<tag_t> doomed;
    for (tag_t f : K::BodyFaces(target)) {
        if (std::find(before.begin(), before.end(), f) != before.end()) continue;
        // The flag matters in a subtraction alone; in a union a flagged new face is handed back
        // like the others.
        if (subtract && SHIP_ENDCUT_ATTR_is_delete_after_boolean(f)) doomed.push_back(f);
        else faces.push_back(f);
    }
    // Deleted after the sorting loop, because each deletion changes the faces of the body being
    // sorted.
    for (tag_t f : doomed) SHIP_ENDCUT_UTILS_delete_face(f, false);
    // A refused deletion leaves its face alive; it is reported to the caller because it is still
    // part of the profile.
    for (tag_t f : doomed)
        if (K::Alive(f)) faces.push_back(f);

    // The target's tag is the body that lives on; other bodies in the result, such as a piece cut
    // off the profile, are removed.
    for (tag_t b : bodies)
        if (b != target && K::Alive(b)) QG_ENTITY_delete(1, &b);
}

void SHIP_ENDCUT_UTILS_parse_parameter_string(const char* text, std::vector<UString>& names,
                                              std::vector<UString>& values) {
    // Null counts as empty text, which still yields one item: an empty name with the value " ".
    const std::string s = text ? text : "";
    std::size_t start = 0;
    while (true) {
        std::size_t comma = s.find(',', start);
        std::string item = TrimBlanks(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // The first equals sign splits the item, so "A = B=C" gives the name "A" and the value
        // "B=C".
        std::size_t eq = item.find('=');
        if (eq == std::string::npos) {
            names.emplace_back(item.c_str());
            values.emplace_back(" ");
        } else {
            names.emplace_back(TrimBlanks(item.substr(0, eq)).c_str());
            values.emplace_back(TrimBlanks(item.substr(eq + 1)).c_str());
        }
        // Tested after the item is stored, so the text behind the last comma is kept: "W = 10, H"
        // gives W with "10" and H with " ", and "W = 10," ends with an empty name. Names and
        // values grow in step, so their indexes match.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

void SHIP_ENDCUT_UTILS_update_spreadsheet_parameters(Tooling::KRUSpreadsheetData* data,
                                                     const std::vector<UString>& names,
                                                     const std::vector<UString>& values,
                                                     const std::vector<bool>& changed) {
    if (!data) return;
    std::map<std::string, Tooling::KRUSpreadsheetData*> keys, others;
    auto enter = [&](Tooling::KRUSpreadsheetData* sheet) {
        for (int i = 0; i < sheet->GetNumParameters(); ++i) {
            // Assigning through the map overwrites, so the sheet entered last owns a name that
            // occurs in several. Key and ordinary parameters are kept apart, so a name can have an
            // owner in each map.
            const Tooling::KRUParameterValue* p = sheet->GetParameter(i);
            (p->IsKeyPara() ? keys : others)[p->GetName().str()] = sheet;
        }
    };
    enter(data);
    // Goes one level down: sheets held by these sheets are not entered.
    for (int s = 0; s < data->GetNumSheets(); ++s) enter(data->GetSheet(s));
    if (keys.empty() && others.empty()) return;

    // The shortest list sets the limit: with three names, three values and two flags, the third
    // name is left alone.
    const std::size_t n = std::min({names.size(), values.size(), changed.size()});
    for (const auto* map : {&keys, &others}) {
        for (std::size_t i = 0; i < n; ++i) {
            if (!changed[i]) continue;
            auto found = map->find(names[i].str());
            if (found != map->end()) found->second->UpdateParameter(names[i], values[i], true);
        }
    }
}

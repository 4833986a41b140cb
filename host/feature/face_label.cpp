// Face labels kept as kernel attributes (vemo/face_label.h), and the pieces
// of split faces told apart at the end of a build.
#include "vemo/face_label.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "feature_internal.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// Ties kernel faces and edges to feature records through integer attributes on the kernel entity.
// A face label is a stamp, a number and a piece: the stamp is the record's time stamp, and a stamp
// of 0 means no label. Writing a label creates the attribute definition when it is missing, while
// reading takes a missing definition to mean that nothing is labelled. When a build splits a
// labelled face its pieces bear equal labels, and SettleFaceLabelPieces then gives them different
// piece numbers. From a label, recordOfStamp leads back to the record.
const char* const kLabelDef = "VEMO_FACE_LABEL";
// These are positions in the attribute's integers, in the order labelDef declares them. Changing
// them would misread labels already written.
enum { FIELD_STAMP = 0, FIELD_NUMBER = 1, FIELD_PIECE = 2 };

// The definition is looked up by name on every use: undo can take it away
// with the mark that made it.
tag_t findDef() {
    tag_t def = NULL_TAG;
    QG_ATTDEF_find(kLabelDef, &def);
    return def;
}

tag_t labelDef() {
    if (tag_t def = findDef()) return def;
    static const int owners[] = {QG_CLASS_face};
    static const int fields[] = {QG_ATTRIB_field_integer, QG_ATTRIB_field_integer, QG_ATTRIB_field_integer};
    static const char* const names[] = {"stamp", "number", "piece"};
    QG_ATTDEF_sf_t sf = {kLabelDef, QG_ATTDEF_class_01, 1, owners, 3, fields, names};
    tag_t def = NULL_TAG;
    QG_ATTDEF_create(&sf, &def);
    return def;
}

// Gives 0 for a null or dead tag. The kernel is asked whether the entity lives before it is asked
// for its class, so a stale tag gets an ordinary answer and the class is not asked of a dead
// entity.
int entityClassOf(tag_t entity) {
    logical live = 0;
    if (entity) QG_ENTITY_is(entity, &live);
    if (!live) return 0;
    int cls = 0;
    QG_ENTITY_ask_class(entity, &cls);
    return cls;
}

void expectFace(tag_t face) {
    if (entityClassOf(face) != QG_CLASS_face)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Tag %u is no kernel face", face);
}

FREF_face_label_t labelOfAttrib(tag_t attrib) {
    int v[3] = {0, 0, 0};
    QG_ATTRIB_ask_int_fields(attrib, 3, v);
    FREF_face_label_t l;
    l.stamp = v[FIELD_STAMP];
    l.number = v[FIELD_NUMBER];
    l.piece = v[FIELD_PIECE];
    return l;
}

void writeLabel(tag_t attrib, const FREF_face_label_t& label) {
    int v[3];
    v[FIELD_STAMP] = label.stamp;
    v[FIELD_NUMBER] = label.number;
    v[FIELD_PIECE] = label.piece;
    QG_ATTRIB_set_int_fields(attrib, 3, v);
}

// The labelled faces of a kernel body with their labels, in the body's order.
std::vector<std::pair<tag_t, FREF_face_label_t>> labelledFaces(tag_t kernelBody) {
    std::vector<std::pair<tag_t, FREF_face_label_t>> out;
    tag_t def = findDef();
    if (!def) return out;
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(kernelBody, &n, &faces);
    for (int i = 0; i < n; ++i) {
        tag_t attrib = NULL_TAG;
        QG_ENTITY_ask_first_attrib(faces[i], def, &attrib);
        if (attrib) out.push_back({faces[i], labelOfAttrib(attrib)});
    }
    SM_free(faces);
    return out;
}

// The record of a time stamp in a part, through an index of each part's
// stamps kept for the session and checked on every use (records come and go
// with undo, reorders keep their stamps).
FEATURE_RECORD* recordOfStamp(PART_part* part, int stamp) {
    static auto* index = new std::unordered_map<tag_t, std::unordered_map<int, tag_t>>;
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    std::unordered_map<int, tag_t>& stamps = (*index)[OM_ask_object_tag(cm)];
    // A cached tag may be dead, belong to another part or have another stamp since it was indexed,
    // so all three are tested before it is used.
    auto valid = [&](tag_t t) {
        FEATURE_RECORD* r = Feature::RecordOf(t);
        return r && r->GetPart() == cm && FREC_ask_time_stamp(r) == stamp ? r : nullptr;
    };
    auto it = stamps.find(stamp);
    if (it != stamps.end())
        if (FEATURE_RECORD* r = valid(it->second)) return r;
    // A miss or a stale entry rebuilds the part's whole index. A stamp that names no record
    // therefore costs a full walk of the records on each call.
    stamps.clear();
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm)) stamps[FREC_ask_time_stamp(r)] = OM_ask_object_tag(r);
    it = stamps.find(stamp);
    return it == stamps.end() ? nullptr : valid(it->second);
}

// The part in which a kernel face's label stamps name records.
PART_part* partOfFace(tag_t face) {
    tag_t kernelBody = NULL_TAG;
    QG_FACE_ask_body(face, &kernelBody);
    // During a build the kernel body may not have a body object yet; the record being updated then
    // tells the part.
    if (tag_t body = TOPOL_ask_object_of_kernel(kernelBody)) return PART_ask_part_of_object(body);
    FEATURE_RECORD* building = UPDATE_ask_frec_being_updated();
    return building ? CM_ask_part(building->GetPart()) : nullptr;
}

}  // namespace

namespace Vemo {
namespace Feature {

// Sorting brings equal labels side by side, and the first face of such a run keeps its piece. Say
// faces 40, 51 and 52 of one stamp and number have piece 0 and face 60 has piece 1: the greatest
// piece is 1, so 51 becomes 2 and 52 becomes 3, while 40 stays 0 and 60 stays 1.
void SettleFaceLabelPieces(tag_t kernelBody) {
    if (!KernelLive(kernelBody)) return;
    // The faces by label, and within a label by tag. Most builds split no
    // labelled face: every label then stands once and nothing is written.
    struct LabelledFace {
        FREF_face_label_t label;
        tag_t face;
        bool operator<(const LabelledFace& o) const {
            return std::tie(label.stamp, label.number, label.piece, face) <
                   std::tie(o.label.stamp, o.label.number, o.label.piece, o.face);
        }
    };
    std::vector<LabelledFace> faces;
    for (auto& [face, l] : labelledFaces(kernelBody)) faces.push_back({l, face});
    std::sort(faces.begin(), faces.end());
    auto sameLabel = [](const LabelledFace& a, const LabelledFace& b) { return a.label == b.label; };
    if (std::adjacent_find(faces.begin(), faces.end(), sameLabel) == faces.end()) return;
    tag_t def = findDef();
    // A record's number at a time: its pieces numbered past the greatest it
    // has, label by label in order.
    for (std::size_t first = 0; first < faces.size();) {
        std::size_t end = first;
        while (end < faces.size() && faces[end].label.stamp == faces[first].label.stamp &&
               faces[end].label.number == faces[first].label.number)
            ++end;
        // The sort puts the greatest piece of the group last, so numbers counted up from it clash
        // with no piece in use.
        int last = faces[end - 1].label.piece;
        // Kernel tags grow with time: the oldest face of a label is the piece
        // that kept the split face's tag, the others follow in the order they
        // were made.
        for (std::size_t i = first + 1; i < end; ++i) {
            // The labels compared are the copies read before the loop, so rewriting one face does
            // not disturb the comparison with the next.
            if (!sameLabel(faces[i], faces[i - 1])) continue;
            tag_t attrib = NULL_TAG;
            QG_ENTITY_ask_first_attrib(faces[i].face, def, &attrib);
            writeLabel(attrib, {faces[i].label.stamp, faces[i].label.number, ++last});
        }
        first = end;
    }
}

}  // namespace Feature
}  // namespace Vemo

void FREF_set_face_label_of_face(tag_t face, const FEATURE_RECORD* record, int number) {
    if (!record) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "The feature record is null");
    int stamp = FREC_ask_time_stamp(Feature::CheckedRecord(record));
    // A stamp of 0 would reach FREF_set_face_label as a request to remove the label, so a record
    // without a place in the history is refused here.
    if (stamp <= 0)
        ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_NOT_IN_HISTORY,
                    "A face label needs a record in its part's history");
    if (number < 0) ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Face label %d is negative", number);
    // A fresh label starts at piece 0; faces of one body given the same record and number are told
    // apart later by SettleFaceLabelPieces.
    FREF_set_face_label(face, {stamp, number, 0});
}

void FREF_set_face_label(tag_t face, const FREF_face_label_t& label) {
    expectFace(face);
    if (label.stamp < 0 || label.number < 0 || label.piece < 0)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Face label {%d, %d, %d} has a negative part",
                     label.stamp, label.number, label.piece);
    if (label.stamp == 0) {
        // Removal looks for the definition and does not create one: with none there is nothing to
        // remove.
        if (tag_t def = findDef()) QG_ENTITY_delete_attribs(face, def, nullptr);
        return;
    }
    tag_t def = labelDef();
    tag_t attrib = NULL_TAG;
    QG_ENTITY_ask_first_attrib(face, def, &attrib);
    if (!attrib) QG_ATTRIB_create_empty(face, def, &attrib);
    writeLabel(attrib, label);
}

bool FREF_face_has_label(tag_t face) { return FREF_ask_face_label(face).stamp != 0; }

FREF_face_label_t FREF_ask_face_label(tag_t face) {
    tag_t def = findDef();
    if (!def || entityClassOf(face) != QG_CLASS_face) return {};
    tag_t attrib = NULL_TAG;
    QG_ENTITY_ask_first_attrib(face, def, &attrib);
    return attrib ? labelOfAttrib(attrib) : FREF_face_label_t();
}

// Returns the label's number, or -1 for an unlabelled face, as 0 is a valid number. A number of 0
// or more does not promise a record: it stays null when the part is unknown or the record is gone.
int FREF_ask_face_label_of_face(tag_t face, FEATURE_RECORD** record, int* piece) {
    if (record) *record = nullptr;
    if (piece) *piece = 0;
    FREF_face_label_t l = FREF_ask_face_label(face);
    if (!l.stamp) return -1;
    if (piece) *piece = l.piece;
    if (record)
        if (PART_part* part = partOfFace(face)) *record = recordOfStamp(part, l.stamp);
    return l.number;
}

std::vector<tag_t> FREF_ask_faces_of_label(tag_t kernelBody, const FREF_face_label_t& label) {
    if (entityClassOf(kernelBody) != QG_CLASS_body)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Tag %u is no kernel body", kernelBody);
    std::vector<tag_t> out;
    // The zero label stands for no label and finds nothing, rather than the unlabelled faces.
    if (!label.stamp) return out;
    for (auto& [face, l] : labelledFaces(kernelBody))
        if (l == label) out.push_back(face);
    return out;
}

std::vector<tag_t> FREF_ask_faces_of_record_label(tag_t kernelBody, const FEATURE_RECORD* record, int number,
                                                  int piece) {
    if (!record) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "The feature record is null");
    int stamp = FREC_ask_time_stamp(Feature::CheckedRecord(record));
    if (stamp <= 0) {
        // The body is checked here too, so a wrong tag raises the same error whether or not the
        // record has a stamp.
        if (entityClassOf(kernelBody) != QG_CLASS_body)
            ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Tag %u is no kernel body", kernelBody);
        return {};
    }
    return FREF_ask_faces_of_label(kernelBody, {stamp, number, piece});
}

// Takes the label attributes off the faces and leaves the definition in place for other bodies.
void strip_zan_body(tag_t kernelBody) {
    tag_t def = findDef();
    if (!def || entityClassOf(kernelBody) != QG_CLASS_body) return;
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(kernelBody, &n, &faces);
    for (int i = 0; i < n; ++i) QG_ENTITY_delete_attribs(faces[i], def, nullptr);
    SM_free(faces);
}

namespace {

const char* const kEdgeLabelDef = "VEMO_EDGE_LABEL";

// Readers pass false and get the null tag when there is no definition; creating one is left to the
// writer.
tag_t edgeLabelDef(bool create) {
    tag_t def = NULL_TAG;
    QG_ATTDEF_find(kEdgeLabelDef, &def);
    if (def || !create) return def;
    static const int owners[] = {QG_CLASS_edge};
    static const int fields[] = {QG_ATTRIB_field_integer, QG_ATTRIB_field_integer};
    static const char* const names[] = {"stamp", "number"};
    QG_ATTDEF_sf_t sf = {kEdgeLabelDef, QG_ATTDEF_class_01, 1, owners, 2, fields, names};
    QG_ATTDEF_create(&sf, &def);
    return def;
}

}  // namespace

void FREF_set_edge_label_of_edge(tag_t edge, const FEATURE_RECORD* record, int number) {
    if (!record) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "The feature record is null");
    if (entityClassOf(edge) != QG_CLASS_edge)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Tag %u is no kernel edge", edge);
    const int stamp = FREC_ask_time_stamp(Feature::CheckedRecord(record));
    if (stamp <= 0)
        ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_NOT_IN_HISTORY,
                    "An edge label needs a record in its part's history");
    const tag_t def = edgeLabelDef(true);
    tag_t attrib = NULL_TAG;
    QG_ENTITY_ask_first_attrib(edge, def, &attrib);
    if (!attrib) QG_ATTRIB_create_empty(edge, def, &attrib);
    const int v[2] = {stamp, number};
    QG_ATTRIB_set_int_fields(attrib, 2, v);
}

// Edges have no piece, so the piece of the returned label is 0. A stamp of 0 again means no label,
// which is also the answer for a tag that is no edge.
FREF_face_label_t FREF_ask_edge_label(tag_t edge) {
    const tag_t def = edgeLabelDef(false);
    if (!def || entityClassOf(edge) != QG_CLASS_edge) return {};
    tag_t attrib = NULL_TAG;
    QG_ENTITY_ask_first_attrib(edge, def, &attrib);
    if (!attrib) return {};
    int v[2] = {0, 0};
    QG_ATTRIB_ask_int_fields(attrib, 2, v);
    return FREF_face_label_t{v[0], v[1], 0};
}


// Faces, edges and bodies of features named the way a journal can find
// them again in another session: a face by the face label its feature gave
// it, an edge by the two labelled faces it runs between, a body by the
// feature that builds it. Tags name them only in the session that handed
// them out.
#include <set>

#include "jam_internal.h"
#include "vemo/body_topology.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"

namespace Vemo {
namespace JAM {
namespace Internal {

namespace {

int kernelClassOfObject(tag_t object) {
    const tag_t k = object ? TOPOL_ask_kernel_entity(object) : NULL_TAG;
    int cls = 0;
    logical alive = 0;
    if (k && QG_ENTITY_is(k, &alive) == 0 && alive) QG_ENTITY_ask_class(k, &cls);
    return cls;
}

// The kernel bodies a face the record labelled can lie on: the body it
// builds and the bodies it uses (a feature that changes the body of an
// earlier one labels the faces it makes on that body).
std::vector<tag_t> kernelBodiesOf(const FEATURE_RECORD* record) {
    std::set<tag_t> bodies;
    if (tag_t b = FREC_ask_body(record)) bodies.insert(b);
    for (tag_t b : FREC_ask_body_eids(record)) bodies.insert(b);
    std::vector<tag_t> kernel;
    for (tag_t b : bodies)
        if (tag_t k = SOLID_ask_kernel_body(b)) kernel.push_back(k);
    return kernel;
}

// The host faces carrying the record's label.
std::vector<tag_t> facesOfLabel(FEATURE_RECORD* record, int number, int piece) {
    std::vector<tag_t> found;
    for (tag_t k : kernelBodiesOf(record))
        for (tag_t f : FREF_ask_faces_of_record_label(k, record, number, piece))
            if (tag_t face = TOPOL_ask_object_of_kernel(f)) found.push_back(face);
    return found;
}

std::vector<tag_t> commonEdges(tag_t faceA, tag_t faceB) {
    std::vector<tag_t> out;
    const std::vector<tag_t> ofB = FACE_ask_edges(faceB);
    for (tag_t e : FACE_ask_edges(faceA))
        for (tag_t f : ofB)
            if (e == f) out.push_back(e);
    return out;
}

}  // namespace

bool IsHostFace(tag_t object) { return kernelClassOfObject(object) == QG_CLASS_face; }
bool IsHostEdge(tag_t object) { return kernelClassOfObject(object) == QG_CLASS_edge; }

tag_t FindLabelledFace(FEATURE_RECORD* record, int number, int piece, const std::string& name) {
    if (!record) Raise(JAM_ERR_WRONG_CLASS, "%s: the object it names the face of is no feature", name.c_str());
    const std::vector<tag_t> found = facesOfLabel(record, number, piece);
    if (found.empty()) Raise(JAM_ERR_UNKNOWN_OBJECT, "%s: the feature has no face of that label", name.c_str());
    if (found.size() > 1)
        Raise(JAM_ERR_UNKNOWN_OBJECT, "%s: %zu faces carry that label; the name must find one", name.c_str(),
              found.size());
    return found.front();
}

tag_t FindEdgeBetween(tag_t faceA, tag_t faceB, const std::string& name) {
    if (!IsHostFace(faceA) || !IsHostFace(faceB))
        Raise(JAM_ERR_WRONG_CLASS, "%s: an edge is named by two faces", name.c_str());
    const std::vector<tag_t> edges = commonEdges(faceA, faceB);
    if (edges.size() != 1)
        Raise(JAM_ERR_UNKNOWN_OBJECT, "%s: the faces share %zu edges; the name must find one", name.c_str(),
              edges.size());
    return edges.front();
}

bool LabelNamingFace(tag_t face, FEATURE_RECORD** record, int* number, int* piece) {
    if (!IsHostFace(face)) return false;
    FEATURE_RECORD* owner = nullptr;
    int p = 0;
    const int n = FREF_ask_face_label_of_face(TOPOL_ask_kernel_entity(face), &owner, &p);
    if (n < 0 || !owner) return false;
    // The label names the face only when it finds this face and no other
    // (pieces of a split face share theirs until their build ends; the face
    // of an occurrence is found as its prototype's).
    const std::vector<tag_t> found = facesOfLabel(owner, n, p);
    if (found.size() != 1 || found.front() != face) return false;
    *record = owner;
    *number = n;
    *piece = p;
    return true;
}

bool FacesNamingEdge(tag_t edge, tag_t* faceA, tag_t* faceB) {
    if (!IsHostEdge(edge)) return false;
    const std::vector<tag_t> faces = EDGE_ask_faces(edge);
    if (faces.size() != 2) return false;
    const std::vector<tag_t> shared = commonEdges(faces[0], faces[1]);
    if (shared.size() != 1 || shared.front() != edge) return false;
    *faceA = faces[0];
    *faceB = faces[1];
    return true;
}

tag_t FindBodyOfFeature(FEATURE_RECORD* record, const std::string& name) {
    if (!record) Raise(JAM_ERR_WRONG_CLASS, "%s: the object it names the body of is no feature", name.c_str());
    const tag_t body = FREC_ask_body(record);
    if (!body || !TOPOL_ask_kernel_entity(body))
        Raise(JAM_ERR_UNKNOWN_OBJECT, "%s: the feature builds no body", name.c_str());
    return body;
}

bool FeatureNamingBody(tag_t body, FEATURE_RECORD** record) {
    FEATURE_RECORD* owner = body ? FREC_ask_frec_of_object(body) : nullptr;
    if (!owner || FREC_ask_body(owner) != body) return false;
    *record = owner;
    return true;
}

}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo

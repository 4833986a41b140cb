// Small kernel and host queries shared by the stiffener maker's sources.
#include "ship/no/ind/profiles/Ship_StiffenerMaker_internal.h"

#include "vemo/body_topology.h"
#include "vemo/face_label.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling.h"

namespace Vemo {
namespace Ship {
namespace StiffenerMakerDetail {

void FinMidTangent(tag_t fin, double tangent[3]) {
    tag_t edge = NULL_TAG, curve = NULL_TAG;
    QG_FIN_ask_edge(fin, &edge);
    QG_EDGE_ask_curve(edge, &curve);
    QG_INTERVAL_t interval{};
    QG_CURVE_ask_interval(curve, &interval);
    double p[3];
    QG_CURVE_eval_with_tangent(curve, 0.5 * (interval.value[0] + interval.value[1]), 0, p, tangent);
    // A fin runs with its edge or against it, and the edge with its curve or
    // against it: both turn the curve's tangent.
    logical positive = 1, sense = 1;
    QG_FIN_is_positive(fin, &positive);
    QG_EDGE_ask_geometry(edge, 0, nullptr, nullptr, nullptr, nullptr, &sense);
    // True when exactly one of the two runs backwards. A fin against its edge on an edge against
    // its curve follows the curve again, so the two reversals cancel and the tangent stays.
    if (!positive != !sense)
        for (int i = 0; i < 3; ++i) tangent[i] = -tangent[i];
}

std::vector<tag_t> VertexEdges(tag_t vertex) {
    int n = 0;
    tag_t* edges = nullptr;
    logical* orientations = nullptr;
    QG_VERTEX_ask_oriented_edges(vertex, &n, &edges, &orientations);
    // Only the edges are wanted, but the query also fills the orientations, which must be freed
    // here.
    SM_free(orientations);
    return Take(n, edges);
}

bool IsDatumPlane(tag_t object) {
    double point[3];
    // The point is discarded; whether the query succeeds is the test. A null object answers false
    // without the call.
    return object && DPLANE_ask_point(object, point);
}

tag_t FaceOfReferenceOn(tag_t reference, tag_t sheet) {
    tag_t face = TOPOL_ask_kernel_entity(FACEREF_ask_face(reference));
    if (!Alive(face)) return NULL_TAG;
    // The sheet's faces are other entities than the referenced face, so the match goes by label. A
    // zero stamp counts as no label and gives null.
    FREF_face_label_t label = FREF_ask_face_label(face);
    if (label.stamp == 0) return NULL_TAG;
    std::vector<tag_t> faces = FREF_ask_faces_of_label(sheet, label);
    // Several faces may carry the same label; the first one stands for them.
    return faces.empty() ? NULL_TAG : faces.front();
}

void DeleteAttributesOf(tag_t entity, const char* definition) {
    if (!Alive(entity)) return;
    tag_t def = NULL_TAG;
    QG_ATTDEF_find(definition, &def);
    int n = 0;
    if (def) QG_ENTITY_delete_attribs(entity, def, &n);
}

SC_loop OneLoop(tag_t section, int line) {
    // An empty section fails here just like one with two or more loops.
    std::vector<SC_loop> loops = SC_loop::AskLoops(section);
    if (loops.size() != 1) Raise(line, kInvalidPath);
    return loops.front();
}

bool ToBeMapped(const Error::Exception& e) {
    // Handlers use this to choose between rethrowing an error as it is and replacing it with one
    // of the maker's own codes.
    return KI_is_lithon_error(e.askCode()) && !ERROR_should_be_reraised(e.askCode(), e.askKind());
}

}  // namespace StiffenerMakerDetail
}  // namespace Ship
}  // namespace Vemo

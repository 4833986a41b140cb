// The stiffener maker's sweep: the section copies of the stations swept along
// the path wire into one body, the construction data carried onto the new
// faces and edges through the sweep's tracking records, and an open swept
// sheet closed by two end caps.
#include <vector>

#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker_internal.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace SM = StiffenerMakerDetail;

namespace {

// The tracking and result records of one kernel call, freed on every path.
struct SweepRecords {
    QG_TRACK_r_t tracking{};
    QG_RESULT_r_t results{};
    ~SweepRecords() {
        QG_TRACK_r_f(&tracking);
        QG_RESULT_r_f(&results);
    }
};

// Statuses of a sweep whose body is taken as it is: plain success and
// success after healing.
bool AcceptedStatus(int status) { return status == QG_sweep_ok || status == QG_sweep_ok_repaired; }

using SM::Debugging;

int BodyType(tag_t body) {
    int type = 0;
    QG_BODY_ask_type(body, &type);
    return type;
}

}  // namespace

tag_t StiffenerMaker::CreateQgSweptBody(bool forBody) {
    if (!m_pathWireBody || !m_placementSheetBody || m_crossSectionBodies.empty() || m_pathStationVertices.empty() ||
        m_sectionStationVertices.empty())
        return NULL_TAG;
    const std::size_t n = m_crossSectionBodies.size();
    // Profile i lies at path vertex i and is matched through its station
    // vertex: the kernel reads one of each per profile.
    if (m_pathStationVertices.size() < n || m_sectionStationVertices.size() < n)
        SM::RaiseHost(__LINE__, MODL_ERR_KERNEL_QUERY, "a section without its station vertices");

    QG_BODY_make_swept_body_o_t options{};
    options.o_t_version = 1;
    options.tolerance = Tol();
    options.alignment = n == 1 ? QG_sweep_alignment_single : QG_sweep_alignment_matched;
    if (n > 1) options.profile_vertices = m_sectionStationVertices.data();

    options.twist_type = QG_sweep_twist_none;
    if (m_orientType == JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS && !m_twistAngles.empty()) {
        if (m_twistAngles.size() != m_pathStationVertices.size())
            SM::RaiseHost(__LINE__, MODL_ERR_KERNEL_QUERY, "twist angles and path stations differ in number");
        options.twist_type = QG_sweep_twist_at_vertices;
        options.n_twist_vertices = static_cast<int>(m_pathStationVertices.size());
        options.twist_vertices = m_pathStationVertices.data();
        options.twist_angles = m_twistAngles.data();
    }

    // A section held by a vector keeps its angle to that vector all along
    // the path (a fixed binormal); on a curved placement the section keeps
    // its angle to the placement's faces instead.
    std::vector<tag_t> lockFaces;
    const bool complexMounting = m_applyMountingOffset && !m_simpleMountingOffset;
    if (m_orientType == JA_STIFFENER_BUILDER_OrientationMethod_Vector) {
        if (!DIRR_ask_direction(m_orientVector, options.lock_direction)) SM::Raise(__LINE__, SM::kMissingVector);
        options.lock_type = QG_sweep_lock_direction;
    } else if (m_derivedPathIsG1 && !m_placementIsPlanar && !(forBody && complexMounting)) {
        lockFaces = SM::Faces(m_placementSheetBody);
        options.lock_type = QG_sweep_lock_faces;
        options.n_lock_faces = static_cast<int>(lockFaces.size());
        options.lock_faces = lockFaces.data();
    }
    // This kernel always carries the profile vertices' attributes onto the
    // edges swept from them, which is what the trial sweep relies on, so it
    // needs no option of its own.

    if (Debugging())
        ERROR_lprintf("Ship_StiffenerMaker: sweeping %zu section(s) along path %u, %zu station(s), %zu lock face(s)\n",
                      n, static_cast<unsigned>(m_pathWireBody), m_pathStationVertices.size(), lockFaces.size());

    SweepRecords records;
    tag_t body = NULL_TAG;
    try {
        QG_BODY_make_swept_body(static_cast<int>(n), m_crossSectionBodies.data(), m_pathWireBody,
                                m_pathStationVertices.data(), &options, &body, &records.tracking, &records.results);
    } catch (Vemo::Error::Exception& e) {
        if (Debugging()) ERROR_lprintf("Ship_StiffenerMaker: Sweep Fault Code = %d\n", e.askCode());
        if (!SM::ToBeMapped(e)) throw;
        e.Acknowledge();
        if (e.askCode() == QG_ERROR_sweep_lock_faces) SM::Raise(__LINE__, SM::kInvalidPlacement);
        SM::RaiseHost(__LINE__, MODL_ERR_KERNEL_QUERY, e.askText().c_str());
    }
    if (records.tracking.n_track_records == 0) {
        SM::DeleteLive({body});
        SM::RaiseHost(__LINE__, MODL_ERR_KERNEL_QUERY, "the sweep reported no tracking records");
    }
    if (!AcceptedStatus(records.results.status) && records.results.n_topols > 0) {
        SM::DeleteLive({body});
        return NULL_TAG;
    }
    try {
        AddAttributesToSweptBody(records.tracking);
        if (Debugging()) ERROR_lprintf("Ship_StiffenerMaker: Swept Body %u\n", static_cast<unsigned>(body));
        if (forBody) body = AddEndCapsToSweptSheet(body);
    } catch (...) {
        SM::DeleteLive({body});
        throw;
    }
    return body;
}

tag_t StiffenerMaker::AddEndCapsToSweptSheet(tag_t sheet) {
    if (!sheet) return NULL_TAG;
    if (m_crossSectionBodies.size() < 2 || BodyType(sheet) != QG_BODY_type_sheet) return sheet;

    std::vector<tag_t> caps;
    try {
        const tag_t ends[2] = {m_crossSectionBodies.front(), m_crossSectionBodies.back()};
        for (int i = 0; i < 2; ++i) {
            if (BodyType(ends[i]) != QG_BODY_type_wire) {
                SM::DeleteLive(caps);
                return sheet;
            }
            tag_t cap = NULL_TAG;
            QG_ENTITY_copy(ends[i], &cap);
            caps.push_back(cap);
            std::vector<tag_t> edges = SM::Edges(cap);
            tag_t face = NULL_TAG;
            const logical withEdge = 1;
            if (!edges.empty()) QG_EDGE_make_faces_from_wire(1, &edges[0], &withEdge, nullptr, &face);
            if (!face) SM::RaiseHost(__LINE__, SM::kEndCapsFailed, "an end section makes no face");
            double middle[3], normal[3];
            QGP_FACE_GetMidFaceNormal(face, middle, normal);
            if (normal[2] > 1e-10) QG_BODY_reverse_orientation(cap);
            AddStiffenerQgAttr(face, kLabel, i + 1);
            if (Debugging()) ERROR_lprintf("Ship_StiffenerMaker: End Cap = %d\n", i + 1);
        }
    } catch (Vemo::Error::Exception& e) {
        SM::DeleteLive(caps);
        if (!SM::ToBeMapped(e)) throw;
        e.Acknowledge();
        SM::RaiseHost(__LINE__, SM::kEndCapsFailed, e.askText().c_str());
    }

    const tag_t pieces[3] = {sheet, caps[0], caps[1]};
    int nSewn = 0, nUnsewn = 0;
    tag_t *sewn = nullptr, *unsewn = nullptr;
    try {
        QG_BODY_sew_bodies_o_t options{1, 0};
        QG_BODY_sew_bodies(3, pieces, Tol(), &options, &nSewn, &sewn, &nUnsewn, &unsewn);
    } catch (Vemo::Error::Exception& e) {
        SM::DeleteLive(caps);
        if (!SM::ToBeMapped(e)) throw;
        e.Acknowledge();
        SM::RaiseHost(__LINE__, SM::kEndCapsFailed, e.askText().c_str());
    }
    const std::vector<tag_t> sewnBodies = SM::Take(nSewn, sewn), unsewnBodies = SM::Take(nUnsewn, unsewn);
    if (sewnBodies.size() != 1 || !unsewnBodies.empty()) {
        // The sheet is the caller's; what is left of the caps is ours.
        SM::DeleteLive(caps);
        SM::RaiseHost(__LINE__, SM::kEndCapsFailed, "the swept sheet and its caps do not sew into one body");
    }
    return sewnBodies.front();
}

}  // namespace Ship
}  // namespace Vemo

// The stiffener maker's stations: copies of the section placed along the
// path, turned by the orientation rule and pushed onto the placement by the
// mounting rule, with the path vertex, section vertex and twist of each.
#include <cmath>
#include <map>

#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker_internal.h"
#include "vemo/csys.h"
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

const double kStationsPi = 3.14159265358979323846;

// Rows first, acting on column vectors: the turn sits in the upper left 3 by 3 and the shift in
// [0][3], [1][3] and [2][3].
typedef double Matrix[4][4];

void Identity(Matrix m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0 : 0.0;
}

// m = step * m: the step acts after what m already does.
void Then(Matrix m, const Matrix step) {
    // The product is built apart because m is read until the last element is done; writing into it
    // directly would spoil later sums.
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            r[i][j] = 0.0;
            for (int k = 0; k < 4; ++k) r[i][j] += step[i][k] * m[k][j];
        }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = r[i][j];
}

// Right-handed, so x cross y gives z. The result must not share storage with either input, since c
// is written while a and b are still read.
void StationsCross(const double a[3], const double b[3], double c[3]) {
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

// Leaves the length to the kernel call, without a test of its own. Where a zero vector is a case
// to handle, UnitOrNone is used instead.
void StationsUnit(const double v[3], double u[3]) { QG_VECTOR_normalise(v, u); }

// The unit vector, or false when it is shorter than 1e-10.
bool UnitOrNone(const double v[3], double u[3]) {
    const double l = std::sqrt(SM::Dot(v, v));
    // The output is left untouched here, so the caller must look at the result before using it.
    if (l <= 1e-10) return false;
    for (int i = 0; i < 3; ++i) u[i] = v[i] / l;
    return true;
}

// A null body and a body without edges both give a null tag, which callers use as their test.
// First means first in the order SM::Edges returns.
tag_t FirstEdge(tag_t body) {
    if (!body) return NULL_TAG;
    std::vector<tag_t> edges = SM::Edges(body);
    return edges.empty() ? NULL_TAG : edges.front();
}

// Turns the first edge of a wire and makes the others follow it.
void ReverseFirstEdge(tag_t body) {
    tag_t edge = FirstEdge(body);
    if (!edge) return;
    QG_EDGE_reverse(edge);
    QG_EDGE_propagate_orientation(edge);
}

// Shifts the body in place by a vector in kernel units. The transform goes into the caller's set
// of temporaries, because it is not deleted here.
void Translate(tag_t body, const double by[3], double tolerance, std::set<tag_t>& temporaries) {
    Matrix m;
    Identity(m);
    for (int i = 0; i < 3; ++i) m[i][3] = by[i];
    tag_t transf = NULL_TAG;
    QG_TRANSF_create(m, &transf);
    temporaries.insert(transf);
    QG_BODY_transform(body, transf, tolerance);
}

// The first face of the body hit by the line through the origin: ahead along
// the direction, else behind it. False when the line misses the body.
bool CastLine(tag_t body, const double origin[3], const double direction[3], double hit[3]) {
    // A hit ahead wins even if one behind is nearer; the line is tried backwards only after the
    // forward ray misses. Callers must therefore check on which side the hit lies.
    for (double sign : {1.0, -1.0}) {
        const double d[3] = {sign * direction[0], sign * direction[1], sign * direction[2]};
        int n = 0;
        tag_t* faces = nullptr;
        double *points = nullptr, *distances = nullptr;
        QG_BODY_pick_faces(1, &body, origin, d, 1, &n, &faces, &points, &distances);
        // The points come as one flat array, so its first three numbers are the first hit. The
        // arrays are freed in each pass, hit or not.
        if (n > 0)
            for (int i = 0; i < 3; ++i) hit[i] = points[i];
        SM_free(faces);
        SM_free(points);
        SM_free(distances);
        if (n > 0) return true;
    }
    return false;
}

}  // namespace

// Stations are set up in three passes: choose what to copy, find the path points, then place a
// copy at each. Section bodies and section vertices grow together, as do path vertices and twists,
// but the first pair can be shorter than the second. Without a path, a section or, for the datum
// method, a coordinate system, nothing is made and nothing is raised.
void StiffenerMaker::CreateCrossSectionQgBodies(bool forBody) {
    const bool datum = m_orientType == JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS;
    if (!m_pathWireBody || !m_sectionWireBody || (datum && m_orientCsys.empty())) return;
    const double tol = Tol();
    const double s = SM::Scale();

    // The complex mounting offset places the full sections itself; here it
    // needs the base line alone.
    tag_t profile = m_sectionWireBody;
    tag_t profileVertex = m_sectionFirstVertex;
    if (m_applyMountingOffset && !m_simpleMountingOffset) {
        tag_t v[2] = {NULL_TAG, NULL_TAG};
        if (m_baseLineEdge) QG_EDGE_ask_vertices(m_baseLineEdge, v);
        // Both are filled by CreateQgAbsoluteCrossSectionWireBody, which must have run with a base
        // line that became a single edge.
        if (!v[0] || !m_baseLineWireBody) SM::Raise(__LINE__, SM::kNoVertices);
        // The base-line edge lies in the section wire: its first vertex is
        // found in the base-line wire by position, so that the copies can
        // track it.
        tag_t point = NULL_TAG;
        double at[3];
        QG_VERTEX_ask_point(v[0], &point);
        QG_POINT_ask(point, at);
        profile = m_baseLineWireBody;
        profileVertex = NULL_TAG;
        for (tag_t edge : SM::Edges(m_baseLineWireBody)) {
            tag_t w[2] = {NULL_TAG, NULL_TAG};
            QG_EDGE_ask_vertices(edge, w);
            for (tag_t vertex : w) {
                // The first vertex within tolerance is kept; once it is set, the remaining ones
                // are passed over.
                if (!vertex || profileVertex) continue;
                double p[3];
                QG_VERTEX_ask_point(vertex, &point);
                QG_POINT_ask(point, p);
                if (SM::Distance(p, at) <= tol + 1e-10) profileVertex = vertex;
            }
        }
        if (!profileVertex) SM::Raise(__LINE__, SM::kNoVertices);
    }

    // A single system is accepted on any path; two or more need a path whose derived path is G1.
    if (!m_derivedPathIsG1 && m_orientCsys.size() > 1) SM::Raise(__LINE__, SM::kNonG1Csys);

    tag_t startVertex, endVertex, startEdge, endEdge;
    FindOpenPathEnds(m_pathWireBody, startVertex, endVertex, startEdge, endEdge);
    tag_t curve = NULL_TAG;
    // Stations are measured on the curve of the path's start edge alone, so t0 and t1 are the
    // limits of that edge.
    QG_EDGE_ask_curve(startEdge, &curve);
    if (!curve) SM::Raise(__LINE__, SM::kInvalidPath);
    QG_INTERVAL_t interval{};
    QG_EDGE_find_interval(startEdge, &interval);
    const double t0 = interval.value[0], t1 = interval.value[1];

    // Stations by path parameter, each with its coordinate system.
    std::map<double, tag_t> stations;
    if (!datum) {
        // Without coordinate systems there is one station, at the start of the edge, and it
        // carries no system.
        stations[t0] = NULL_TAG;
    } else {
        for (tag_t csys : m_orientCsys) {
            double origin[3], matrix[9];
            if (!csys || !CSYS_ask(csys, origin, matrix)) SM::Raise(__LINE__, SM::kMissingCsys);
            // The system's origin is in part units and the path curve in kernel units.
            for (double& c : origin) c *= s;
            double t = t0;
            QGP_CURVE_closest_point(curve, origin, &t, nullptr);
            // A system beyond an end is drawn back to it: on an edge from 0 to 1, a parameter of
            // 1.3 becomes 1.
            if (t < t0 - 1e-10) t = t0;
            if (t > t1 + 1e-10) t = t1;
            stations[t] = csys;  // a later system at the same parameter wins
        }
        // Both ends need a station, and a missing one borrows the nearest system. With A at 0.25
        // and B at 0.75 on 0 to 1, the stations are 0 (A), 0.25 (A), 0.75 (B) and 1 (B).
        const tag_t first = stations.begin()->second, last = stations.rbegin()->second;
        if (!stations.count(t0)) stations[t0] = first;
        if (!stations.count(t1)) stations[t1] = last;
    }
    // Every station point is taken before vertices split the path edge.
    std::vector<std::pair<tag_t, std::vector<double>>> points;
    for (const auto& [t, csys] : stations) {
        std::vector<double> p(3);
        QG_CURVE_eval(curve, t, 0, p.data());
        points.push_back({csys, p});
    }

    const std::size_t n = points.size();
    bool reversedAtStart = false;
    bool copied = false;
    for (std::size_t i = 0; i < n; ++i) {
        const double* point = points[i].second.data();
        const tag_t csys = points[i].first;
        // For a body with the datum method one copy is enough; later stations add only a path
        // vertex and a twist. Three systems with one at each end then give one section, three
        // vertices and three twists.
        const bool makeCopy = !(datum && forBody && copied);
        // Only the full section is turned into a face at the ends; the base line alone encloses no
        // area. With a single station, first and last are the same.
        const bool endStation = profile == m_sectionWireBody && (i == 0 || i == n - 1);

        // While copy is set, the handler below deletes it on an exception; it is cleared as soon
        // as m_crossSectionBodies holds the body.
        tag_t copy = NULL_TAG, copyVertex = NULL_TAG, baseCopy = NULL_TAG;
        try {
            if (makeCopy) {
                CopyBodyTrackingVertex(profileVertex, profile, copy, copyVertex);
                // This copy goes through the same placement as the section, so the mounting offset
                // can read where the base line lies in space. It is a helper and is listed for
                // deletion at once.
                if ((m_applyMountingOffset || m_simpleMountingOffset) && m_baseLineWireBody) {
                    QG_ENTITY_copy(m_baseLineWireBody, &baseCopy);
                    m_qgEntitiesToDelete.insert(baseCopy);
                }
                // CreateCrossSectionTransform mirrors once for each of these flags. One mirror
                // flips the wire's turning sense by itself, while none or two keep it. Reversing
                // only when the flags are equal gives all four combinations the same sense after
                // placing.
                if (m_pathReverseDirection == m_faceReverseDirection) {
                    ReverseFirstEdge(copy);
                } else if (tag_t edge = FirstEdge(copy)) {
                    QG_EDGE_propagate_orientation(edge);
                }
                if (endStation) {
                    // The section becomes a face whose normal runs along
                    // the path once placed (local -z).
                    tag_t edge = FirstEdge(copy), face = NULL_TAG;
                    const logical sense = 1;
                    QG_EDGE_make_faces_from_wire(1, &edge, &sense, nullptr, &face);
                    double mid[3], normal[3];
                    QGP_FACE_GetMidFaceNormal(face, mid, normal);
                    if (normal[2] > 1e-10) {
                        QG_BODY_reverse_orientation(copy);
                        // Remembered for the stations in between, which stay wires and have no
                        // normal to test. The first station is an end station whenever full
                        // sections are used, so the flag is settled before they need it.
                        if (i == 0) reversedAtStart = true;
                    }
                } else if (reversedAtStart) {
                    ReverseFirstEdge(copy);
                }
            }

            tag_t pathVertex = NULL_TAG, pathEdge = NULL_TAG;
            // Runs for stations without a copy too, since each twist needs its own path vertex.
            MakeVertexOnWireAtPoint(m_pathWireBody, tol, point, pathVertex, pathEdge);

            double vector[3] = {0, 0, 0};
            double twist = 0.0;
            GetCrossSectionOrientationVector(point, csys, forBody, vector, twist);

            if (copy) {
                TransformBodyToPathUsingVector(copy, point, vector);
                // baseCopy is null when no offset is asked for, and the call then returns without
                // doing anything.
                TransformBodyToPathUsingVector(baseCopy, point, vector);
                // Must follow both placements: the push is measured between the placed section and
                // the placement, along or across the placed base line.
                if (m_simpleMountingOffset) TransformCrossSectionByMountingOffset(copy, FirstEdge(baseCopy), point);
                m_crossSectionBodies.push_back(copy);
                copy = NULL_TAG;  // the station vectors own it now
                m_sectionStationVertices.push_back(copyVertex);
                copied = true;
            }
            // Outside the block above on purpose: vertex and twist are stored together for each
            // station, so equal indices belong to the same one.
            m_pathStationVertices.push_back(pathVertex);
            m_twistAngles.push_back(twist);
            if (SM::Debugging()) {
                if (makeCopy)
                    ERROR_lprintf("Ship_StiffenerMaker: Cross Section %u, station vertex %u; Base Line %u\n",
                                  static_cast<unsigned>(m_crossSectionBodies.back()), static_cast<unsigned>(copyVertex),
                                  static_cast<unsigned>(baseCopy));
                ERROR_lprintf("Ship_StiffenerMaker: path vertex %u, Twist Angle = %f\n",
                              static_cast<unsigned>(pathVertex), twist / SM::kDegree);
            }
        } catch (...) {
            if (copy) SM::DeleteLive({copy});
            throw;
        }
    }
}

// Picks the direction the section's y axis will follow and, for a body, the signed angle between
// the placement normal and that direction. Without forBody the twist stays 0 and the datum method
// returns the system's own direction.
void StiffenerMaker::GetCrossSectionOrientationVector(const double point[3], tag_t csys, bool forBody,
                                                      double vector[3], double& twist) {
    twist = 0.0;
    double n[3] = {0, 0, 0};
    const bool faceNormal = m_orientType == JA_STIFFENER_BUILDER_OrientationMethod_FaceNormal;
    // The normal serves as the direction itself or as the zero position of the twist, so these are
    // the cases that cannot do without a placement sheet.
    if (faceNormal || forBody) {
        if (!m_placementSheetBody) SM::Raise(__LINE__, SM::kMissingPlacement);
        FindClosestNormalOnBody(m_placementSheetBody, point, n);
        if (faceNormal)
            for (int i = 0; i < 3; ++i) vector[i] = n[i];
    }
    if (m_orientType == JA_STIFFENER_BUILDER_OrientationMethod_Vector) {
        if (!m_orientVector || !DIRR_ask_direction(m_orientVector, vector)) SM::Raise(__LINE__, SM::kMissingVector);
    } else if (m_orientType == JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS) {
        double origin[3], matrix[9];
        if (!csys || !CSYS_ask(csys, origin, matrix)) SM::Raise(__LINE__, SM::kMissingVector);
        // The second row of the system's matrix is used as the direction.
        for (int i = 0; i < 3; ++i) vector[i] = matrix[3 + i];
    }
    if (!forBody) return;
    double nearest[3], tangent[3] = {0, 0, 0};
    FindPathTangentVector(point, nearest, tangent);
    double c[3];
    StationsCross(n, vector, c);
    // The angle from n to the vector, counted right-handed about the tangent. With n = (0,0,1),
    // tangent (1,0,0) and vector (0,-1,0) the cross product is (1,0,0), giving atan2(1, 0), a
    // quarter turn. With the face normal method the vector is n itself and the twist is 0.
    twist = std::atan2(SM::Dot(c, tangent), SM::Dot(n, vector));
    if (twist > kStationsPi + 1e-10) twist -= 2 * kStationsPi;
    if (twist < -(kStationsPi + 1e-10)) twist += 2 * kStationsPi;
    // The section stands on the placement; the twist turns it to the system.
    if (m_orientType == JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS)
        for (int i = 0; i < 3; ++i) vector[i] = n[i];
}

// The copy is placed at the path point nearest to the given one, so small deviations of the input
// do not move the section off the path. A null body or a missing path or placement leaves
// everything as it is.
void StiffenerMaker::TransformBodyToPathUsingVector(tag_t body, const double point[3], const double vector[3]) {
    if (!body || !m_pathWireBody || !m_placementSheetBody) return;
    double nearest[3], tangent[3];
    if (!FindPathTangentVector(point, nearest, tangent)) return;
    tag_t transf = CreateCrossSectionTransform(nearest, vector, tangent);
    m_qgEntitiesToDelete.insert(transf);
    QG_BODY_transform(body, transf, Tol());
}

// Composes the steps in the order they act: mirrors, anchor to the origin, mounting angle, then
// the frame on the path. The anchor is at the origin when the turn comes, so the section turns
// about it and it lands exactly on pathPoint. The caller owns the returned transform.
tag_t StiffenerMaker::CreateCrossSectionTransform(const double pathPoint[3], const double vector[3],
                                                  const double tangent[3]) {
    const double s = SM::Scale();
    Matrix m;
    Identity(m);
    if (m_faceReverseDirection) {  // mirror in y = 0
        Matrix mirror;
        Identity(mirror);
        mirror[1][1] = -1.0;
        Then(m, mirror);
    }
    if (m_pathReverseDirection) {  // mirror in x = 0
        Matrix mirror;
        Identity(mirror);
        mirror[0][0] = -1.0;
        Then(m, mirror);
    }
    // The anchor point, as the mirrors left it, moves to the origin.
    {
        Matrix move;
        Identity(move);
        const double anchor[3] = {m_anchorPoint.x * s, m_anchorPoint.y * s, m_anchorPoint.z * s};
        // The mirror has already changed the anchor's sign. An anchor at x = 5 lies at -5 after
        // the mirror and needs +5 to reach 0; without the mirror it needs -5.
        move[0][3] = m_pathReverseDirection ? anchor[0] : -anchor[0];
        move[1][3] = m_faceReverseDirection ? anchor[1] : -anchor[1];
        move[2][3] = -anchor[2];
        Then(m, move);
    }
    // The datum method ignores the mounting angle.
    if (m_orientType != JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS && std::fabs(m_mountingAngle) > 1e-10) {
        // The minus sign makes a positive angle turn clockwise in section coordinates: at 90
        // degrees the point (0, 1) goes to (1, 0).
        const double a = m_mountingAngle * -SM::kDegree;
        Matrix turn;
        Identity(turn);
        turn[0][0] = std::cos(a);
        turn[0][1] = -std::sin(a);
        turn[1][0] = std::sin(a);
        turn[1][1] = std::cos(a);
        Then(m, turn);
    }
    // The section frame: z' against the path tangent, x' across the path
    // and the orientation vector, y' the vector's part across the path.
    double z[3], x[3], y[3], c[3];
    // With tangent (1,0,0) and vector (0,0,1), z' is (-1,0,0), x' is (0,-1,0) and y' is (0,0,1),
    // so the section stands up along the vector. The vector must not run along the tangent, as the
    // cross product for x' would vanish.
    const double minusTangent[3] = {-tangent[0], -tangent[1], -tangent[2]};
    StationsUnit(minusTangent, z);
    StationsCross(vector, z, c);
    StationsUnit(c, x);
    StationsCross(z, x, c);
    StationsUnit(c, y);
    Matrix frame;
    Identity(frame);
    for (int i = 0; i < 3; ++i) {
        // The axes are the columns, so section x, y and z map onto x', y' and z', and the origin
        // onto the path point.
        frame[i][0] = x[i];
        frame[i][1] = y[i];
        frame[i][2] = z[i];
        frame[i][3] = pathPoint[i];
    }
    Then(m, frame);
    tag_t transf = NULL_TAG;
    QG_TRANSF_create(m, &transf);
    return transf;
}

// Finds the section's deepest point, casts a line from it along the push direction to the
// placement and shifts the section by the distance found. Body and base line must already be
// placed; the base line supplies only its direction.
void StiffenerMaker::TransformCrossSectionByMountingOffset(tag_t body, tag_t baseLineEdge, const double point[3]) {
    if (!body || !baseLineEdge || m_mountingMethod == JA_STIFFENER_BUILDER_MountingMethods_NoOffset) return;
    const double tol = Tol();
    tag_t v[2] = {NULL_TAG, NULL_TAG};
    QG_EDGE_ask_vertices(baseLineEdge, v);
    double p0[3], p1[3];
    tag_t pt = NULL_TAG;
    QG_VERTEX_ask_point(v[0], &pt);
    QG_POINT_ask(pt, p0);
    QG_VERTEX_ask_point(v[1], &pt);
    QG_POINT_ask(pt, p1);
    const double d[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
    double n[3];
    FindClosestNormalOnBody(m_placementSheetBody, point, n);

    // The direction the section is pushed: the placement normal, or its part
    // across the base line.
    double u[3];
    if (m_mountingMethod == JA_STIFFENER_BUILDER_MountingMethods_FaceNormal) {
        for (int i = 0; i < 3; ++i) u[i] = n[i];
    } else {
        double nd[3], w[3];
        StationsCross(n, d, nd);
        // The double product is the part of n across d, pointing against n and scaled by the
        // square of d's length. For n = (0,0,1) and d = (2,0,0) it is (0,0,-4); the flip below
        // makes it (0,0,4), and only its direction is used.
        StationsCross(nd, d, w);
        if (SM::Dot(w, n) < -1e-10)
            for (double& c : w) c = -c;
        for (int i = 0; i < 3; ++i) u[i] = w[i];
    }
    double unit[3];
    // A base line along the placement normal gives no direction across it.
    if (!UnitOrNone(u, unit)) SM::Raise(__LINE__, SM::kMountingOffset);
    // With the face reversed the section stands on the other side of the placement, so both the
    // push and the search for the deepest point change sign.
    if (m_faceReverseDirection)
        for (double& c : unit) c = -c;

    // The section's point deepest towards the placement.
    double w[3], w2[3], w3[3];
    for (int i = 0; i < 3; ++i) w[i] = m_faceReverseDirection ? n[i] : -n[i];
    // The extreme query takes three directions; w2 and w3 complete a perpendicular set with w.
    QG_VECTOR_perpendicular(w, nullptr, w2);
    StationsCross(w, w2, w3);
    double e[3];
    tag_t topol = NULL_TAG;
    try {
        QG_BODY_find_extreme(body, w, w2, w3, e, &topol);
    } catch (Vemo::Error::Exception& x) {
        // Errors that have to travel on are passed unchanged; the others are acknowledged and
        // reported as a failed mounting offset.
        if (ERROR_should_be_reraised(x.askCode(), x.askKind())) throw;
        x.Acknowledge();
        SM::Raise(__LINE__, SM::kMountingOffset);
    }

    double h[3];
    bool hit = m_mountingPlacementBody && CastLine(m_mountingPlacementBody, e, unit, h);
    // Where the placement body is absent or the line misses it, a square sheet through the station
    // point, with the placement normal, takes its place.
    if (!hit) {
        tag_t sheet = NULL_TAG;
        const int status = QGP_BODY_make_sheet_square(point, n, 500.0, &sheet);
        if (status) ERROR_raise(__FILE__, __LINE__, status, nullptr);
        m_qgEntitiesToDelete.insert(sheet);
        hit = CastLine(sheet, e, unit, h);
    }
    if (!hit) SM::Raise(__LINE__, SM::kMountingOffset);

    const double he[3] = {h[0] - e[0], h[1] - e[1], h[2] - e[2]};
    // A hit behind the deepest point means the section already stands off the placement. With the
    // point 3 below it, the product is +3 and the section moves by 3; with the point 3 above, it
    // is -3 and the section stays.
    if (SM::Dot(he, unit) <= -1e-10) return;  // already clear of the placement
    const double r = std::sqrt(SM::Dot(he, he));
    if (r <= 1e-10) return;
    // The hit lies on the line through e along unit, so this step carries the deepest point
    // exactly onto it.
    const double by[3] = {r * unit[0], r * unit[1], r * unit[2]};
    Translate(body, by, tol, m_qgEntitiesToDelete);
}

// Returns false, with both outputs untouched, when the path or the placement sheet is missing; a
// failed kernel query raises instead.
bool StiffenerMaker::FindPathTangentVector(const double point[3], double nearest[3], double tangent[3]) {
    if (!m_pathWireBody || !m_placementSheetBody) return false;
    int result = 0;
    QG_range_1_t range{};
    QG_TOPOL_range_vector(m_pathWireBody, point, nullptr, &result, &range);
    if (result != QG_range_result_found) SM::RaiseHost(__LINE__, MODL_ERR_KERNEL_QUERY, "nearest path point");
    tag_t edge = range.end.entity;
    // At a station the nearest entity is often a vertex, which has no tangent of its own. The
    // first edge listed at it is used, so at a corner the tangent is that edge's.
    if (range.end.type == QG_CLASS_vertex) {
        int n = 0;
        tag_t* edges = nullptr;
        logical* orientations = nullptr;
        QG_VERTEX_ask_oriented_edges(range.end.entity, &n, &edges, &orientations);
        SM_free(orientations);
        std::vector<tag_t> at = SM::Take(n, edges);
        if (at.empty()) SM::RaiseHost(__LINE__, MODL_ERR_KERNEL_QUERY, "a path vertex without edges");
        edge = at.front();
    }
    for (int i = 0; i < 3; ++i) nearest[i] = range.end.vector[i];
    tag_t curve = NULL_TAG;
    logical sense = 1;
    QG_EDGE_ask_geometry(edge, 0, &curve, nullptr, nullptr, nullptr, &sense);
    if (!curve) SM::RaiseHost(__LINE__, MODL_ERR_KERNEL_QUERY, "a path edge without a curve");
    double t = 0.0, p[3];
    QGP_CURVE_closest_point(curve, nearest, &t, nullptr);
    QG_CURVE_eval_with_tangent(curve, t, 0, p, tangent);
    // The curve may run against its edge; the sign change makes the tangent follow the edge's
    // direction, on which the section frame and the sign of the twist depend.
    if (!sense)
        for (int i = 0; i < 3; ++i) tangent[i] = -tangent[i];
    return true;
}

// Copies the body with tracking limited to vertices, then looks up what the given vertex became.
// vertexCopy stays null when no record names it. The caller owns the copy.
void StiffenerMaker::CopyBodyTrackingVertex(tag_t vertex, tag_t body, tag_t& copy, tag_t& vertexCopy) {
    copy = vertexCopy = NULL_TAG;
    const int vertices = QG_CLASS_vertex;
    QG_ENTITY_copy_o_t options{1, 1, &vertices};
    QG_TRACK_r_t tracking{};
    try {
        QG_ENTITY_copy_2(body, &options, &copy, &tracking);
    } catch (...) {
        // The tracking records are released on the failing path as well as after the search.
        QG_TRACK_r_f(&tracking);
        throw;
    }
    for (int r = 0; r < tracking.n_track_records && !vertexCopy; ++r) {
        const QG_TRACK_record_t& record = tracking.track_records[r];
        for (int k = 0; k < record.n_original_topols; ++k)
            if (record.original_topols[k] == vertex && record.n_product_topols > 0) {
                vertexCopy = record.product_topols[0];
                break;
            }
    }
    QG_TRACK_r_f(&tracking);
}

// Looks at all faces of the body together and returns the normal at the point closest to the given
// one; the closest point itself is dropped. A nonzero status raises, so on return the normal can
// be used.
void StiffenerMaker::FindClosestNormalOnBody(tag_t body, const double point[3], double normal[3]) {
    std::vector<tag_t> faces = SM::Faces(body);
    double closest[3];
    const int status = QGP_FACE_eval_closest_pt_normal_on_faces_2(static_cast<int>(faces.size()), faces.data(), point,
                                                                  closest, normal, nullptr);
    if (status) ERROR_raise(__FILE__, __LINE__, status, nullptr);
}

}  // namespace Ship
}  // namespace Vemo

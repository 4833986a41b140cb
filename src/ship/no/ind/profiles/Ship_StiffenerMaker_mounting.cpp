// The stiffener maker's complex mounting offset: where one section copy
// cannot be pushed onto a curved placement (or one turned by a vector), the
// base line is swept alone, the path (or the longer trace of a base-line
// end) is sampled densely, a full section is mounted at every sample and the
// path is replaced by a spline through the samples.
#include <cmath>
#include <map>
#include <set>

#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker_internal.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace SM = StiffenerMakerDetail;

namespace {

struct Point {
    double c[3];
};

// Points ordered by x, then y, then z; coordinates within 1e-6 count as equal.
struct PointLess {
    bool operator()(const Point& a, const Point& b) const {
        for (int i = 0; i < 3; ++i) {
            if (a.c[i] < b.c[i] - 1e-6) return true;
            if (a.c[i] > b.c[i] + 1e-6) return false;
        }
        return false;
    }
};

// Volume of the tight box the kernel finds round the entities (0 for none).
double BoxVolume(const std::vector<tag_t>& entities) {
    if (entities.empty()) return 0.0;
    QG_NABOX_t box{};
    QG_TOPOL_find_nabox(static_cast<int>(entities.size()), entities.data(), nullptr, nullptr, &box);
    return std::fabs((box.box[3] - box.box[0]) * (box.box[4] - box.box[1]) * (box.box[5] - box.box[2]));
}

// Puts the mounting angle back however the step ends.
class AngleHold {
public:
    explicit AngleHold(double& angle) : angle_(angle), saved_(angle) { angle_ = 0.0; }
    ~AngleHold() { angle_ = saved_; }
    AngleHold(const AngleHold&) = delete;
    AngleHold& operator=(const AngleHold&) = delete;

private:
    double& angle_;
    double saved_;
};

}  // namespace

void StiffenerMaker::ApplyComplexMountingOffset() {
    if (!m_applyMountingOffset || m_simpleMountingOffset) return;
    try {
        MountSectionsAlongGuide();
    } catch (const Vemo::Error::Exception&) {
        throw;
    } catch (const std::exception& caught) {
        Vemo::Error::Exception error = Vemo::Error::Severe::Convert(caught);
        error.SetLocation(__FILE__, __LINE__);
        error.Rethrow();
    }
}

void StiffenerMaker::MountSectionsAlongGuide() {
    const double tol = Tol();

    // The base line swept alone: its end traces and its surface normals.
    m_trialSweptBody = CreateQgSweptBody(false);
    if (!m_trialSweptBody) SM::RaiseHost(__LINE__, MODL_ERR_KERNEL_QUERY, "no trial sweep of the base line");

    std::vector<tag_t> pathEdges = SM::Edges(m_pathWireBody);
    std::vector<tag_t> startTrace, endTrace;
    for (tag_t edge : SM::Edges(m_trialSweptBody)) {
        int end = 0;
        if (!GetStiffenerQgAttr(edge, kBaseLineEnd, end)) continue;
        if (end == 1) startTrace.push_back(edge);
        if (end == 2) endTrace.push_back(edge);
    }

    // The guide is whichever of the path and the two traces spans most.
    const std::vector<tag_t>* guide = &pathEdges;
    double volume = BoxVolume(pathEdges);
    for (const std::vector<tag_t>* trace : {&startTrace, &endTrace}) {
        const double v = BoxVolume(*trace);
        if (v > volume + 1e-10) {
            guide = trace;
            volume = v;
        }
    }

    // The single section of the stations goes; the mounted ones replace it.
    std::vector<tag_t> old;
    old.swap(m_crossSectionBodies);
    SM::DeleteLive(old);
    m_sectionStationVertices.clear();
    m_pathStationVertices.clear();
    m_twistAngles.clear();
    AngleHold hold(m_mountingAngle);

    // Samples of the guide, ordered along the path: by path edge number,
    // then along the edge; a point met twice (a shared end) counts once.
    std::set<Point, PointLess> seen;
    std::map<double, Point> samples;
    for (tag_t edge : *guide) {
        int number = 0;
        GetStiffenerQgAttr(edge, kPathEdgeNumber, number);
        tag_t curve = NULL_TAG;
        QG_INTERVAL_t interval{};
        logical sense = 1;
        QG_EDGE_ask_geometry(edge, 1, &curve, nullptr, nullptr, &interval, &sense);
        if (!curve) continue;
        QG_CURVE_output_vectors_o_t options{1, tol, 0.0, 0.0};
        int n = 0;
        double *vectors = nullptr, *params = nullptr;
        QG_CURVE_output_vectors(curve, interval, &options, &n, &vectors, &params);
        for (int i = 0; i < n; ++i) {
            Point p{{vectors[3 * i], vectors[3 * i + 1], vectors[3 * i + 2]}};
            if (!seen.insert(p).second) continue;
            const double along = sense ? params[i] : interval.value[1] - params[i];
            samples[10000.0 * number + along] = p;
        }
        SM_free(vectors);
        SM_free(params);
    }

    for (const auto& entry : samples) {
        int result = 0;
        QG_range_1_t range{};
        QG_TOPOL_range_vector(m_pathWireBody, entry.second.c, nullptr, &result, &range);
        if (result != QG_range_result_found) SM::RaiseHost(__LINE__, MODL_ERR_KERNEL_QUERY, "nearest path point");
        const double* station = range.end.vector;

        double n1[3], n2[3];
        FindClosestNormalOnBody(m_placementSheetBody, station, n1);
        FindClosestNormalOnBody(m_trialSweptBody, station, n2);
        if (SM::Dot(n1, n2) < -1e-10)
            for (double& c : n2) c = -c;

        tag_t copy = NULL_TAG, baseEdge = NULL_TAG, firstVertex = NULL_TAG;
        CopySectionTracking(copy, baseEdge, firstVertex);
        try {
            const std::vector<tag_t> edges = SM::Edges(copy);
            if (!edges.empty()) QG_EDGE_propagate_orientation(edges.front());
            TransformBodyToPathUsingVector(copy, station, n2);
            TransformCrossSectionByMountingOffset(copy, baseEdge, station);
            tag_t pathVertex = NULL_TAG, pathEdge = NULL_TAG;
            MakeVertexOnWireAtPoint(m_pathWireBody, tol, station, pathVertex, pathEdge);
            m_crossSectionBodies.push_back(copy);
            m_sectionStationVertices.push_back(firstVertex);
            m_pathStationVertices.push_back(pathVertex);
        } catch (...) {
            SM::DeleteLive({copy});
            throw;
        }
    }

    ReplacePathThroughStations();
}

void StiffenerMaker::CopySectionTracking(tag_t& copy, tag_t& baseEdge, tag_t& firstVertex) {
    copy = baseEdge = firstVertex = NULL_TAG;
    const int classes[2] = {QG_CLASS_edge, QG_CLASS_vertex};
    QG_ENTITY_copy_o_t options{1, 2, classes};
    QG_TRACK_r_t tracking{};
    try {
        QG_ENTITY_copy_2(m_sectionWireBody, &options, &copy, &tracking);
    } catch (...) {
        QG_TRACK_r_f(&tracking);
        throw;
    }
    for (int r = 0; r < tracking.n_track_records; ++r) {
        const QG_TRACK_record_t& record = tracking.track_records[r];
        if (record.n_original_topols < 1 || record.n_product_topols < 1) continue;
        if (record.original_topols[0] == m_baseLineEdge) baseEdge = record.product_topols[0];
        if (record.original_topols[0] == m_sectionFirstVertex) firstVertex = record.product_topols[0];
    }
    QG_TRACK_r_f(&tracking);
}

void StiffenerMaker::ReplacePathThroughStations() {
    const tag_t oldPath = m_pathWireBody;
    const std::vector<tag_t> oldVertices = m_pathStationVertices;
    std::vector<double> positions;
    for (tag_t vertex : oldVertices) {
        tag_t point = NULL_TAG;
        double at[3];
        QG_VERTEX_ask_point(vertex, &point);
        QG_POINT_ask(point, at);
        positions.insert(positions.end(), at, at + 3);
    }
    tag_t spline = NULL_TAG, newPath = NULL_TAG;
    try {
        const QG_BCURVE_spline_o_t options{1, QG_BCURVE_spline_end_free, QG_BCURVE_spline_end_free,
                                           QG_BCURVE_spline_param_chord};
        QG_BCURVE_create_spline(static_cast<int>(oldVertices.size()),
                                reinterpret_cast<const double(*)[3]>(positions.data()), &options, &spline);
        newPath = MakeQGWireBodyFromCurveAndInterval(spline, QG_INTERVAL_t{{0.0, 1.0}});
        SM::DeleteLive({spline});
        spline = NULL_TAG;
        m_pathWireBody = newPath;
        m_pathStationVertices.clear();
        for (std::size_t i = 0; i < oldVertices.size(); ++i) {
            tag_t vertex = NULL_TAG, edge = NULL_TAG;
            MakeVertexOnWireAtPoint(newPath, Tol(), &positions[3 * i], vertex, edge);
            m_pathStationVertices.push_back(vertex);
        }
        AddAttributesToPath();
        m_qgEntitiesToDelete.insert(oldPath);
    } catch (Vemo::Error::Exception& e) {
        // The sweep can still follow the old path.
        SM::DeleteLive({spline});
        if (newPath) m_qgEntitiesToDelete.insert(newPath);
        m_pathWireBody = oldPath;
        m_pathStationVertices = oldVertices;
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        e.Acknowledge();
    }
}

}  // namespace Ship
}  // namespace Vemo

// Curve simplification into lines and arcs. Open CASCADE has no converter
// of this kind, so the pieces are fitted to the points of a tangential
// deflection polyline: from the start of a piece the end is pushed forward
// point by point while a line (first choice) or the arc through the piece's
// ends and its parameter middle stays within the tolerance at every polyline
// point and at the middle of every span in between.
#include "vemo/curve_simplify.h"

#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <vector>

#include "kernel_internal.h"
#include "vemo/kernel.h"

namespace {

struct SimplifySample {
    double t;
    gp_Pnt p;
};

void simplifyStore(const gp_Pnt& p, double out[3]) {
    out[0] = p.X();
    out[1] = p.Y();
    out[2] = p.Z();
}

QG_SIMPLIFY_piece_s simplifyPiece(bool arc, const gp_Pnt& a, const gp_Pnt& m, const gp_Pnt& b) {
    QG_SIMPLIFY_piece_s piece{};
    piece.is_arc = arc ? 1 : 0;
    simplifyStore(a, piece.start);
    simplifyStore(m, piece.mid);
    simplifyStore(b, piece.end);
    return piece;
}

double simplifyLineDistance(const gp_Pnt& a, const gp_Pnt& b, const gp_Pnt& q) {
    gp_Vec ab(a, b);
    const double len2 = ab.SquareMagnitude();
    if (len2 <= 0) return a.Distance(q);
    double s = gp_Vec(a, q).Dot(ab) / len2;
    s = s < 0 ? 0 : (s > 1 ? 1 : s);
    return q.Distance(a.Translated(ab * s));
}

// The circle through three points: false when they are (nearly) collinear.
bool simplifyCircle(const gp_Pnt& a, const gp_Pnt& m, const gp_Pnt& b, gp_Pnt* centre, double* radius) {
    const gp_Vec u(a, m), v(a, b);
    const gp_Vec w = u.Crossed(v);
    const double w2 = w.SquareMagnitude();
    if (w2 < 1e-24) return false;
    // Centre = a + ((|u|^2 v - |v|^2 u) x w) / (2 |w|^2), the circumcentre.
    const gp_Vec offset = (v * u.SquareMagnitude() - u * v.SquareMagnitude()).Crossed(w) / (2.0 * w2);
    *centre = a.Translated(offset);
    *radius = offset.Magnitude();
    return true;
}

}  // namespace

int QG_CURVE_simplify(tag_t curve, QG_INTERVAL_t interval, double tolerance,
                      std::vector<QG_SIMPLIFY_piece_s>* pieces) try {
    const char* fn = __func__;
    const Handle(Geom_Curve)& c = Vemo::Kernel::CurveOf(fn, curve);
    Vemo::Kernel::ExpectPtr(fn, pieces, "the piece output");
    Vemo::Kernel::ExpectInterval(fn, c, interval);
    Vemo::Kernel::ExpectFinite(fn, tolerance, "the tolerance");
    if (!(tolerance > Vemo::Kernel::LinearPrecision()))
        QG_RAISE(QG_ERROR_bad_tolerance, "%s: the tolerance is not above the session precision.", fn);
    pieces->clear();
    QG_TRY
    const double t0 = interval.value[0], t1 = interval.value[1];
    Handle(Geom_Curve) basis = c;
    while (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(basis)) basis = trimmed->BasisCurve();
    const gp_Pnt ps = c->Value(t0), pe = c->Value(t1), pm = c->Value(0.5 * (t0 + t1));
    if (!Handle(Geom_Line)::DownCast(basis).IsNull()) {
        pieces->push_back(simplifyPiece(false, ps, pm, pe));
        return 0;
    }
    if (!Handle(Geom_Circle)::DownCast(basis).IsNull()) {
        if (ps.Distance(pe) <= Vemo::Kernel::LinearPrecision()) {
            // A full circle: two half arcs, each through its own middle.
            pieces->push_back(simplifyPiece(true, ps, c->Value(t0 + 0.25 * (t1 - t0)), pm));
            pieces->push_back(simplifyPiece(true, pm, c->Value(t0 + 0.75 * (t1 - t0)), pe));
        } else {
            pieces->push_back(simplifyPiece(true, ps, pm, pe));
        }
        return 0;
    }
    GeomAdaptor_Curve adaptor(c);
    // A quarter of the tolerance for the polyline leaves room for the fit.
    GCPnts_TangentialDeflection td(adaptor, t0, t1, 0.1, 0.25 * tolerance, 3, 1e-9,
                                   Vemo::Kernel::LinearPrecision());
    std::vector<SimplifySample> samples;
    for (int i = 1; i <= td.NbPoints(); ++i) {
        const double t = td.Parameter(i);
        if (!samples.empty()) {
            // The middle of every span checks the fit between polyline points.
            const double tm = 0.5 * (samples.back().t + t);
            samples.push_back({tm, c->Value(tm)});
        }
        samples.push_back({t, c->Value(t)});
    }
    // Polyline points sit at even indices; odd ones are span middles.
    const int last = static_cast<int>(samples.size()) - 1;
    auto fits = [&](int from, int to, bool* asArc, gp_Pnt* mid) {
        const gp_Pnt& a = samples[from].p;
        const gp_Pnt& b = samples[to].p;
        bool line = true;
        for (int k = from + 1; k < to && line; ++k) line = simplifyLineDistance(a, b, samples[k].p) <= tolerance;
        const double tm = 0.5 * (samples[from].t + samples[to].t);
        *mid = c->Value(tm);
        if (line && simplifyLineDistance(a, b, *mid) <= tolerance) {
            *asArc = false;
            return true;
        }
        gp_Pnt centre;
        double radius = 0;
        if (!simplifyCircle(a, *mid, b, &centre, &radius)) return false;
        for (int k = from + 1; k < to; ++k)
            if (std::fabs(samples[k].p.Distance(centre) - radius) > tolerance) return false;
        // The arc must be the one that passes the curve's side: the middle of
        // each half stays on the circle too.
        for (double f : {0.25, 0.75}) {
            const gp_Pnt q = c->Value(samples[from].t + f * (samples[to].t - samples[from].t));
            if (std::fabs(q.Distance(centre) - radius) > tolerance) return false;
        }
        *asArc = true;
        return true;
    };
    int from = 0;
    while (from < last) {
        int best = from + 2 <= last ? from + 2 : last;
        bool bestArc = false;
        gp_Pnt bestMid = c->Value(0.5 * (samples[from].t + samples[best].t));
        fits(from, best, &bestArc, &bestMid);
        for (int to = best + 2; to <= last; to += 2) {
            bool arc = false;
            gp_Pnt mid;
            if (!fits(from, to, &arc, &mid)) break;
            // An arc may not sweep round past the start: a closed curve keeps
            // at least two pieces.
            if (to == last && samples[from].p.Distance(samples[to].p) <= Vemo::Kernel::LinearPrecision()) break;
            best = to;
            bestArc = arc;
            bestMid = mid;
        }
        pieces->push_back(simplifyPiece(bestArc, samples[from].p, bestMid, samples[best].p));
        from = best;
    }
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

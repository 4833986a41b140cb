// Curve length: a chain of curves lengthened or shortened at its ends by
// distances measured along the curves.
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <GeomLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>

#include "../kernel/kernel_internal.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/curve_length.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_object.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

// A piece of the chain running with it over [t0, t1] of its curve.
struct LengthPiece {
    Handle(Geom_Curve) curve;
    // t0 lies below t1, also for a member that runs against its curve: ReadChain reverses the
    // curve instead of swapping the ends.
    double t0 = 0.0;
    double t1 = 0.0;
};

// Thrown inside the trim; the entry turns it into its code.
struct Failure {
    int code;
};

double LengthOf(const LengthPiece& p) {
    // The length comes out in kernel units, the units that the trim uses throughout.
    GeomAdaptor_Curve a(p.curve, p.t0, p.t1);
    return GCPnts_AbscissaPoint::Length(a, p.t0, p.t1);
}

// The parameter `distance` along the curve from t (backwards when negative),
// within [low, high].
double ParameterAt(const Handle(Geom_Curve)& c, double low, double high, double t, double distance) {
    GeomAdaptor_Curve a(c, low, high);
    GCPnts_AbscissaPoint at(a, distance, t);
    // The length search is numerical and may find no parameter, which ends the whole trim.
    if (!at.IsDone()) throw Failure{CURVELENGTH_ERR_FAILED};
    return at.Parameter();
}

// Zero stands for "not periodic", so ExtendNaturally can use the result as its test.
double Period(const Handle(Geom_Curve)& c) { return c->IsPeriodic() ? c->Period() : 0.0; }

// Runs the piece on beyond its start (atEnd false) or end by the distance
// along its own geometry.
void ExtendNaturally(LengthPiece& p, double d, bool atEnd) {
    // A line over [0, 10] lengthened by 3 at its start becomes [-3, 10].
    if (Handle(Geom_Line)::DownCast(p.curve)) {
        (atEnd ? p.t1 : p.t0) += atEnd ? d : -d;  // a line's parameter is its length
        return;
    }
    if (const double period = Period(p.curve)) {
        // A closed curve (circle, ellipse) goes on as itself, short of a full turn.
        const double t = ParameterAt(p.curve, p.t0 - period, p.t1 + period, atEnd ? p.t1 : p.t0, atEnd ? d : -d);
        (atEnd ? p.t1 : p.t0) = t;
        // The margin refuses a piece that closes on itself. Three quarters of a circle can grow by
        // less than one more quarter.
        if (p.t1 - p.t0 >= period - Precision::PConfusion()) throw Failure{CURVELENGTH_ERR_FAILED};
        return;
    }
    // Any other curve: its B-curve run out curvature-continuously to a point
    // the distance away along the end tangent, then cut at the distance along
    // the run-out (which is at least as long as the straight distance).
    Handle(Geom_BSplineCurve) b =
        GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(p.curve, p.t0, p.t1));
    // Both ends are noted as points before the curve grows, because they are the means of finding
    // the old piece again on the grown curve.
    const gp_Pnt start = b->StartPoint(), end = b->EndPoint();
    gp_Pnt at;
    gp_Vec tangent;
    b->D1(atEnd ? b->LastParameter() : b->FirstParameter(), at, tangent);
    // Without a direction there is no target point, and normalizing such a vector would raise.
    if (tangent.Magnitude() < gp::Resolution()) throw Failure{CURVELENGTH_ERR_FAILED};
    tangent.Normalize();
    // At the start the tangent points into the piece; turned round, it points the way the run-out
    // must go.
    if (!atEnd) tangent.Reverse();
    Handle(Geom_BoundedCurve) grown = b;
    GeomLib::ExtendCurveToPoint(grown, at.Translated(tangent * d), 2, atEnd);
    if (grown.IsNull()) throw Failure{CURVELENGTH_ERR_FAILED};
    // Projecting the old ends gives their parameters on the grown curve, without assuming that
    // growing left the parameters alone.
    GeomAPI_ProjectPointOnCurve s(start, grown), e(end, grown);
    if (s.NbPoints() == 0 || e.NbPoints() == 0) throw Failure{CURVELENGTH_ERR_FAILED};
    double t0 = s.LowerDistanceParameter(), t1 = e.LowerDistanceParameter();
    const double low = grown->FirstParameter(), high = grown->LastParameter();
    // If the run-out to a point 5 away is 5.2 long, the cut falls at 5 and the remaining 0.2 lies
    // outside the interval. The limits stop rounding from passing the curve's end.
    if (atEnd)
        t1 = std::min(high, ParameterAt(grown, low, high, t1, d));
    else
        t0 = std::max(low, ParameterAt(grown, low, high, t0, -d));
    p = LengthPiece{grown, t0, t1};
}

// A straight piece running into the chain's start, or out of its end.
LengthPiece StraightOn(const LengthPiece& p, double d, bool atEnd) {
    gp_Pnt at;
    gp_Vec tangent;
    p.curve->D1(atEnd ? p.t1 : p.t0, at, tangent);
    if (tangent.Magnitude() < gp::Resolution()) throw Failure{CURVELENGTH_ERR_FAILED};
    // The direction has unit length, so the line's parameter measures distance from the joint,
    // which lies at 0.
    Handle(Geom_Line) line = new Geom_Line(at, gp_Dir(tangent));
    // Both pieces run with the chain. For a distance of 3, the one at the end covers [0, 3] and
    // the one at the start [-3, 0], arriving at the joint.
    return atEnd ? LengthPiece{line, 0.0, d} : LengthPiece{line, -d, 0.0};
}

void Lengthen(std::vector<LengthPiece>& chain, double d, bool atEnd, int shape) {
    LengthPiece& p = atEnd ? chain.back() : chain.front();
    // A line at the end of the chain is run on in place for either shape, since an added straight
    // piece would follow the same path.
    if (shape == CURVELENGTH_EXTENSION_NATURAL || Handle(Geom_Line)::DownCast(p.curve)) {
        ExtendNaturally(p, d, atEnd);
    } else {
        // Built before the chain changes, because p refers into the vector and inserting may move
        // its elements.
        LengthPiece straight = StraightOn(p, d, atEnd);
        if (atEnd)
            chain.push_back(straight);
        else
            chain.insert(chain.begin(), straight);
    }
}

void Shorten(std::vector<LengthPiece>& chain, double d, bool atEnd) {
    while (!chain.empty()) {
        LengthPiece& p = atEnd ? chain.back() : chain.front();
        const double length = LengthOf(p);
        // A cut that would leave no more than the confusion distance takes the whole piece
        // instead. Shortening a chain of lengths 4 and 10 by 6 from its start drops the first
        // piece and cuts 2 off the second.
        if (d < length - Precision::Confusion()) {
            const double t = ParameterAt(p.curve, p.t0, p.t1, atEnd ? p.t1 : p.t0, atEnd ? -d : d);
            (atEnd ? p.t1 : p.t0) = t;
            return;
        }
        d -= length;
        if (atEnd)
            chain.pop_back();
        else
            chain.erase(chain.begin());
    }
    // The distance used up every piece, so there is no chain left to return.
    throw Failure{CURVELENGTH_ERR_NOTHING_LEFT};
}

std::vector<LengthPiece> ReadChain(const std::vector<tag_t>& members, const std::vector<bool>& reversed) {
    std::vector<LengthPiece> chain;
    for (std::size_t i = 0; i < members.size(); ++i) {
        EVC_p_t evaluator = nullptr;
        if (EVC_initialize(members[i], &evaluator) != 0 || !evaluator) throw Failure{CURVELENGTH_ERR_NO_SECTION};
        double limits[2];
        EVC_ask_curve_limits(evaluator, limits);
        EVC_free(evaluator);
        tag_t copy = NULL_TAG;
        if (pxcvpr1(members[i], &copy) != 0 || !copy) throw Failure{CURVELENGTH_ERR_NO_SECTION};
        Handle(Geom_Curve) c;
        try {
            // The geometry is copied because the kernel curve it comes from is deleted right
            // after. The catch deletes that curve too before passing the exception on.
            c = Handle(Geom_Curve)::DownCast(Kernel::CurveOf(__func__, copy)->Copy());
        } catch (...) {
            QG_ENTITY_delete(1, &copy);
            throw;
        }
        QG_ENTITY_delete(1, &copy);
        LengthPiece p{c, limits[0], limits[1]};
        // Members beyond the end of the flag list count as running forward.
        if (i < reversed.size() && reversed[i]) {
            p.curve = c->Reversed();
            // The old end becomes the new start. On a line, reversing negates the parameter, so
            // [2, 5] becomes [-5, -2].
            p.t0 = c->ReversedParameter(limits[1]);
            p.t1 = c->ReversedParameter(limits[0]);
        }
        chain.push_back(p);
    }
    return chain;
}

// Tags that no longer lead to an object are passed over.
void DeleteCurves(const std::vector<tag_t>& curves) {
    for (tag_t c : curves)
        if (OM::Object* o = OM::TAG_ask_pointer_of_tag(c)) OM::OM_delete_object(o);
}

}  // namespace

int CURVELENGTH_trim_chain(const std::vector<tag_t>& members, const std::vector<bool>& reversed, bool closed,
                           double startDistance, double endDistance, int distanceKind, int extensionShape,
                           int outputKind, std::vector<tag_t>* curves) {
    Kernel::ExpectPtr(__func__, curves, "the curve output");
    if (members.empty()) return CURVELENGTH_ERR_NO_SECTION;
    if (!std::isfinite(startDistance) || !std::isfinite(endDistance)) return CURVELENGTH_ERR_BAD_DISTANCE;
    // A closed chain has no free end to run on from; it can only be shortened.
    if (closed && (startDistance > 0 || endDistance > 0)) return CURVELENGTH_ERR_CLOSED;
    std::vector<tag_t> made;
    try {
        std::vector<LengthPiece> chain = ReadChain(members, reversed);
        double total = 0.0;
        // Measured before either side changes, so both percentages refer to the original length.
        // With a total of 200, a start of -10 percent shortens by 20.
        for (const LengthPiece& p : chain) total += LengthOf(p);
        const double scale = distanceKind == CURVELENGTH_DISTANCE_PERCENT
                                 ? total / 100.0
                                 : PART_ask_kernel_scale(CONTEXT_ask_work_part());
        const double d[2] = {startDistance * scale, endDistance * scale};
        // Side 0 is the start and side 1 the end. The end works on the chain as the start left it,
        // so a shortening there can use up pieces that the start has already cut.
        for (int side = 0; side < 2; ++side) {
            // Distances within the confusion distance count as zero and leave that side alone.
            if (std::fabs(d[side]) <= Precision::Confusion()) continue;
            if (d[side] > 0)
                Lengthen(chain, d[side], side == 1, extensionShape);
            else
                Shorten(chain, -d[side], side == 1);
        }
        // A chain of one piece skips the join and so keeps its kind of curve instead of becoming a
        // B-curve.
        if (outputKind == CURVELENGTH_OUTPUT_JOINED && chain.size() > 1) {
            // The pieces meet as closely as the chain's members did.
            double gap = 0.0;
            for (std::size_t i = 0; i + 1 < chain.size(); ++i)
                gap = std::max(gap, chain[i].curve->Value(chain[i].t1).Distance(chain[i + 1].curve->Value(chain[i + 1].t0)));
            std::vector<tag_t> pieces;
            std::vector<QG_INTERVAL_t> intervals;
            try {
                for (const LengthPiece& p : chain) {
                    pieces.push_back(Kernel::CreateCurve(p.curve));
                    intervals.push_back({{p.t0, p.t1}});
                }
                tag_t joined = NULL_TAG;
                // The tolerance is the widest gap found plus a small allowance, so pieces that
                // meet exactly still get a tolerance above zero.
                CURVE_join_curves(static_cast<int>(pieces.size()), pieces.data(), intervals.data(),
                                  gap + 10 * Precision::Confusion(), &joined);
                QG_ENTITY_delete(static_cast<int>(pieces.size()), pieces.data());
                // Emptied so that the catch below does not delete the same curves a second time if
                // a later step raises.
                pieces.clear();
                QG_INTERVAL_t whole{};
                QG_CURVE_ask_interval(joined, &whole);
                made.push_back(CURVE_create_from_kernel(joined, whole.value));
            } catch (...) {
                if (!pieces.empty()) QG_ENTITY_delete(static_cast<int>(pieces.size()), pieces.data());
                throw;
            }
        } else {
            for (const LengthPiece& p : chain) {
                const double interval[2] = {p.t0, p.t1};
                made.push_back(CURVE_create_from_kernel(Kernel::CreateCurve(p.curve), interval));
            }
        }
    } catch (const Failure& f) {
        // A Failure passes its own code on, while the other two kinds end as the general failure
        // code. All three remove the curves made so far.
        DeleteCurves(made);
        return f.code;
    } catch (const Standard_Failure&) {
        DeleteCurves(made);
        return CURVELENGTH_ERR_FAILED;
    } catch (Error::Exception& e) {
        // The kernel refused a curve: this trim failed, nothing is left of it.
        e.Acknowledge();
        DeleteCurves(made);
        return CURVELENGTH_ERR_FAILED;
    }
    // The caller's list changes only here, after everything has succeeded.
    curves->insert(curves->end(), made.begin(), made.end());
    return 0;
}

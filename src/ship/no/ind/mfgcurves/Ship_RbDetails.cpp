// Table rows of an engine run: grid positions along the measuring curve and,
// per bending line, the distances and heights of its rows.
#include "ship/no/ind/mfgcurves/Ship_RbDetails.h"

#include <algorithm>
#include <cmath>

#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "vemo/error.h"
#include "vemo/work_layer.h"

namespace Vemo {
namespace Ship {

namespace {

std::string RbDetailsFormat(double value, int precision, bool keep) {
    char buffer[64];
    FormatReal(value, precision, keep, buffer);
    return buffer;
}

// The parameter at the arc length from the curve's start.
double RbDetailsParameterAtLength(const SptCurveEvaluator& curve, double length) {
    double lo = curve.GetLowerLimit(), hi = curve.GetUpperLimit();
    for (int i = 0; i < 80 && hi - lo > 1e-14; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (curve.GetLengthTo(mid) < length)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

}  // namespace

RbDetails::RbDetails(InverseBendingLines* parms_, RbBeam* beam_) : parms(parms_), beam(beam_) {}

double RbDetails::SnapDistance(double distance, double length, double* parameter) const {
    const double t = Tolerance();
    double snapped = distance;
    if (distance < t)
        snapped = 0.0;
    else if (distance > length - t)
        snapped = length;
    else
        return distance;
    if (parameter) *parameter = *parameter < 0.5 ? 0.0 : 1.0;
    return snapped;
}

double RbDetails::ClampHeight(double height) const {
    const double t = Tolerance();
    const double lower = parms->AskLowerMargin(), upper = parms->AskUpperMargin();
    const double h = beam->markingFaceHeight;
    if (std::fabs(height - lower) <= t) return lower;
    if (std::fabs(height - (h - upper)) <= t) return h - upper;
    if (height < 0) return 0.0;
    return std::min(height, h);
}

bool RbDetails::AddTableRow(tag_t curve, double distance, double height, double parameter, unsigned char parity,
                            bool reversed, int mode) {
    bool conflict = false;
    if (!rows.empty() && mode != 0) {
        const RbTable& last = rows.back();
        conflict = std::fabs(distance - last.distance) <= Tolerance() ||
                   (reversed ? parameter > last.parameter : parameter < last.parameter);
    }
    if (conflict && mode == 1) return false;
    if (conflict && mode == 2) rows.pop_back();
    RbTable row;
    row.distance = distance;
    row.height = height;
    row.parameter = parameter;
    row.curve = curve;
    row.lineParity = parity;
    row.distanceGridText =
        RbDetailsFormat(extension + distance, parms->GetGridTextPrecision(), parms->GetGridTextKeepTrailingZeroes());
    row.heightGridText = RbDetailsFormat(height, parms->GetGridTextPrecision(), parms->GetGridTextKeepTrailingZeroes());
    row.distanceTableText =
        RbDetailsFormat(extension + distance, parms->GetTableTextPrecision(), parms->GetTableTextKeepTrailingZeroes());
    row.heightTableText =
        RbDetailsFormat(height, parms->GetTableTextPrecision(), parms->GetTableTextKeepTrailingZeroes());
    rows.push_back(row);
    return !conflict;
}

std::vector<RbGridPoint> RbDetails::ComputeGridPoints(const SptCurveEvaluator& measuring, const SptCurveEvaluator& base,
                                                      bool reversed, double* length) const {
    const double L = measuring.GetLength();
    if (length) *length = L;
    const double spacing = parms->AskGridSpacing();
    const int n = spacing > 0 ? static_cast<int>(L / spacing) : 0;
    auto endRecord = [&](double parameter, double distance) {
        RbGridPoint r;
        r.parameter = parameter;
        r.distance = distance;
        const double t = base.GetLowerLimit() + (base.GetUpperLimit() - base.GetLowerLimit()) * parameter;
        base.EvaluatePointAndTangent(t, &r.point, &r.tangent);
        return r;
    };
    std::vector<RbGridPoint> out;
    out.push_back(reversed ? endRecord(1.0, L) : endRecord(0.0, 0.0));
    const double t = Tolerance();
    for (int k = 1; k <= n; ++k) {
        const double x = reversed ? L - k * spacing : k * spacing;
        if (!(x > t && x < L - t)) continue;
        RbGridPoint r;
        r.parameter = RbDetailsParameterAtLength(measuring, x);
        r.distance = x;
        measuring.EvaluatePointAndTangent(r.parameter, &r.point, &r.tangent);
        out.push_back(r);
    }
    out.push_back(reversed ? endRecord(0.0, 0.0) : endRecord(1.0, L));
    return out;
}

void RbDetails::ComputeTableRows() {
    rows.clear();
    rowCounts.clear();
    const bool reversed = beam->directionSign < -1e-10;
    std::vector<tag_t> order = beam->bendingLines;
    if (reversed && parms->GetMethod() == InverseBendingLines::NumberOfCurves) std::reverse(order.begin(), order.end());
    const bool rightToLeft = parms->GetMeasure() == InverseBendingLines::RightToLeft;
    const bool flip = reversed != rightToLeft;
    const SptCurveEvaluator& measuring = beam->MeasuringEvaluator();
    const SptCurveEvaluator& base = beam->baseEvaluator;
    double L = 0;
    const std::vector<RbGridPoint> records = ComputeGridPoints(measuring, base, reversed, &L);
    const double tol = Tolerance();
    unsigned char parity = 0;
    for (tag_t curve : order) {
        SptCurveEvaluator line;
        if (!line.Initialize(curve) || !(line.GetLength() > 10 * tol)) continue;
        const SptCurvePoint e0 = line.Evaluate(line.GetLowerLimit()), e1 = line.Evaluate(line.GetUpperLimit());
        Math::Point3 b0, b1;
        double r0 = 0, r1 = 0, unused = 0;
        base.GetClosestParameter(e0.position, &unused, &b0);
        base.GetClosestParameter(e1.position, &unused, &b1);
        measuring.GetClosestParameter(e0.position, &r0, nullptr);
        measuring.GetClosestParameter(e1.position, &r1, nullptr);
        if (std::fabs(r0 - r1) <= 1e-10) continue;
        double h0 = RbBeam::Distance(e0.position, b0), h1 = RbBeam::Distance(e1.position, b1);
        // The end nearer the first record (by measuring parameter) starts; a
        // tie goes to the line's end.
        const bool startAtEnd = std::fabs(r1 - records.front().parameter) <= std::fabs(r0 - records.front().parameter);
        double rs = startAtEnd ? r1 : r0, re = startAtEnd ? r0 : r1;
        double hs = startAtEnd ? h1 : h0, he = startAtEnd ? h0 : h1;
        double ds = measuring.GetLengthTo(rs), de = measuring.GetLengthTo(re);
        if (flip) {
            ds = L - ds;
            de = L - de;
        }
        ds = SnapDistance(ds, L, &rs);
        de = SnapDistance(de, L, &re);
        hs = ClampHeight(hs);
        he = ClampHeight(he);
        AddTableRow(curve, ds, hs, rs, parity, reversed, 0);
        unsigned count = 1;
        bool needEnd = true;
        const double lo = std::min(r0, r1) - 0.01, hi = std::max(r0, r1) + 0.01;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const RbGridPoint& r = records[i];
            SptCurvePoint onLine, onBase;
            const bool cutsLine = line.IntersectPlane(r.point, r.tangent, &onLine);
            if (r.parameter < lo || r.parameter > hi || !cutsLine) {
                if (count > 1) break;
                continue;
            }
            if (!base.IntersectPlane(r.point, r.tangent, &onBase)) continue;
            const double height = ClampHeight(RbBeam::Distance(onLine.position, onBase.position));
            const double distance = flip ? L - r.distance : r.distance;
            if (i == 0) continue;
            if (AddTableRow(curve, distance, height, r.parameter, parity, reversed, 2)) {
                ++count;
                if (i + 1 == records.size()) needEnd = false;
            }
        }
        if (needEnd && AddTableRow(curve, de, he, re, parity, reversed, 1)) ++count;
        rowCounts.push_back(count);
        parity = static_cast<unsigned char>(1 - parity);
    }
    if (rightToLeft) {
        std::reverse(rows.begin(), rows.end());
        std::reverse(rowCounts.begin(), rowCounts.end());
        if (rowCounts.size() % 2 == 0)
            for (RbTable& row : rows) row.lineParity = static_cast<unsigned char>(1 - row.lineParity);
    }
}

int RbDetails::Compute(double& totalHeight) {
    totalHeight = 0.0;
    int layer = 0;
    base_Layer_AskWork(&layer);
    int status = 0;
    try {
        applyExtension = parms->AskApplyExtension();
        extension = 0.0;
        diagramLength = beam->MeasuringEvaluator().GetLength();
        if (applyExtension) {
            extension = parms->AskExtension();
            diagramLength += 2 * extension;
        }
        ComputeTableRows();
    } catch (Error::Exception& e) {
        e.Acknowledge();
        status = e.askCode();
    }
    int now = 0;
    base_Layer_AskWork(&now);
    if (layer && now != layer) base_Layer_ChangeWork(layer);
    return status;
}

}  // namespace Ship
}  // namespace Vemo

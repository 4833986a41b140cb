// Record geometry: extents, range and the flip of a library record.
#include <cmath>
#include <cstring>
#include <strings.h>

#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_internal.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace Library {

namespace {

const double kStartMin = 10000.0, kStartMax = 0.0;

// Extents that the first point sets (each axis on its own: an arc may give
// an x extreme before any y).
struct Extents {
    double tol = 0;
    bool hasX = false, hasY = false;
    double xMin = kStartMin, xMax = kStartMax, yMin = kStartMin, yMax = kStartMax;
    void X(double x) {
        if (!hasX) {
            xMin = xMax = x;
            hasX = true;
        } else if (x > xMax + tol) {
            xMax = x;
        } else if (x < xMin - tol) {
            xMin = x;
        }
    }
    void Y(double y) {
        if (!hasY) {
            yMin = yMax = y;
            hasY = true;
        } else if (y > yMax + tol) {
            yMax = y;
        } else if (y < yMin - tol) {
            yMin = y;
        }
    }
};

struct Line {
    bool found = false;
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
};

double Dist2(const double a[3], const double b[3]) {
    double d = 0;
    for (int i = 0; i < 3; ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
    return d;
}

const char* RoleOf(const ZRK_value_s* item) {
    const ZRK_value_s* role = KBL_list_nth(item->payload.list, 6);
    return IsString(role) ? StringOf(role) : "";
}

// The record's curve items.
ZRK_list_s* CurvesOf(const ZRK_value_s* record) {
    const ZRK_value_s* curves = KBL_list_nth(record->payload.list, 2);
    return IsList(curves) ? curves->payload.list : nullptr;
}

void Measure(const ZRK_value_s* record, Extents& e) {
    for (ZRK_list_s* w = CurvesOf(record); w; w = w->next) {
        if (!IsList(&w->value)) continue;
        ZRK_list_s* item = w->value.payload.list;
        double p1[3], p2[3];
        if (KBL_list_length(item) == 6) {
            if (!PointOf(KBL_list_nth(item, 2), p1) || !PointOf(KBL_list_nth(item, 3), p2)) continue;
            e.X(p1[0]);
            e.Y(p1[1]);
            e.X(p2[0]);
            e.Y(p2[1]);
            continue;
        }
        const ZRK_value_s *r = KBL_list_nth(item, 2), *a0 = KBL_list_nth(item, 3), *a1 = KBL_list_nth(item, 4);
        double c[3], xd[3];
        if (!IsNumber(r) || !IsNumber(a0) || !IsNumber(a1) || !PointOf(KBL_list_nth(item, 5), c) ||
            !PointOf(KBL_list_nth(item, 6), xd))
            continue;
        const double radius = NumberOf(r);
        const double rotation = std::atan2(xd[1], xd[0]) * 57.29577951308235;
        double start = NumberOf(a0) + rotation, end = NumberOf(a1) + rotation;
        if (rotation < 0) {  // measured counterclockwise from +x, 0 up to 360
            start += 360;
            end += 360;
        }
        if (end > 360) e.X(c[0] + radius);
        if (start < 180 && end > 180) e.X(c[0] - radius);
        if (start < 90 && end > 90) e.Y(c[1] + radius);
        if (start < 270 && end > 270) e.Y(c[1] - radius);
    }
}

bool Flipped(const ZRK_value_s* record, const double xDir[3], double tol) {
    Line base, mould;
    for (ZRK_list_s* w = CurvesOf(record); w; w = w->next) {
        if (!IsList(&w->value) || KBL_list_length(w->value.payload.list) != 6) continue;
        Line l;
        if (!PointOf(KBL_list_nth(w->value.payload.list, 2), l.a) ||
            !PointOf(KBL_list_nth(w->value.payload.list, 3), l.b))
            continue;
        const char* role = RoleOf(&w->value);
        if (strcasecmp(role, "BASELINE") == 0) base = l;
        if (strcasecmp(role, "MOLDINGLINE") == 0) mould = l;
    }
    double dir[3];
    const bool cornerAtEnd = Dist2(mould.a, base.b) <= tol * tol || Dist2(mould.b, base.b) <= tol * tol;
    for (int i = 0; i < 3; ++i) dir[i] = cornerAtEnd ? base.a[i] - base.b[i] : base.b[i] - base.a[i];
    return dir[0] * xDir[0] + dir[1] * xDir[1] + dir[2] * xDir[2] < 0;
}

}  // namespace

bool MeasureRecord(const ZRK_value_s* record, double ext[4]) {
    Extents e;
    e.tol = MODL_ask_distance_tolerance();
    Measure(record, e);
    ext[0] = e.xMin;
    ext[1] = e.xMax;
    ext[2] = e.yMin;
    ext[3] = e.yMax;
    return true;
}

bool RecordIsFlipped(const ZRK_value_s* record, const double xDir[3]) {
    return Flipped(record, xDir, MODL_ask_distance_tolerance());
}

}  // namespace Library
}  // namespace Ship
}  // namespace Vemo

using namespace Vemo::Ship::Library;
using Vemo::Ship::OwnedValue;

int SHIP_LIBRARY_get_fixed_lib_section_dimensions(const char* library, const char* sketch, double* xMin,
                                                  double* xMax, double* yMin, double* yMax) {
    TemplateScope scope;
    OwnedValue list;
    if (!EvaluateKindList(library, list)) return SHIP_LIBRARY_ERR_NO_SKETCH;
    const ZRK_value_s* record = FindRecord(list.Get(), sketch);
    if (!record) return SHIP_LIBRARY_ERR_NO_SKETCH;
    double ext[4];
    MeasureRecord(record, ext);
    *xMin = ext[0];
    *xMax = ext[1];
    *yMin = ext[2];
    *yMax = ext[3];
    return 0;
}

int SHIP_LIBRARY_get_fixed_lib_range(const char* library, const char* sketch, double* width, double* height,
                                     bool* flipped) {
    TemplateScope scope;
    OwnedValue list;
    if (!EvaluateKindList(library, list)) return SHIP_LIBRARY_ERR_NO_SKETCH;
    const ZRK_value_s* record = FindRecord(list.Get(), sketch);
    if (!record) return SHIP_LIBRARY_ERR_NO_SKETCH;
    double ext[4];
    MeasureRecord(record, ext);
    *width = ext[1] - ext[0];
    *height = ext[3] - ext[2];
    const double x[3] = {1, 0, 0};
    *flipped = RecordIsFlipped(record, x);
    return 0;
}

bool SHIP_LIBRARY_sketch_is_flipped(const char* library, const Vemo::UString& sketch) {
    TemplateScope scope;
    OwnedValue list;
    if (!EvaluateKindList(library, list)) return false;
    const ZRK_value_s* record = FindRecord(list.Get(), sketch.utf8_str());
    const double x[3] = {1, 0, 0};
    return record && RecordIsFlipped(record, x);
}

// Record geometry: extents, range and the flip of a library record, and
// library and plate sections placed in a frame.
#include <cmath>
#include <cstring>
#include <strings.h>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_internal.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/csys.h"
#include "vemo/datum_csys.h"
#include "vemo/curve_eval.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/mtx.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace Library {

namespace {

// These values survive only on an axis that no curve touched. Such an axis reports 10000 to 0, a
// minimum above its maximum, so an extent taken as maximum minus minimum comes out as -10000.
const double kStartMin = 10000.0, kStartMax = 0.0;

// Extents that the first point sets (each axis on its own: an arc may give
// an x extreme before any y).
struct Extents {
    // An extreme moves only when a point lies beyond it by more than this. With tol 0.001 and xMax
    // 5, a point at 5.0005 leaves xMax at 5, so rounding noise in the record does not widen the
    // box.
    double tol = 0;
    bool hasX = false, hasY = false;
    double xMin = kStartMin, xMax = kStartMax, yMin = kStartMin, yMax = kStartMax;
    // The first value sets both ends. After that the minimum never exceeds the maximum, so one
    // value can pass at most one of them and the else-if chain is enough.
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

// Both ends start at the origin, so a line that was never filled in has zero length. Flipped
// relies on that when a record has no base line.
struct Line {
    bool found = false;
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
};

// Squared distance, so callers compare it with tol * tol and need no square root.
double Dist2(const double a[3], const double b[3]) {
    double d = 0;
    for (int i = 0; i < 3; ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
    return d;
}

// Gives an empty string when the entry is not a string, so callers can hand the result straight to
// strcasecmp.
const char* RoleOf(const ZRK_value_s* item) {
    const ZRK_value_s* role = KBL_list_nth(item->payload.list, 6);
    return IsString(role) ? StringOf(role) : "";
}

// The record's curve items.
ZRK_list_s* CurvesOf(const ZRK_value_s* record) {
    // A record whose second entry is not a list gives null, and the loops over the curves then run
    // zero times.
    const ZRK_value_s* curves = KBL_list_nth(record->payload.list, 2);
    return IsList(curves) ? curves->payload.list : nullptr;
}

// Length 6 marks a line item, with its end points at positions 2 and 3. Any other length is read
// as an arc: radius, start angle, end angle, centre and x direction at 2 to 6. Items with values
// of the wrong kind are skipped without an error.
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
        // The item's angles count from the arc's own x direction. Adding that direction's angle in
        // degrees turns them into angles from the record's +x axis.
        const double rotation = std::atan2(xd[1], xd[0]) * 57.29577951308235;
        double start = NumberOf(a0) + rotation, end = NumberOf(a1) + rotation;
        // atan2 gives -180 to 180. With x direction (0, -1) the rotation is -90, so an arc of 0 to
        // 180 becomes -90 to 90 and, after the shift, 270 to 450, which the tests below can place.
        if (rotation < 0) {  // measured counterclockwise from +x, 0 up to 360
            start += 360;
            end += 360;
        }
        // An arc adds only the axis extremes it sweeps across, not its end points; those count
        // only through lines that share them. For 270 to 450 this test adds the rightmost point.
        // For 270 to 360 the comparisons are strict, so nothing is added.
        if (end > 360) e.X(c[0] + radius);
        if (start < 180 && end > 180) e.X(c[0] - radius);
        if (start < 90 && end > 90) e.Y(c[1] + radius);
        if (start < 270 && end > 270) e.Y(c[1] - radius);
    }
}

// Directs the base line away from the corner it shares with the molding line and reports whether
// that runs against xDir. A base from (0,0) to (100,0) with a molding line starting at (100,0) has
// its corner at the end, so the direction is (-100,0) and the product with +x is negative:
// flipped. Without a base line the direction is zero and the answer is false.
bool Flipped(const ZRK_value_s* record, const double xDir[3], double tol) {
    Line base, mould;
    for (ZRK_list_s* w = CurvesOf(record); w; w = w->next) {
        if (!IsList(&w->value) || KBL_list_length(w->value.payload.list) != 6) continue;
        Line l;
        if (!PointOf(KBL_list_nth(w->value.payload.list, 2), l.a) ||
            !PointOf(KBL_list_nth(w->value.payload.list, 3), l.b))
            continue;
        const char* role = RoleOf(&w->value);
        // Roles match in any case, and a later item with the same role replaces an earlier one.
        if (strcasecmp(role, "BASELINE") == 0) base = l;
        if (strcasecmp(role, "MOLDINGLINE") == 0) mould = l;
    }
    double dir[3];
    // Only the end of the base line is tested. If the molding line does not meet it there, the
    // corner is taken to be at the start.
    const bool cornerAtEnd = Dist2(mould.a, base.b) <= tol * tol || Dist2(mould.b, base.b) <= tol * tol;
    for (int i = 0; i < 3; ++i) dir[i] = cornerAtEnd ? base.a[i] - base.b[i] : base.b[i] - base.a[i];
    return dir[0] * xDir[0] + dir[1] * xDir[1] + dir[2] * xDir[2] < 0;
}

}  // namespace

// Fills ext in the order xMin, xMax, yMin, yMax, which callers index by position. The result is
// true whatever the record holds, so it says nothing about whether a curve was found.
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

// xDir is compared with the record's own coordinates, before any placement in a frame.
bool RecordIsFlipped(const ZRK_value_s* record, const double xDir[3]) {
    return Flipped(record, xDir, MODL_ask_distance_tolerance());
}

}  // namespace Library
}  // namespace Ship
}  // namespace Vemo

namespace L = Vemo::Ship::Library;
using Vemo::Ship::OwnedValue;

// Returns 0 on success. When the record cannot be evaluated it returns the error code and leaves
// all four outputs untouched.
int SHIP_LIBRARY_get_fixed_lib_section_dimensions(const char* library, const char* sketch, double* xMin,
                                                  double* xMax, double* yMin, double* yMax) {
    // Declared before the owned value, so on leaving the function the value is destroyed first,
    // while the scope still exists.
    L::TemplateScope scope;
    OwnedValue owned;
    if (!L::EvaluateRecord(library, sketch, owned)) return SHIP_LIBRARY_ERR_NO_SKETCH;
    const ZRK_value_s* record = owned.Get();
    double ext[4];
    L::MeasureRecord(record, ext);
    *xMin = ext[0];
    *xMax = ext[1];
    *yMin = ext[2];
    *yMax = ext[3];
    return 0;
}

// Takes width and height as the differences of the measured extents, and judges the flip against
// the record's +x axis. On failure none of the outputs is written.
int SHIP_LIBRARY_get_fixed_lib_range(const char* library, const char* sketch, double* width, double* height,
                                     bool* flipped) {
    L::TemplateScope scope;
    OwnedValue owned;
    if (!L::EvaluateRecord(library, sketch, owned)) return SHIP_LIBRARY_ERR_NO_SKETCH;
    const ZRK_value_s* record = owned.Get();
    double ext[4];
    L::MeasureRecord(record, ext);
    *width = ext[1] - ext[0];
    *height = ext[3] - ext[2];
    const double x[3] = {1, 0, 0};
    *flipped = L::RecordIsFlipped(record, x);
    return 0;
}

// A record that cannot be evaluated also gives false, so callers cannot tell it from a profile
// that is not flipped.
bool SHIP_LIBRARY_sketch_is_flipped(const char* library, const Vemo::UString& sketch) {
    L::TemplateScope scope;
    OwnedValue record;
    if (!L::EvaluateRecord(library, sketch.utf8_str(), record)) return false;
    const double x[3] = {1, 0, 0};
    return L::RecordIsFlipped(record.Get(), x);
}

namespace Vemo {
namespace Ship {
namespace Library {
namespace {

// Record angles are in degrees, while the arcs are created from angles multiplied by this.
const double kDegToRad = 0.01745329251994328;

// A placement frame: origin and rows X, Y, Z.
struct Frame {
    double o[3] = {0, 0, 0};
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Computes origin + p0 * X + p1 * Y + p2 * Z. With origin (10,0,0), X (0,1,0) and Y (-1,0,0),
    // the point (2,3,0) lands on (7,2,0). The output must not be the same array as the input,
    // because out[0] is written before p[0] is read again.
    void Point(const double p[3], double out[3]) const {
        for (int i = 0; i < 3; ++i) out[i] = o[i] + p[0] * m[i] + p[1] * m[3 + i] + p[2] * m[6 + i];
    }
    // Leaves the origin out, since a direction turns with the frame but does not move with it.
    // Here too the output must be a separate array.
    void Direction(const double d[3], double out[3]) const {
        for (int i = 0; i < 3; ++i) out[i] = d[0] * m[i] + d[1] * m[3 + i] + d[2] * m[6 + i];
    }
};

// The frame of a coordinate system, or of the one a feature made (a datum
// coordinate system feature). False when the tag gives none.
bool FrameOfCsys(tag_t csys, Frame& f) {
    // The tag is tried in order as a coordinate system, as a datum coordinate system feature, and
    // last as an object of some other feature, where the first curve that answers as a coordinate
    // system wins.
    if (CSYS_ask(csys, f.o, f.m)) return true;
    if (DATUM_CSYS_is_feature(csys)) return DATUM_CSYS_ask_placement(csys, f.o, f.m);
    Vemo::FEATURE_RECORD* record = FREC_ask_frec_of_object(csys);
    if (!record) return false;
    for (tag_t c : CM_ask_curves_of_feature(record))
        if (CSYS_ask(c, f.o, f.m)) return true;
    return false;
}

// If the two directions give no matrix, this returns false before the origin is copied, so the
// frame must not be used then.
bool FrameOfVectors(const double x[3], const double y[3], const double origin[3], Frame& f) {
    if (!MTX3_init(x, y, f.m)) return false;
    for (int i = 0; i < 3; ++i) f.o[i] = origin[i];
    return true;
}

// Callers go on to use the frame without another check, so they depend on ERROR_raise not
// returning.
void FrameOrRaise(bool ok) {
    if (!ok) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "The placement gives no coordinate frame.");
}

// Whether the curve behind the section's first output curve came from an
// earlier profile generation.
bool FirstOutputHasLegacyIndex(tag_t section) {
    const std::vector<tag_t> outputs = SC_section_ask_all_members(section);
    // The index is read from the source curve behind the output, not from the output itself. -1
    // means no index, so a stored index of 0 counts as present.
    return !outputs.empty() && library_legacy_curve_index(SC_section_ask_curve_source(section, outputs.front())) != -1;
}

// Whether the output curve joins the two points (either way round).
bool Joins(tag_t curve, const double a[3], const double b[3], double tol2) {
    double s[3], e[3], mid[3];
    SHIP_UTILS_ask_curve_end_and_mid_points(curve, s, e, mid);
    return (Dist2(s, a) <= tol2 && Dist2(e, b) <= tol2) || (Dist2(s, b) <= tol2 && Dist2(e, a) <= tol2);
}

// The key is either the output's tag or its position counted from 1, so outputs[0] is stored under
// 1. An entry already under that key is overwritten.
void StoreRole(SHIP_LIBRARY_curve_role_map_t& map, const std::vector<tag_t>& outputs, std::size_t at, bool keyByTag,
               const char* role) {
    map[keyByTag ? static_cast<unsigned int>(outputs[at]) : static_cast<unsigned int>(at + 1)] = role;
}

// A created line with its ends already in placed coordinates, kept so that the corner and start
// point can be worked out without asking the curve again.
struct Placed {
    tag_t curve = NULL_TAG;
    double a1[3] = {0, 0, 0}, a2[3] = {0, 0, 0};
};

// Fills an empty section with the curves as one rule of their own (the
// library's curves, which it does not follow), starting at `start`.
void FillSection(tag_t section, const std::vector<tag_t>& curves, tag_t start, const double help[3]) {
    SC_section_set_associative(section, false);
    SC_section_add_curves_rule(section, curves, 1e-8, 1e-8, 1e-10, nullptr);
    SC_section_set_start(section, start, help);
}

// Creates the record's curves in the frame, then either hands them to the edit of a section that
// already has members or fills an empty one and fixes its start and direction. Width and height
// come from the record's extents and are written only once at least one curve exists.
void BuildSection(tag_t section, const char* library, const char* sketch, const Frame& frame, double* width,
                  double* height) {
    const double tol = MODL_ask_distance_tolerance();
    // Counted before anything is created; this decides below between editing and filling.
    const std::size_t existing = SC_section_ask_all_members(section).size();
    std::vector<tag_t> created;
    Placed base, mould, first;
    bool haveBase = false, haveMould = false, haveFirst = false;
    double ext[4];
    {
        // The record is read inside this block only. What is needed later, the extents and the
        // placed lines, is copied out before the scope and the value end.
        TemplateScope scope;
        OwnedValue owned;
        if (!EvaluateRecord(library, sketch, owned)) {
            // A library not loaded leaves the section as it is; a record
            // missing from a loaded one is an error.
            OwnedValue list;
            if (!EvaluateKindList(library, list)) return;
            ERROR_raise(__FILE__, __LINE__, SHIP_LIBRARY_ERR_NO_SKETCH, nullptr);
        }
        const ZRK_value_s* record = owned.Get();
        MeasureRecord(record, ext);
        for (ZRK_list_s* w = CurvesOf(record); w; w = w->next) {
            if (!IsList(&w->value)) continue;
            ZRK_list_s* item = w->value.payload.list;
            if (KBL_list_length(item) == 6) {
                double p1[3], p2[3];
                if (!PointOf(KBL_list_nth(item, 2), p1) || !PointOf(KBL_list_nth(item, 3), p2)) continue;
                Placed line;
                frame.Point(p1, line.a1);
                frame.Point(p2, line.a2);
                // Creation happens between ToUser and ToTemplate, and the walk over the record
                // goes on in the template state. The continue statements lie outside this pair, so
                // a skipped item cannot leave the scope switched.
                scope.ToUser();
                line.curve = CURVE_create_line(line.a1, line.a2);
                PART_set_layer(line.curve, SHIP_LIBRARY_LAYER);
                created.push_back(line.curve);
                scope.ToTemplate();
                const char* role = RoleOf(&w->value);
                if (strcasecmp(role, "BASELINE") == 0) {
                    base = line;
                    haveBase = true;
                } else if (strcasecmp(role, "MOLDINGLINE") == 0) {
                    mould = line;
                    haveMould = true;
                }
                // The first line, whatever its role, is the fallback start for records that lack a
                // base or molding line. Arcs do not count.
                if (!haveFirst) {
                    first = line;
                    haveFirst = true;
                }
                continue;
            }
            const ZRK_value_s *r = KBL_list_nth(item, 2), *a0 = KBL_list_nth(item, 3), *a1 = KBL_list_nth(item, 4);
            double c[3], xd[3], yd[3];
            if (!IsNumber(r) || !IsNumber(a0) || !IsNumber(a1) || !PointOf(KBL_list_nth(item, 5), c) ||
                !PointOf(KBL_list_nth(item, 6), xd) || !PointOf(KBL_list_nth(item, 7), yd))
                continue;
            double centre[3], x[3], y[3], m[9];
            // The centre is a position and takes the origin shift; the two axes are directions and
            // only turn.
            frame.Point(c, centre);
            frame.Direction(xd, x);
            frame.Direction(yd, y);
            scope.ToUser();
            if (MTX3_init(x, y, m)) {
                const tag_t matrix = ES_create_matrix_in_part(CONTEXT_ask_work_part(), m);
                // A radius within the tolerance gives no arc. The sign of the radius is dropped,
                // so -5 and 5 give the same circle.
                if (std::fabs(NumberOf(r)) > tol) {
                    const tag_t arc = CURVE_create_arc(matrix, centre, std::fabs(NumberOf(r)), NumberOf(a0) * kDegToRad,
                                                       NumberOf(a1) * kDegToRad);
                    PART_set_layer(arc, SHIP_LIBRARY_LAYER);
                    created.push_back(arc);
                }
            }
            scope.ToTemplate();
        }
    }
    // Reached with no curve when every item was skipped. The check comes before width and height
    // are written.
    if (created.empty()) ERROR_raise(__FILE__, __LINE__, SHIP_LIBRARY_ERR_NO_SKETCH, nullptr);
    *width = ext[1] - ext[0];
    *height = ext[3] - ext[2];

    double help[3] = {0, 0, 0};
    const bool roles = haveBase && haveMould;
    if (roles) {
        // Puts the molding line first and the base line next to it. A section whose first output
        // carries a legacy index keeps the record's order instead, because the edit below pairs
        // curves by that index.
        if (existing == 0 || !FirstOutputHasLegacyIndex(section))
            SHIP_LIBRARY_sortSectionCurves(created, mould.curve, base.curve);
        // The help point is the molding line's end away from the corner. With the molding line
        // from (0,0) to (0,50) and the base starting at (0,0), it is (0,50).
        const bool a1AtCorner = Dist2(mould.a1, base.a1) <= tol * tol || Dist2(mould.a1, base.a2) <= tol * tol;
        for (int i = 0; i < 3; ++i) help[i] = a1AtCorner ? mould.a2[i] : mould.a1[i];
    } else if (haveFirst) {
        for (int i = 0; i < 3; ++i) help[i] = first.a1[i];
    }
    // An existing section is edited so that its curves can stay, and the direction check further
    // down is not run for it.
    if (existing > 0) {
        SHIP_LIBRARY_edit_dumb_section(section, created, haveMould ? mould.curve : NULL_TAG, help);
        return;
    }
    double reference[3];
    if (roles) {
        FillSection(section, created, mould.curve, help);
        // With both roles known, the start direction is judged against the frame's Y axis.
        for (int i = 0; i < 3; ++i) reference[i] = frame.m[3 + i];
    } else if (haveFirst) {
        FillSection(section, created, first.curve, help);
        for (int i = 0; i < 3; ++i) reference[i] = first.a2[i] - first.a1[i];
    } else {
        // Only arcs were created, so there is no line to start from and no direction to compare;
        // the section keeps the start it gets by itself.
        SC_section_set_associative(section, false);
        SC_section_add_curves_rule(section, created, 1e-8, 1e-8, 1e-10, nullptr);
        return;
    }
    double direction[3];
    // The section has to start against the reference. With Y as (0,1,0), a start direction of
    // (0,1,0) gives 1 and the loop is reversed, while (0,-1,0) gives -1 and stays.
    if (SC_section_ask_start_direction(section, direction) &&
        direction[0] * reference[0] + direction[1] * reference[1] + direction[2] * reference[2] > 1e-10)
        SC_section_reverse_first_loop(section);
}

// Corners P0, P1, P2, P3 of a plate rectangle in the frame.
void PlateCorners(double h, double t, int option, const Frame& frame, double p[4][3]) {
    double x0 = 0, x1 = t, y1 = h;
    if (option == 1) {
        x0 = -h / 2;
        x1 = h / 2;
        y1 = t;
    } else if (option >= 2) {
        x1 = h;
        y1 = t;
    }
    const double local[4][3] = {{x0, 0, 0}, {x1, 0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    for (int k = 0; k < 4; ++k) frame.Point(local[k], p[k]);
}

void BuildPlateRectangle(tag_t section, double h, double t, const Frame& frame, int option) {
    double p[4][3];
    PlateCorners(h, t, option, frame, p);
    // Each side begins where the one before it ends: P3 to P0, P0 to P1, P1 to P2, P2 to P3. The
    // four lines thus form one closed loop starting at P3.
    const int ends[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
    tag_t l[4];
    for (int k = 0; k < 4; ++k) {
        l[k] = CURVE_create_line(p[ends[k][0]], p[ends[k][1]]);
        PART_set_layer(l[k], SHIP_LIBRARY_LAYER);
    }
    const bool existing = !SC_section_ask_all_members(section).empty();
    std::vector<tag_t> curves{l[0], l[1], l[2], l[3]};
    // Sections with a legacy index run the other way round from the same first side, so the new
    // lines are listed in that order before they are paired with the old ones.
    if (existing && FirstOutputHasLegacyIndex(section)) curves = {l[0], l[3], l[2], l[1]};
    if (existing) {
        // P3 is the starting end of the first side, so it serves as help point both here and for a
        // new section.
        SHIP_LIBRARY_edit_dumb_section(section, curves, l[0], p[3]);
        return;
    }
    FillSection(section, curves, l[0], p[3]);
    SC_section_order_loops(section);
}

}  // namespace

}  // namespace Library
}  // namespace Ship
}  // namespace Vemo

// The frame is settled before any curve is created, so a tag that gives no frame raises an error
// with the section unchanged.
void SHIP_LIBRARY_get_fixed_lib_section(tag_t section, const char* library, const char* sketch, tag_t csys,
                                        double* width, double* height) {
    L::Frame frame;
    L::FrameOrRaise(L::FrameOfCsys(csys, frame));
    L::BuildSection(section, library, sketch, frame, width, height);
}

// Same build as from a coordinate system, with the frame made from two directions and an origin.
void SHIP_LIBRARY_get_fixed_lib_section_via_vectors(tag_t section, const char* library, const char* sketch,
                                                    const double xDir[3], const double yDir[3],
                                                    const double origin[3], double* width, double* height) {
    L::Frame frame;
    L::FrameOrRaise(L::FrameOfVectors(xDir, yDir, origin, frame));
    L::BuildSection(section, library, sketch, frame, width, height);
}

// The result is the profile's flip, not success: false also comes back when the frame or the
// record cannot be had. Roles are added to the map without clearing what it already holds.
bool SHIP_LIBRARY_get_profile_section_curve_to_attr_map(tag_t section, const char* library, const char* sketch,
                                                        tag_t csys, SHIP_LIBRARY_curve_role_map_t& map,
                                                        bool keyByTag) {
    const std::vector<tag_t> outputs = SC_section_ask_all_members(section);
    L::Frame frame;
    if (!L::FrameOfCsys(csys, frame)) return false;
    const double tol = MODL_ask_distance_tolerance();
    L::TemplateScope scope;
    OwnedValue owned;
    if (!L::EvaluateRecord(library, sketch, owned)) return false;
    const ZRK_value_s* record = owned.Get();
    for (ZRK_list_s* w = L::CurvesOf(record); w; w = w->next) {
        // Only line items carry a role here, so arcs get no entry.
        if (!L::IsList(&w->value) || KBL_list_length(w->value.payload.list) != 6) continue;
        double p1[3], p2[3], a1[3], a2[3];
        if (!L::PointOf(KBL_list_nth(w->value.payload.list, 2), p1) ||
            !L::PointOf(KBL_list_nth(w->value.payload.list, 3), p2))
            continue;
        frame.Point(p1, a1);
        frame.Point(p2, a2);
        // The record's line is placed and matched to the first output line with the same ends. A
        // match is stored even if its role is empty, and a line without a match is passed over.
        for (std::size_t k = 0; k < outputs.size(); ++k)
            if (OBJ_ask_type(outputs[k]) == OBJ_TYPE_LINE && L::Joins(outputs[k], a1, a2, tol * tol)) {
                L::StoreRole(map, outputs, k, keyByTag, L::RoleOf(&w->value));
                break;
            }
    }
    // Placing keeps lengths and angles, so the record's own flip is the
    // placed one.
    const double x[3] = {1, 0, 0};
    return L::RecordIsFlipped(record, x);
}

// Option picks how the rectangle lies in the frame, and the same value must go to the role map for
// the sides to match.
void SHIP_LIBRARY_get_plate_section(tag_t section, double height, double thickness, tag_t csys, int option) {
    L::Frame frame;
    L::FrameOrRaise(L::FrameOfCsys(csys, frame));
    L::BuildPlateRectangle(section, height, thickness, frame, option);
}

void SHIP_LIBRARY_get_plate_section_via_vectors(tag_t section, double height, double thickness, const double xDir[3],
                                                const double yDir[3], const double origin[3], int option) {
    L::Frame frame;
    L::FrameOrRaise(L::FrameOfVectors(xDir, yDir, origin, frame));
    L::BuildPlateRectangle(section, height, thickness, frame, option);
}

// Works out the corners again instead of reading them from the section, so height, thickness,
// frame and option must be those the section was built with. Otherwise no side matches and the map
// stays as it was.
void SHIP_LIBRARY_get_plate_section_curve_to_attr_map(tag_t section, double height, double thickness, tag_t csys,
                                                      int option, SHIP_LIBRARY_curve_role_map_t& map, bool keyByTag) {
    L::Frame frame;
    // Without a section or a frame there are no curves to give roles.
    if (!section || !L::FrameOfCsys(csys, frame)) return;
    double p[4][3];
    L::PlateCorners(height, thickness, option, frame, p);
    const double tol = MODL_ask_distance_tolerance();
    const std::vector<tag_t> outputs = SC_section_ask_all_members(section);
    // The side of length h is the molding line: along x from option 1 up,
    // along y for 0 and below, as the rectangle is laid out.
    const char* along = option > 0 ? "MOLDINGLINE" : "BASELINE";
    const char* across = option > 0 ? "BASELINE" : "MOLDINGLINE";
    // Only the two sides that meet at P0 get a role: P0 to P1 first, then P0 to P3. The opposite
    // sides stay out of the map.
    for (int side = 0; side < 2; ++side) {
        const double* other = side == 0 ? p[1] : p[3];
        for (std::size_t k = 0; k < outputs.size(); ++k)
            if (OBJ_ask_type(outputs[k]) == OBJ_TYPE_LINE && L::Joins(outputs[k], p[0], other, tol * tol)) {
                L::StoreRole(map, outputs, k, keyByTag, side == 0 ? along : across);
                break;
            }
    }
}

// Places the curve's two ends in the frame and looks for the output that has both. NULL_TAG means
// no frame, no evaluator or no match.
tag_t SHIP_LIBRARY_get_translated_output_curve(tag_t curve, tag_t section, tag_t csys) {
    L::Frame frame;
    if (!L::FrameOfCsys(csys, frame)) return NULL_TAG;
    double ends[2][3];
    if (SKETCH_is_curve(curve)) {
        SKETCH_ask_curve_ends(curve, ends[0], ends[1]);
    } else {
        EVC_p_t evaluator = nullptr;
        if (EVC_initialize(curve, &evaluator) != 0 || !evaluator) return NULL_TAG;
        double limits[2];
        EVC_ask_curve_limits(evaluator, limits);
        // Order 0 asks for the position alone, so no derivative array is passed.
        EVC_evaluate(evaluator, 0, limits[0], ends[0], nullptr);
        EVC_evaluate(evaluator, 0, limits[1], ends[1], nullptr);
        // Freed before the search, so the returns below need no cleanup.
        EVC_free(evaluator);
    }
    double a[3], b[3];
    frame.Point(ends[0], a);
    frame.Point(ends[1], b);
    const double tol = MODL_ask_distance_tolerance();
    for (tag_t output : SC_section_ask_all_members(section)) {
        double s[3], e[3], mid[3];
        SHIP_UTILS_ask_curve_end_and_mid_points(output, s, e, mid);
        // Each placed end may lie at either end of the output, so direction does not matter. The
        // shape between the ends is not compared, and the first output that fits is returned.
        const bool hasA = L::Dist2(s, a) <= tol * tol || L::Dist2(e, a) <= tol * tol;
        const bool hasB = L::Dist2(s, b) <= tol * tol || L::Dist2(e, b) <= tol * tol;
        if (hasA && hasB) return output;
    }
    return NULL_TAG;
}

/*
 * Keeps two process-wide lists of temporary display items, markers and triads. The display
 * functions only check their arguments and append; bad input raises before anything is stored, so
 * the lists hold finite points, palette colours and unit axes. Readers get copies of the lists,
 * and erasing empties both before it clears the display.
 */
#include "vemo/temp_markers.h"

#include <cmath>

#include "vemo/display.h"
#include "vemo/error.h"

namespace {
const char kTempMarkerSource[] = "host/part/temp_markers";

std::vector<DSS_TEMP_marker_s>& markers() {
    static std::vector<DSS_TEMP_marker_s> m;
    return m;
}
std::vector<DSS_TEMP_triad_s>& triads() {
    static std::vector<DSS_TEMP_triad_s> t;
    return t;
}

// The null test comes first, so a missing array is reported like a non-finite one instead of being
// read.
bool finite3(const double* v) { return v && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }
double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// The output must not be one of the inputs, since they are still read after out[0] is written.
void cross3(const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void checkColour(int colour) {
    if (colour < 1 || colour > DSS_TEMP_PALETTE_SIZE)
        ERROR_raisef(kTempMarkerSource, __LINE__, ERROR_INVALID_ARGUMENT, "Colour %d is outside the palette (1..%d)",
                     colour, DSS_TEMP_PALETTE_SIZE);
}
}  // namespace

// Clamps instead of raising: 0 becomes 1, and a number past the palette becomes its last colour.
int DSS_TEMP_ask_nearest_colour(int colour) {
    if (colour < 1) return 1;
    if (colour > DSS_TEMP_PALETTE_SIZE) return DSS_TEMP_PALETTE_SIZE;
    return colour;
}

void DSS_TEMP_display_marker(const double point[3], int kind, int colour) {
    if (!finite3(point))
        ERROR_raisef(kTempMarkerSource, __LINE__, ERROR_INVALID_ARGUMENT, "A marker needs a finite point");
    if (kind < DSS_TEMP_MARKER_ASTERISK || kind > DSS_TEMP_MARKER_POINT)
        ERROR_raisef(kTempMarkerSource, __LINE__, ERROR_INVALID_ARGUMENT, "Unknown marker kind %d", kind);
    checkColour(colour);
    markers().push_back({{point[0], point[1], point[2]}, kind, colour});
}

void DSS_TEMP_display_triad(const double origin[3], const double xAxis[3], const double yAxis[3],
                            const char* const labels[3], double scale, int colour) {
    if (!finite3(origin) || !finite3(xAxis) || !finite3(yAxis))
        ERROR_raisef(kTempMarkerSource, __LINE__, ERROR_INVALID_ARGUMENT, "A triad needs a finite origin and axes");
    // Written as a negated comparison so that NaN is refused along with zero and negative scales.
    if (!(scale > 0.0) || !std::isfinite(scale))
        ERROR_raisef(kTempMarkerSource, __LINE__, ERROR_INVALID_ARGUMENT, "A triad's scale must be positive");
    checkColour(colour);
    const double xLength = std::sqrt(dot3(xAxis, xAxis));
    const double yLength = std::sqrt(dot3(yAxis, yAxis));
    if (xLength < 1e-12 || yLength < 1e-12)
        ERROR_raisef(kTempMarkerSource, __LINE__, ERROR_INVALID_ARGUMENT, "A triad's axes must not be zero");
    DSS_TEMP_triad_s t{};
    for (int i = 0; i < 3; ++i) t.origin[i] = origin[i];
    for (int i = 0; i < 3; ++i) t.xAxis[i] = xAxis[i] / xLength;
    double z[3];
    // The x axis keeps its direction and y is squared up to it. For x = (2,0,0) and y = (1,1,0), x
    // becomes (1,0,0), z (0,0,1) and y (0,1,0).
    cross3(t.xAxis, yAxis, z);
    const double zLength = std::sqrt(dot3(z, z));
    // The length of z is that of yAxis times the sine of the angle between the axes, so scaling by
    // yLength makes this a test of the angle alone.
    if (zLength < 1e-9 * yLength)
        ERROR_raisef(kTempMarkerSource, __LINE__, ERROR_INVALID_ARGUMENT, "A triad's axes must not be parallel");
    for (int i = 0; i < 3; ++i) t.zAxis[i] = z[i] / zLength;
    cross3(t.zAxis, t.xAxis, t.yAxis);
    for (int i = 0; i < 3; ++i) t.labels[i] = labels && labels[i] ? labels[i] : "";
    t.scale = scale;
    t.colour = colour;
    triads().push_back(t);
}

std::vector<DSS_TEMP_marker_s> DSS_TEMP_ask_markers() { return markers(); }
std::vector<DSS_TEMP_triad_s> DSS_TEMP_ask_triads() { return triads(); }

void DSS_TEMP_erase() {
    markers().clear();
    triads().clear();
    DSS_TEMP_clear();
}

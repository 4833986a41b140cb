// Temporary markers and coordinate-system triads: pictures a dialog shows
// while the user edits (points found, the frames of placed objects). They are
// not part of the model, are never stored, and go with the next erase of the
// temporary display. Like the temporary display of bodies (display.h), this
// host draws none and records what was shown, for callers and tests to read.
#pragma once
#include <string>
#include <vector>

// Marker shapes.
enum DSS_TEMP_marker_kind_t {
    DSS_TEMP_MARKER_ASTERISK = 1,
    DSS_TEMP_MARKER_PLUS = 2,
    DSS_TEMP_MARKER_CROSS = 3,
    DSS_TEMP_MARKER_CIRCLE = 4,
    DSS_TEMP_MARKER_POINT = 5
};

// The display's palette holds the colours 1..216.
constexpr int DSS_TEMP_PALETTE_SIZE = 216;

struct DSS_TEMP_marker_s {
    double point[3];
    int kind;
    int colour;
};

// A triad: three axes from one origin, each drawn with its label; the third
// axis is the cross product of the first two, so the triad is right-handed.
struct DSS_TEMP_triad_s {
    double origin[3];
    double xAxis[3];  // unit vectors
    double yAxis[3];
    double zAxis[3];
    std::string labels[3];
    double scale;  // of the triad's drawn size
    int colour;
};

// The palette colour nearest to a colour index: the index itself inside the
// palette, else the nearer end of it.
int DSS_TEMP_ask_nearest_colour(int colour);

// Shows a marker at a point (part units). Raises ERROR_INVALID_ARGUMENT for
// a missing or non-finite point, an unknown kind or a colour outside the
// palette.
void DSS_TEMP_display_marker(const double point[3], int kind, int colour);

// Shows a triad at an origin with X and Y axes (any length; they are stored
// unitized and the Y axis is made square to X), labels for X, Y and Z (null:
// no label), a scale and a colour. Raises ERROR_INVALID_ARGUMENT for a
// missing or non-finite origin or axis, a zero axis, parallel axes, a scale
// that is not positive or a colour outside the palette.
void DSS_TEMP_display_triad(const double origin[3], const double xAxis[3], const double yAxis[3],
                            const char* const labels[3], double scale, int colour);

// What is shown since the last erase, oldest first.
std::vector<DSS_TEMP_marker_s> DSS_TEMP_ask_markers();
std::vector<DSS_TEMP_triad_s> DSS_TEMP_ask_triads();

// Erases the whole temporary display: markers, triads and the temporary
// pictures of bodies (DSS_TEMP_display_lithon).
void DSS_TEMP_erase();

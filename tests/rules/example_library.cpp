/*
 * Turns lists of corner points into sketch features and saves them as a library part. Sketch adds
 * to whatever work part is set, so Write makes its new part the work part before the first call,
 * then saves and closes it.
 */
#include "example_library.h"

#include <cstdio>

#include "vemo/attr.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"

namespace ExampleLibrary {

Vemo::FEATURE_RECORD* Sketch(const char* name, const std::vector<Pt>& pts, bool closed,
                             const std::vector<const char*>& roles) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const tag_t sketch = SKETCH_create(o, x, y);
    OBJ_set_name(sketch, name);
    // A closed outline has as many lines as points, an open one has one fewer. The list must not
    // be empty, as the subtraction is unsigned.
    const std::size_t n = closed ? pts.size() : pts.size() - 1;
    for (std::size_t i = 0; i < n; ++i) {
        const Pt& a = pts[i];
        const Pt& b = pts[(i + 1) % pts.size()];
        const double s[2] = {a.x, a.y}, e[2] = {b.x, b.y};
        const tag_t line = SKETCH_add_line(sketch, s, e, false);
        // Roles go by line index; a short list or a null entry leaves lines without one. In
        // L_90x9, index 5 is the closing line from (0, 90) to (0, 0), the MOLDINGLINE.
        if (i < roles.size() && roles[i])
            Vemo::Attr::SetUserAttribute(line, "", "MK_TYPE", Vemo::Attr::Value(Vemo::UString(roles[i])));
    }
    return SKETCH_create_feature(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), sketch);
}

void Write(const std::string& path, bool withRefused) {
    std::remove(path.c_str());
    Vemo::PART_part* part = PART_create_part(path.c_str(), PART_UNITS_METRIC);
    CONTEXT_set_work_part(part);
    Sketch("L_90x9", {{0, 0}, {90, 0}, {90, 9}, {9, 9}, {9, 90}, {0, 90}}, true,
           {"BASELINE", nullptr, nullptr, nullptr, nullptr, "MOLDINGLINE"});
    Sketch("FB_100x10", {{0, 0}, {10, 0}, {10, 100}, {0, 100}}, true);
    if (withRefused) {
        Sketch("OPEN_1", {{0, 0}, {10, 0}, {10, 10}}, false);
        Sketch("NOSIZE", {{0, 0}, {10, 0}, {10, 10}}, true);
    }
    PART_save(part);
    PART_close(part);
}

}  // namespace ExampleLibrary

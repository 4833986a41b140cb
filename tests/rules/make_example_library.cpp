// Writes the profile library part of the update-library example journal: an
// L profile with its roles, a flat bar whose roles are found at its origin,
// an open sketch and a sketch whose name has no size.
#include <cstdio>
#include <string>
#include <vector>

#include "vemo/attr.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"

namespace {

struct Pt {
    double x, y;
};

void Sketch(Vemo::PART_part* part, const char* name, const std::vector<Pt>& pts, bool closed,
            const std::vector<const char*>& roles) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const tag_t sketch = SKETCH_create(o, x, y);
    OBJ_set_name(sketch, name);
    const std::size_t n = closed ? pts.size() : pts.size() - 1;
    for (std::size_t i = 0; i < n; ++i) {
        const double s[2] = {pts[i].x, pts[i].y}, e[2] = {pts[(i + 1) % pts.size()].x, pts[(i + 1) % pts.size()].y};
        const tag_t line = SKETCH_add_line(sketch, s, e, false);
        if (i < roles.size() && roles[i])
            Vemo::Attr::SetUserAttribute(line, "", "MK_TYPE", Vemo::Attr::Value(Vemo::UString(roles[i])));
    }
    SKETCH_create_feature(PART_ask_cm_part_of_part_p(part), sketch);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_example_library LIBRARY.prt\n");
        return 2;
    }
    std::remove(argv[1]);
    Vemo::PART_part* part = PART_create_part(argv[1], PART_UNITS_METRIC);
    CONTEXT_set_work_part(part);
    Sketch(part, "L_90x9", {{0, 0}, {90, 0}, {90, 9}, {9, 9}, {9, 90}, {0, 90}}, true,
           {"BASELINE", nullptr, nullptr, nullptr, nullptr, "MOLDINGLINE"});
    Sketch(part, "FB_100x10", {{0, 0}, {10, 0}, {10, 100}, {0, 100}}, true, {});
    Sketch(part, "OPEN_1", {{0, 0}, {10, 0}, {10, 10}}, false, {});
    Sketch(part, "NOSIZE", {{0, 0}, {10, 0}, {10, 10}}, true, {});
    PART_save(part);
    PART_close(part);
    std::printf("wrote %s\n", argv[1]);
    return 0;
}

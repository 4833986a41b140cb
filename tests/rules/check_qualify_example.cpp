// Reads back what the qualify-and-copy example journal left in its folder:
// the section part's sketch carries the role attributes the qualify-sketch
// builder wrote, and the assembly holds the original section part and a
// copy of it, a part of its own in its own file, moved onto the second
// frame plane, whose sketch carries the same roles. Prints what it finds and
// exits with 1 at the first difference.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/sketch.h"

using namespace Vemo;

namespace {

int g_faults = 0;

void Expect(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAULT", what.c_str());
    if (!ok) ++g_faults;
}

std::string Role(tag_t curve, const char* title) {
    Attr::UserAttribute a;
    return Attr::GetUserAttribute(curve, title, Attr::TYPE_STRING, &a) ? a.value.GetString().str() : "";
}

// The roles of the section's lines, by their ends; every other member has
// none.
struct Expected {
    double start[2], end[2];
    const char* type;
    const char* axis;
};
const Expected kRoles[] = {{{0, 0}, {90, 0}, "BASELINE", ""},
                           {{0, 90}, {0, 0}, "MOLDINGLINE", ""},
                           {{9, 90}, {0, 90}, "TOPLINE", "SHEAR"}};

void CheckSection(PART_part* part) {
    const std::string name = PART_ask_name(part).str();
    std::vector<tag_t> sketches = OBJ_ask_objects_of_type(part, OBJ_TYPE_SKETCH);
    Expect(sketches.size() == 1 && OBJ_ask_name(sketches[0]).str() == "L_90x9", name + " holds the sketch L_90x9");
    if (sketches.size() != 1) return;
    int lines = 0, arcs = 0, points = 0, roles = 0;
    for (tag_t member : SKETCH_ask_geometry(sketches[0])) {
        int kind = SKETCH_ask_curve_kind(member);
        lines += kind == SKETCH_CURVE_LINE;
        arcs += kind == SKETCH_CURVE_ARC;
        points += kind == SKETCH_CURVE_POINT;
        const Expected* expected = nullptr;
        if (kind == SKETCH_CURVE_LINE) {
            double s[3], e[3];
            SKETCH_ask_line(member, s, e);
            for (const Expected& r : kRoles)
                if (std::hypot(s[0] - r.start[0], s[1] - r.start[1]) < 1e-9 &&
                    std::hypot(e[0] - r.end[0], e[1] - r.end[1]) < 1e-9)
                    expected = &r;
        }
        const std::string type = Role(member, "MK_TYPE"), axis = Role(member, "MK_AXIS");
        if (expected) {
            ++roles;
            Expect(type == expected->type && axis == expected->axis,
                   name + ": " + expected->type + " line has MK_TYPE \"" + type + "\", MK_AXIS \"" + axis + "\"");
        } else if (!type.empty() || !axis.empty()) {
            Expect(false, name + ": member " + std::to_string(member) + " has a role it was not given");
        }
    }
    Expect(lines == 6 && arcs == 1 && points == 1, name + ": 6 lines, 1 arc, 1 point");
    Expect(roles == 3, name + ": the three role lines are there");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: check_qualify_example FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    try {
        PART_part* section = PART_open(dir + "/l_section.prt");
        PART_part* copy = PART_open(dir + "/l_section_1.prt");
        PART_part* assembly = PART_open(dir + "/l_section_assembly.prt");
        Expect(copy != section, "the copy is a part of its own");
        CheckSection(section);
        CheckSection(copy);

        std::vector<tag_t> components = ASSY_ask_components(assembly);
        Expect(components.size() == 2, "the assembly has 2 components");
        if (components.size() == 2) {
            struct {
                const char* part;
                double z;
            } expected[] = {{"l_section", 0}, {"l_section_1", 700}};
            for (std::size_t i = 0; i < 2; ++i) {
                double placement[16];
                ASSY_ask_component_placement(components[i], placement);
                const std::string part = ASSY_ask_component_part_name(components[i]).str();
                Expect(part == expected[i].part && std::fabs(placement[11] - expected[i].z) < 1e-9,
                       "component " + std::to_string(i + 1) + " shows " + part + " at z " +
                           std::to_string(placement[11]));
            }
        }
    } catch (const Error::Exception& e) {
        std::printf("FAULT: %s\n", e.what());
        return 1;
    }
    return g_faults ? 1 : 0;
}

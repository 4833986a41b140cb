// Fixtures of the steel-insulation tests, built in code: a millimetre part
// with a plate 2000 x 1000 x 10 and a flat bar 100 x 10 standing on its top
// face (role faces marked "MK_TYPE", one end-cut face), a material workbook
// with two insulation rows, and a configuration folder holding
// "rarevire_manufacturing_config.dat". A test program using it links
// ../kernel/kernel_bodies.cpp.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../kernel/kernel_bodies.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/env.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_ops.h"
#include "vemo/om.h"
#include "vemo/om_class.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"

namespace InsulationFx {

// Kernel units are metres; the part is in millimetres.
constexpr double kMm = 0.001;
// The value of PMAN_Ship_Feature_Identifier_End_Cut the fixture sets.
constexpr const char* kEndCutType = "END_CUT";

using kt::FaceFacing;
using kt::Take;

inline std::vector<tag_t> KernelFaces(tag_t body) { return kt::Faces(body); }

// The edges of a kernel face or body.
inline std::vector<tag_t> KernelEdges(tag_t topol) {
    if (kt::ClassOf(topol) != QG_CLASS_face) return kt::Edges(topol);
    int n = 0;
    tag_t* edges = nullptr;
    QG_FACE_ask_edges(topol, &n, &edges);
    return Take(n, edges);
}

inline int LiveKernelBodies() {
    int n = 0;
    QG_SESSION_ask_bodies(&n, nullptr);
    return n;
}

// An axis-aligned block, corners in millimetres.
inline tag_t BlockMm(double x0, double y0, double z0, double x1, double y1, double z1) {
    QG_AXIS2_sf_t frame{};
    // The kernel's block stands on its frame's origin, centred in x and y.
    frame.location[0] = 0.5 * (x0 + x1) * kMm;
    frame.location[1] = 0.5 * (y0 + y1) * kMm;
    frame.location[2] = z0 * kMm;
    frame.axis[2] = 1;
    frame.ref_direction[0] = 1;
    tag_t body = NULL_TAG;
    QG_BODY_create_solid_block((x1 - x0) * kMm, (y1 - y0) * kMm, (z1 - z0) * kMm, &frame, &body);
    return body;
}

inline void MarkRole(tag_t kernelFace, const char* role) {
    Vemo::Attr::Value v{Vemo::UString(role)};
    Vemo::Attr::SetUserAttribute(TOPOL_ask_object_of_kernel(kernelFace), "Profile Attributes", "MK_TYPE", v);
}

// The plate and the bar, each a body object of the part over its kernel body.
struct PlateAndBar {
    Vemo::PART_part* part = nullptr;
    tag_t plate = NULL_TAG;        // body object
    tag_t plateKernel = NULL_TAG;
    tag_t plateTop = NULL_TAG;     // kernel face at z = 10, facing up
    tag_t plateBottom = NULL_TAG;  // kernel face at z = 0
    tag_t bar = NULL_TAG;          // body object
    tag_t barKernel = NULL_TAG;
    tag_t barBase = NULL_TAG;      // "BASELINE", on the plate's top face
    tag_t barMolding = NULL_TAG;   // "MOLDINGLINE", facing -y
    tag_t barOpposing = NULL_TAG;  // "OPPOSINGMOLDINGLINE", facing +y
    tag_t barEndCut = NULL_TAG;    // the end at x = 1500, typed as an end cut
};

// The plate spans x 0..2000, y 0..1000, z 0..10; the bar x 500..1500,
// y 495..505, z 10..110. The part is the work part.
inline PlateAndBar MakePlateAndBar(const std::string& partPath) {
    PlateAndBar m;
    m.part = PART_create_part(partPath, PART_UNITS_METRIC);
    CONTEXT_set_work_part(m.part);
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_End_Cut", kEndCutType);
    m.plateKernel = BlockMm(0, 0, 0, 2000, 1000, 10);
    m.plate = SOLID_create_free_body(m.part, m.plateKernel);
    m.plateTop = FaceFacing(m.plateKernel, 0, 0, 1);
    m.plateBottom = FaceFacing(m.plateKernel, 0, 0, -1);
    MarkRole(m.plateTop, "MOLDINGLINE");
    m.barKernel = BlockMm(500, 495, 10, 1500, 505, 110);
    m.bar = SOLID_create_free_body(m.part, m.barKernel);
    m.barBase = FaceFacing(m.barKernel, 0, 0, -1);
    m.barMolding = FaceFacing(m.barKernel, 0, -1, 0);
    m.barOpposing = FaceFacing(m.barKernel, 0, 1, 0);
    m.barEndCut = FaceFacing(m.barKernel, 1, 0, 0);
    MarkRole(m.barBase, "BASELINE");
    MarkRole(m.barMolding, "MOLDINGLINE");
    MarkRole(m.barOpposing, "OPPOSINGMOLDINGLINE");
    Vemo::Attr::SetUserAttribute(TOPOL_ask_object_of_kernel(m.barEndCut), "Profile Attributes", "VUZ_TYPE",
                                 Vemo::Attr::Value(Vemo::UString(kEndCutType)));
    return m;
}

// Two insulation rows: name, density (kg/mm^3), thickness, modifiable,
// contact colour, non-contact colour, contact attribute, non-contact
// attribute. The workbook becomes the one the module reads.
inline std::string WriteMaterialWorkbook(const std::filesystem::path& dir) {
    using Vemo::Spreadsheet::Cell;
    std::filesystem::create_directories(dir);
    const std::string workbook = (dir / "materials.xlsx").string();
    std::vector<Vemo::Spreadsheet::Sheet> sheets(1);
    sheets[0].name = "InsulationMaterials_mm";
    sheets[0].rows = {
        {Cell::Text("#Material name"), Cell::Text("Mass Density"), Cell::Text("Thickness"),
         Cell::Text("Thickness Modifiable"), Cell::Text("Contact Face Color"), Cell::Text("Non-contact Face Color"),
         Cell::Text("Contact Face Attribute"), Cell::Text("Non-contact Face Attribute")},
        {Cell::Text("Rockwool"), Cell::Text("1.2e-07"), Cell::Text("50"), Cell::Text("TRUE"), Cell::Text("12.red"),
         Cell::Text("216"), Cell::Text("INSUL=CONTACT"), Cell::Text("INSUL=FREE")},
        {Cell::Text("Glasswool"), Cell::Text("2.5e-08"), Cell::Text("25"), Cell::Text("0"), Cell::Text("red"),
         Cell::Text(".5"), Cell::Text("NULL"), Cell::Text("")},
    };
    EXPECT_EQ(0, Vemo::Spreadsheet::WriteWorkbook(workbook, sheets));
    PMAN_set_builtin("PMAN_Ship_Materials_Spreadsheet_WIN", workbook.c_str());
    return workbook;
}

// The configuration file's lines naming the part attribute titles of the
// quantities ("COMPONENT_TYPE" names the key whose value is the type's
// title).
constexpr const char* kQuantityTitles =
    "COMPONENT_MATERIAL PART_MATERIAL\n"
    "COMPONENT_AREA PART_AREA\n"
    "COMPONENT_VOLUME PART_VOLUME\n"
    "COMPONENT_MASS PART_MASS\n"
    "COMPONENT_SIZE PART_SIZE\n"
    "COMPONENT_TYPE TYPE_TITLE_KEY\n"
    "TYPE_TITLE_KEY PART_TYPE\n";

// The configuration folder with "rarevire_manufacturing_config.dat" holding
// the lines, made the folder RAREVIRE_CONFIG_DIR names. The module reads
// that variable once per process, so every test of the program shares the
// one folder and rewrites the file.
inline std::string WriteConfigFolder(const std::string& lines = kQuantityTitles) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "insulation_config";
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / "rarevire_manufacturing_config.dat");
    out << lines;
    out.close();
    setenv("RAREVIRE_CONFIG_DIR", dir.string().c_str(), 1);
    return dir.string();
}

}  // namespace InsulationFx

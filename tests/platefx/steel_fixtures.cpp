/*
 * Builds steel test models in the current work part, such as flat bars, plates, knuckled bars and
 * bars with vent holes, and marks their faces with role texts. Faces are found again by normal and
 * position once the body stands, because the roles go on host faces. A second group writes library
 * parts and workbooks into a folder and points the customer defaults at them; the defaults stay
 * set after the call, so Forget functions go with them. A third group makes end cut records, finds
 * records by class and measures previews and cut faces.
 */
#include "steel_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/Ship_EndCutParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/endcuts/ShipJA_IPreviewGenerator.h"
#include "vemo/body_topology.h"
#include "vemo/env.h"
#include "vemo/datum.h"
#include "vemo/feature_body.h"
#include "vemo/modeling_measure.h"
#include "vemo/exp.h"
#include "vemo/extrude_sheet.h"
#include "vemo/face_label.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/sc.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/profile.h"
#include "vemo/sm.h"
#include "vemo/ship_plate_info.h"
#include "vemo/sketch.h"
#include "vemo/sketch_dimensions.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/spreadsheet.h"
#include "vemo/sweep_extruded.h"

namespace SteelFx {

namespace {

void SetRole(tag_t object, const char* title, const char* value) {
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(object, title, Vemo::UString(value));
}

}  // namespace

// The section's lower left corner is at (x0, 0) in the xz plane, and the prism is 1000 long across
// that plane.
tag_t FlatBar(double x0, bool labelFaces, double height, double thickness) {
    return PlateFx::MakeBody(
        [=] {
            return PlateFx::PolygonPrism({{x0, 0}, {x0 + thickness, 0}, {x0 + thickness, height}, {x0, height}}, 1000);
        },
        labelFaces);
}

void MarkFlatBar(tag_t bar) {
    // Each role goes to the face whose outward normal is the given x and z. The y part is 0 in all
    // four, so the two end faces of the bar stay unmarked.
    const struct {
        double x, z;
        const char* role;
    } roles[] = {{-1, 0, "MOLDINGLINE"}, {1, 0, "OPPOSINGMOLDINGLINE"}, {0, -1, "BASELINE"}, {0, 1, "TOPLINE"}};
    for (const auto& r : roles) SetRole(PlateFx::FaceFacing(bar, r.x, 0, r.z), "MK_TYPE", r.role);
}

tag_t MarkedFlatBar(double x0, double height, double thickness) {
    const tag_t bar = FlatBar(x0, true, height, thickness);
    MarkFlatBar(bar);
    return bar;
}

tag_t Plate(double x0, double x1, double t, double z0) {
    tag_t body = PlateFx::MakeBody(
        [=] {
            tag_t b = PlateFx::PolygonPrism({{x0, z0}, {x1, z0}, {x1, z0 + t}, {x0, z0 + t}}, 100);
            // The plate info goes on the kernel body inside the builder, while the role texts
            // below need the host body and its faces, which exist only after MakeBody has
            // returned.
            set_ship_plate_info_qg_body(b, "S235", "A", t);
            return b;
        },
        true);
    SetRole(body, "VUZ_TYPE", "PLATE");
    SetRole(PlateFx::FaceFacing(body, 0, 0, -1), "MK_TYPE", "MOLDINGLINE");
    SetRole(PlateFx::FaceFacing(body, 0, 0, 1), "MK_TYPE", "OPPOSINGMOLDINGLINE");
    return body;
}

tag_t TopRightEdge(tag_t plate) { return PlateFx::EdgeBetween(plate, {0, 0, 1}, {1, 0, 0}); }

// Draws a closed rectangle from x = -20 to 40 between the two heights. Line i runs from corner i
// to corner i + 1, so lines[1] is the right side and lines[2] the top. Without flangeWidth no role
// is written and clearance is ignored.
tag_t NotchSketch(Vemo::CM_part* part, double bottom, double top, const char* flangeWidth, const char* clearance) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    const double p[4][2] = {{-20, bottom}, {40, bottom}, {40, top}, {-20, top}};
    tag_t lines[4];
    for (int i = 0; i < 4; ++i) lines[i] = SKETCH_add_line(sketch, p[i], p[(i + 1) % 4], false);
    if (flangeWidth) {
        SetRole(lines[1], "MK_TYPE", "FLANGE");
        SetRole(lines[1], "FLANGE_WIDTH", flangeWidth);
        if (clearance) SetRole(lines[1], "SP_CLEARANCE", clearance);
        SetRole(lines[2], "MK_TYPE", "TAPER");
    }
    SKETCH_create_feature(part, sketch);
    return sketch;
}

tag_t RectangleSketch(Vemo::CM_part* part, double width, double height) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    const double w = width / 2, h = height / 2;
    const double p[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    tag_t sides[4];  // bottom, right, top, left
    for (int i = 0; i < 4; ++i) sides[i] = SKETCH_add_line(sketch, p[i], p[(i + 1) % 4], false);
    const tag_t partTag = OM_ask_object_tag(CM_ask_part(part));
    // The text after the slashes travels with the value in the expression's right-hand side: a
    // width of 300 gives "300.000000 // WIDTH (L)".
    const std::string l = std::to_string(width) + " // WIDTH (L)", b = std::to_string(height) + " // HEIGHT (B)";
    // Both sizes about the centre, so that the hole stays where it is placed.
    SKETCH_add_dimension(sketch, EXP_create_exp(partTag, "L", l.c_str(), "mm"),
                         {{sides[1], 0.5, 0, 0}, {sides[3], -0.5, 0, 0}});
    // The factors are shares of the size, one for each side: the bottom gets -0.5 and the top 0.5.
    // Raising B from 200 to 240 therefore takes each of them 20 outwards and leaves the centre at
    // 0.
    SKETCH_add_dimension(sketch, EXP_create_exp(partTag, "B", b.c_str(), "mm"),
                         {{sides[0], 0, -0.5, 0}, {sides[2], 0, 0.5, 0}});
    SKETCH_create_feature(part, sketch);
    return sketch;
}

namespace {

using Vemo::Spreadsheet::Cell;

// A null entry becomes a missing cell, which is not the same as a cell with an empty text.
std::vector<Cell> Row(std::initializer_list<const char*> cells) {
    std::vector<Cell> r;
    for (const char* c : cells) r.push_back(c ? Cell::Text(c) : Cell::Missing());
    return r;
}

// The qualified call inside reaches the spreadsheet library and not this function again. Any code
// other than 0 becomes an exception, so a test stops here instead of running on without its
// workbook.
void WriteWorkbook(const std::string& file, Vemo::Spreadsheet::Sheet sheet) {
    if (Vemo::Spreadsheet::WriteWorkbook(file, {std::move(sheet)}) != 0) throw std::runtime_error("cannot write " + file);
}

// A library part of the folder holding what `draw` makes in it; the work
// part stays the work part.
template <typename Draw>
void WriteLibraryPart(const std::string& folder, const char* leaf, Draw draw) {
    // Remembered before the library part is created and set again after that part is closed. If
    // there was no work part at the start, none is set at the end.
    Vemo::PART_part* work = CONTEXT_ask_work_part();
    Vemo::PART_part* lib = PART_create_part(folder + "/" + leaf, PART_UNITS_METRIC);
    draw(lib);
    PART_save(lib);
    PART_close(lib);
    if (work) CONTEXT_set_work_part(work);
}

// The registration row of a library sketch of ship 100 in the folder.
std::vector<Cell> Registration(const std::string& folder, const char* type, const char* section, const char* model,
                               const char* data = nullptr) {
    // The eight cells follow the column titles that Register puts on top, so both must change
    // together. Without a data workbook the seventh cell reads NONE. The leading 100 has to equal
    // the ship number Register sets.
    return Row({"100", type, "", section, model, folder.c_str(), data ? data : "NONE", data ? folder.c_str() : ""});
}

// Writes the registration workbook of the rows and points the customer
// defaults (registration workbook, ship number) at it.
void Register(const std::string& folder, std::vector<std::vector<Cell>> rows) {
    rows.insert(rows.begin(), Row({"Ship_No", "FEATURE_TYPE", "CONTEXT_ATTRIBUTE", "SECTION_TYPE", "MODEL",
                                   "MODEL_PATH", "DATA", "DATA_PATH"}));
    const std::string registration = folder + "/reg.xlsx";
    WriteWorkbook(registration, Vemo::Spreadsheet::Sheet{"Reg_mm", std::move(rows)});
    // There is one registration default and one file name in a folder, so a second Register
    // replaces the first library instead of adding to it. Features that a test needs together must
    // go into one call.
    PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registration.c_str());
    PMAN_set_builtin("PMAN_Ship_Number", "100");
}

void WriteRectangle(const std::string& folder) {
    WriteLibraryPart(folder, "rectangular.prt",
                     [](Vemo::PART_part* lib) { RectangleSketch(PART_ask_cm_part_of_part_p(lib), 300, 200); });
}

void WriteSlot(const std::string& folder) {
    WriteLibraryPart(folder, "slot.prt", [](Vemo::PART_part* lib) {
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        const tag_t sketch = SKETCH_create(o, x, y);
        // Drawn without clearance: 18 to each side of the bar.
        const double p[4][2] = {{-18, -50}, {30, -50}, {30, 30}, {-18, 30}};
        // Side 1 is the right one and side 3 the left one, and the clearance dimension below uses
        // them with the factors 1 and -1. A clearance of 2 takes them from 30 to 32 and from -18
        // to -20, so the slot grows from 48 to 52 wide while bottom and top stay.
        tag_t outline[4];
        for (int i = 0; i < 4; ++i) outline[i] = SKETCH_add_line(sketch, p[i], p[(i + 1) % 4], false);
        // These two lines tell where the bar sits and are not part of the outline: 12 across the
        // top and 200 down the side, the measures of an FB200x12.
        const double top[2][2] = {{0, 0}, {12, 0}}, molding[2][2] = {{0, 0}, {0, -200}};
        SetRole(SKETCH_add_line(sketch, top[0], top[1], true), "MK_TYPE", "TOPLINE");
        SetRole(SKETCH_add_line(sketch, molding[0], molding[1], true), "MK_TYPE", "MOLDINGLINE");
        // The clearance widens the slot on both sides of the bar.
        SKETCH_add_dimension(sketch, EXP_create_exp(OM_ask_object_tag(lib), "CLEARANCE", "0", "mm"),
                             {{outline[1], 1, 0, 0}, {outline[3], -1, 0, 0}});
        SKETCH_create_feature(PART_ask_cm_part_of_part_p(lib), sketch);
    });
    // The first sized row has the same text that SizedFlatBar writes as VUZ_SIZE, and holds
    // clearance 2 and slot type S1 for it. A flat bar has no flange, so the thickness cell is
    // missing in both sized rows.
    WriteWorkbook(folder + "/slot_data.xlsx",
                  Vemo::Spreadsheet::Sheet{
                      "Slot",
                      {Row({"PARAMETERS"}),
                       Row({"Profile_Size_Ref", "Profile_Flange_Thickness_Ref", "CLEARANCE", "SLOT_TYPE"}),
                       Row({"4", "4", "0", "32"}), Row({"FB200x12", nullptr, "2", "S1"}),
                       Row({"FB250x14", nullptr, "3", "S2"}), Row({"END"})}});
}

}  // namespace

void WriteEndCutLibrary(const std::string& folder) {
    const struct {
        const char* leaf;
        double bottom, top;
        bool web;
    } sketches[] = {{"web.prt", 20, 60, true}, {"toe.prt", 150, 180, false}};
    for (const auto& s : sketches)
        WriteLibraryPart(folder, s.leaf, [&](Vemo::PART_part* lib) {
            // The web notch, between 20 and 60, gets its flange and taper roles from the texts
            // "30" and "2". The toe notch, between 150 and 180, passes null for both and stays a
            // plain rectangle.
            NotchSketch(PART_ask_cm_part_of_part_p(lib), s.bottom, s.top, s.web ? "30" : nullptr,
                        s.web ? "2" : nullptr);
        });
    WriteRectangle(folder);
    Register(folder, {Registration(folder, "Endcut_Web", "WEB", "web.prt"),
                      Registration(folder, "Endcut_Toe", "TOE", "toe.prt"),
                      Registration(folder, "Cutout", "RECTANGULAR", "rectangular.prt")});
}

// Writes one square section of side 100 and two caps of side 200 and 300. Both caps are registered
// under the same feature type, so only the section type tells them apart.
void WritePillarLibrary(const std::string& folder) {
    const struct {
        const char* leaf;
        double side;
    } sections[] = {{"p100.prt", 100}, {"cap200.prt", 200}, {"cap300.prt", 300}};
    for (const auto& s : sections)
        WriteLibraryPart(folder, s.leaf,
                         [&](Vemo::PART_part* lib) { RectangleSketch(PART_ask_cm_part_of_part_p(lib), s.side, s.side); });
    Register(folder, {Registration(folder, "Pillar", "P100", "p100.prt"),
                      Registration(folder, "Pillar Cap", "CAP200", "cap200.prt"),
                      Registration(folder, "Pillar Cap", "CAP300", "cap300.prt")});
}

// Covers exactly the two defaults Register sets, so it also serves after WritePillarLibrary and
// WritePillarSectionLibrary. The files in the folder stay; removing them is left to the caller.
void ForgetEndCutLibrary() {
    PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", "");
    PMAN_set_builtin("PMAN_Ship_Number", "");
}

void WriteProfileCutoutLibrary(const std::string& folder) {
    WriteSlot(folder);
    Register(folder, {Registration(folder, "ProfileCutout", "SLOT", "slot.prt", "slot_data.xlsx")});
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile_Cutout", "PROFILECUTOUT");
}

void ForgetProfileCutoutLibrary() {
    // Register was used for this library too, so its two defaults go first and the feature
    // identifier after them.
    ForgetEndCutLibrary();
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile_Cutout", "");
}

void WriteCutoutsLibrary(const std::string& folder) {
    WriteSlot(folder);
    WriteRectangle(folder);
    // Both features go into one workbook, because a second Register for this folder would write
    // over reg.xlsx and lose the slot.
    Register(folder, {Registration(folder, "ProfileCutout", "SLOT", "slot.prt", "slot_data.xlsx"),
                      Registration(folder, "Cutout", "RECTANGULAR", "rectangular.prt")});
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile_Cutout", "PROFILECUTOUT");
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Cutout", "CUTOUT");
}

void ForgetCutoutsLibrary() {
    ForgetProfileCutoutLibrary();
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Cutout", "");
}

// The sides differ, 200 by 100, unlike the squares of WritePillarLibrary, so width and height can
// be told apart in a result.
void WritePillarSectionLibrary(const std::string& folder) {
    WriteLibraryPart(folder, "pillar.prt",
                     [](Vemo::PART_part* lib) { RectangleSketch(PART_ask_cm_part_of_part_p(lib), 200, 100); });
    Register(folder, {Registration(folder, "Pillar", "RECT200X100", "pillar.prt")});
}

tag_t SizedFlatBar(double x0) {
    const tag_t bar = MarkedFlatBar(x0);
    SetRole(bar, "VUZ_SIZE", "FB200x12");
    return bar;
}

// The square has a side of 100 about (cx, cy). Its limits of -10 and 20 reach past both faces of a
// plate that starts at 0 and is thinner than 20.
FEATURE_RECORD* SquareCut(tag_t plate, double cx, double cy) {
    return PlateFx::ExtrudedCut(plate, {{cx - 50, cy - 50}, {cx + 50, cy - 50}, {cx + 50, cy + 50}, {cx - 50, cy + 50}},
                                "-10", "20");
}

// The square lies in the plane y = 0 and is swept along +y. Both limits are texts, so a test can
// pass an expression as well as a number.
FEATURE_RECORD* OlderExtrudedSquare(double x0, double z0, double x1, double z1, const char* start, const char* end) {
    const double sq[4][3] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
    std::vector<tag_t> sides;
    for (int i = 0; i < 4; ++i) sides.push_back(CURVE_create_line(sq[i], sq[(i + 1) % 4]));
    Vemo::CM_profile* profile = CMP_create();
    CMP_set_curves(profile, sides);
    SWEEP_extruded_inputs_s in;
    in.profile = profile;
    in.direction[0] = 0;
    in.direction[1] = 1;
    in.direction[2] = 0;
    in.startText = start;
    in.endText = end;
    in.distanceTolerance = MODL_ask_distance_tolerance();
    return SWEEP_create_extruded(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), in);
}

// Fills a record's parameters and slaves directly; nothing here asks for an update, so a test
// decides itself when the cut is computed. The face and the edge are wrapped in new references,
// and the five values become expressions of the work part.
FEATURE_RECORD* NewEndCut(tag_t face, tag_t edge, int slaves, const std::string& suffix, const char* tilt,
                          const char* shear, const char* offset) {
    Vemo::PART_part* part = CONTEXT_ask_work_part();
    const tag_t partTag = OM_ask_object_tag(part);
    Vemo::CM_part* cm = PART_ask_cm_part_of_part_p(part);
    FEATURE_RECORD* record = nullptr;
    // A good return code alone is not enough: the record is used straight away below, so a null
    // one stops here as well.
    if (CM_create_frec(cm, Vemo::Ship::EndCutParmsClassId, &record) != 0 || !record)
        throw std::runtime_error("cannot create an end cut record");
    auto* p = static_cast<Vemo::Ship::EndCutParms*>(record->GetParms());
    // The suffix goes on each expression name so that several cuts can live in one part: with "_2"
    // the names are tilt_2, shear_2 and so on. A test with two cuts must give them different
    // suffixes.
    auto exp = [&](const char* name, const char* rhs) {
        return EXP_create_exp(partTag, (name + suffix).c_str(), rhs, nullptr);
    };
    // The reference calls return tags while the parameters take pointers, so each tag is resolved
    // first. The static cast checks nothing and relies on the creating call having made that very
    // type.
    p->SetPlacementFace(static_cast<Vemo::FACE_REFERENCE*>(TAG_ask_pointer_of_tag(FACEREF_create(face))));
    p->SetPlacementEdge(static_cast<Vemo::EDGE_REFERENCE*>(TAG_ask_pointer_of_tag(EDGEREF_create(edge))));
    p->SetTiltAngle(exp("tilt", tilt));
    p->SetShearAngle(exp("shear", shear));
    p->SetOffset(exp("offset", offset));
    p->SetDraftOffset(exp("draftOffset", "0"));
    p->SetDraftAngle(exp("draftAngle", "0"));
    // Each slave is a spreadsheet feature whose parameters are left as created; a count of 0 adds
    // none.
    for (int i = 0; i < slaves; ++i) {
        FEATURE_RECORD* sheet = nullptr;
        if (CM_create_frec(cm, Vemo::Ship::SteelFeatureSpreadsheetParmsClassId, &sheet) != 0 || !sheet)
            throw std::runtime_error("cannot create a spreadsheet feature");
        FREC_add_slave_feature(record, sheet, false);
    }
    return record;
}

// Gives the matching records in the order the part lists them. A record without parameters is
// passed over before its class is asked, and records of derived classes count as well.
std::vector<FEATURE_RECORD*> RecordsOfClass(int classId) {
    std::vector<FEATURE_RECORD*> out;
    Vemo::CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm))
        if (r->GetParms() && Vemo::OM::IsSubClass(r->GetParms()->GetClassId(), classId)) out.push_back(r);
    return out;
}

std::vector<FEATURE_RECORD*> EndCuts() { return RecordsOfClass(Vemo::Ship::EndCutParmsClassId); }

double OnePreviewVolumeMm3(Vemo::ShipJA::IPreviewGenerator& generator) {
    int count = 0;
    int* bodies = nullptr;
    generator.PreviewBody(&count, &bodies);
    // The volume has to be taken before the bodies are deleted below. The count is checked only
    // after the clean-up, so a preview with two bodies throws but leaves neither the bodies nor
    // the array behind.
    const double volume = count == 1 ? PlateFx::VolumeMm3(static_cast<tag_t>(bodies[0])) : 0;
    for (int i = 0; i < count; ++i) {
        const tag_t body = static_cast<tag_t>(bodies[i]);
        QG_ENTITY_delete(1, &body);
    }
    SM_free(bodies);
    if (count != 1) throw std::runtime_error("the preview made " + std::to_string(count) + " bodies, not one");
    return volume;
}

// Gives the angle in degrees between +y and the normal of the first face that belongs to the cut:
// 0 for an end square to y, 30 for one tilted by 30. The result is -1 when no face belongs to the
// cut, which no real angle can be.
double EndTilt(FEATURE_RECORD* cut, tag_t kernelBody) {
    constexpr double kDeg = 0.01745329251994328;
    for (tag_t f : PlateFx::KernelFaces(kernelBody)) {
        FEATURE_RECORD* owner = nullptr;
        if (FREF_ask_face_label_of_face(f, &owner, nullptr) != 1 || owner != cut) continue;
        double p[3], n[3];
        QGP_FACE_GetMidFaceNormal(f, p, n);
        // Rounding can leave the component slightly beyond 1, where acos would give NaN, so it is
        // clamped first.
        return std::acos(std::max(-1.0, std::min(1.0, n[1]))) / kDeg;
    }
    return -1;
}

namespace {
// Gives the point where the line through p along d meets the line through q along e. For p = (0,
// 0), d = (1, 0), q = (5, -3) and e = (0, 1), den is 1 and t is 5, so the point is (5, 0).
// Parallel directions make den 0, so callers must pass lines that cross.
std::array<double, 2> knuckledIntersect(const std::array<double, 2>& p, const std::array<double, 2>& d,
                                const std::array<double, 2>& q, const std::array<double, 2>& e) {
    const double den = d[0] * e[1] - d[1] * e[0];
    const double t = ((q[0] - p[0]) * e[1] - (q[1] - p[1]) * e[0]) / den;
    return {p[0] + t * d[0], p[1] + t * d[1]};
}
}  // namespace

// The run is the molding side in millimetres, seen from above, and the material lies to its right.
// It needs at least two points, no two neighbours equal, and a real turn at each inner point,
// since the segment count, the unit directions and the crossing points depend on these.
KnuckledBar MakeKnuckledBar(const std::vector<std::array<double, 2>>& run, double height, double thickness,
                            const char* form) {
    // The outline: the run, then the run offset to its right, backwards.
    const std::size_t n = run.size();
    std::vector<std::array<double, 2>> dirs, rights;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double dx = run[i + 1][0] - run[i][0], dy = run[i + 1][1] - run[i][1], l = std::hypot(dx, dy);
        dirs.push_back({dx / l, dy / l});
        // Turning (dx, dy) clockwise by a quarter gives (dy, -dx), so a run along +x has its right
        // side at -y.
        rights.push_back({dy / l, -dx / l});
    }
    std::vector<std::array<double, 2>> other(n);
    auto shifted = [&](std::size_t s, const std::array<double, 2>& p) {
        return std::array<double, 2>{p[0] + thickness * rights[s][0], p[1] + thickness * rights[s][1]};
    };
    // The two ends are shifted square to their own segment, and each inner point goes where the
    // neighbouring offset lines cross, so the thickness holds right up to the knuckle. For (0, 0),
    // (1000, 0), (1000, 800) and thickness 10 the inner point becomes (1010, -10).
    other[0] = shifted(0, run[0]);
    other[n - 1] = shifted(n - 2, run[n - 1]);
    for (std::size_t i = 1; i + 1 < n; ++i)
        other[i] = knuckledIntersect(shifted(i - 1, run[i]), dirs[i - 1], shifted(i, run[i]), dirs[i]);
    std::vector<tag_t> lines;
    std::vector<std::array<double, 2>> outline = run;
    // The test comes before the decrement, so i runs from n - 1 down to 0 and the unsigned index
    // never has to go below zero to stop.
    for (std::size_t i = n; i-- > 0;) outline.push_back(other[i]);
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const auto& a = outline[i];
        const auto& b = outline[(i + 1) % outline.size()];
        const double from[3] = {a[0], a[1], 0}, to[3] = {b[0], b[1], 0};
        lines.push_back(CURVE_create_line(from, to));
    }
    const tag_t section = SC_create_section();
    // The section and the extrusion below get the same three tolerances: 0.0095 for chaining, 0.01
    // for distance and 0.5 for the angle. Change them in both places.
    SC_section_add_curves_rule(section, lines, 0.0095, 0.01, 0.5, nullptr);
    const double up[3] = {0, 0, 1};
    const std::string end = std::to_string(height);
    EXTRUDE_SHEET_inputs_s in;
    in.section = section;
    in.directionObject = DIRR_create(up);
    in.startText = "0";
    in.endText = end.c_str();
    in.distanceTolerance = 0.01;
    in.angleTolerance = 0.5;
    in.chainingTolerance = 0.0095;
    in.bodyType = EXTRUDE_BODY_SOLID;
    FEATURE_RECORD* record = EXTRUDE_SHEET_create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), in);
    KnuckledBar bar;
    bar.body = record ? FREC_ask_body(record) : NULL_TAG;
    // A failed extrusion comes back as a bar with a null body and no faces, so callers must look
    // at the body first.
    if (!bar.body) return bar;
    for (tag_t face : BODY_ask_faces(bar.body)) {
        double p[3], nrm[3];
        MODL_ask_face_point_and_normal(TOPOL_ask_kernel_entity(face), p, nrm);
        if (nrm[2] < -0.999) bar.base = face;
        for (std::size_t s = 0; s < rights.size(); ++s)
            if (-rights[s][0] * nrm[0] - rights[s][1] * nrm[1] > 0.9999) {
                // On the run's own line, not on the offset one.
                const double along = (p[0] * 1000 - run[s][0]) * rights[s][0] + (p[1] * 1000 - run[s][1]) * rights[s][1];
                // The value is the distance of the face point from the segment's line in
                // millimetres, the kernel's metres having been scaled by 1000. Two parallel
                // segments share one normal, and this test keeps a face from being counted for
                // both of them.
                if (std::fabs(along) < 1e-6) bar.molding.push_back(face);
            }
    }
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar.base, "MK_TYPE", Vemo::UString("BaseLine"));
    for (tag_t face : bar.molding) Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "MK_TYPE", Vemo::UString("moldingLine"));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar.body, "SA_TYPE", Vemo::UString("Profile"));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar.body, "SA_FORM", Vemo::UString(form));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar.body, "SA_SECTIONNO", Vemo::UString("S7"));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar.body, "SA_POSITIONSNO", Vemo::UString("P3"));
    return bar;
}

// The angle is in degrees and positive to the left; 90 ends the run at (1000, 800). The second leg
// is 800 long at any angle. A turn of 0 leaves the three points in line, which MakeKnuckledBar
// cannot mitre.
std::vector<std::array<double, 2>> KnuckledRun(double turn) {
    const double a = turn * 3.14159265358979323846 / 180;
    return {{0, 0}, {1000, 0}, {1000 + 800 * std::cos(a), 800 * std::sin(a)}};
}



namespace {

// Extrudes the closed chain of curves (the plane z = 0) along +z from 0 to
// 12, as a new body or cut from `target`.
Vemo::FEATURE_RECORD* VentFxExtrude(const std::vector<tag_t>& curves, tag_t target) {
    const tag_t section = SC_create_section();
    SC_section_add_curves_rule(section, curves, 0.0095, 0.01, 0.5, nullptr);
    const double up[3] = {0, 0, 1};
    EXTRUDE_SHEET_inputs_s in;
    in.section = section;
    in.directionObject = DIRR_create(up);
    // A cut runs from -1 to 13 through a bar of 0 to 12, so no face of the tool lies in a face of
    // the bar, where a boolean is delicate.
    in.startText = target ? "-1" : "0";
    in.endText = target ? "13" : "12";
    in.distanceTolerance = 0.01;
    in.angleTolerance = 0.5;
    in.chainingTolerance = 0.0095;
    in.bodyType = EXTRUDE_BODY_SOLID;
    if (target) {
        in.booleanType = EXTRUDE_BOOLEAN_SUBTRACT;
        in.target = target;
    }
    return EXTRUDE_SHEET_create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), in);
}

// The last point is joined back to the first, so callers must not repeat the first one at the end.
std::vector<tag_t> VentFxPolygon(const std::vector<std::array<double, 2>>& points) {
    std::vector<tag_t> lines;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& a = points[i];
        const auto& b = points[(i + 1) % points.size()];
        const double from[3] = {a[0], a[1], 0}, to[3] = {b[0], b[1], 0};
        lines.push_back(CURVE_create_line(from, to));
    }
    return lines;
}

// A hole's wall can consist of several faces, and callers write the same texts on each of them.
// The default axes suit a bar that has not been turned; a turned or bent bar must pass its own.
void VentFxHoleTexts(tag_t face, const char* type, const char* parameter, const std::string& point,
                  const char* xAxis = "1,0,0", const char* yAxis = "0,1,0") {
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "VUZ_INSERTPOINT", Vemo::UString(point.c_str()));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "VUZ_INSERTXAXIS", Vemo::UString(xAxis));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "VUZ_INSERTYAXIS", Vemo::UString(yAxis));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "VUZ_PARAMETER", Vemo::UString(parameter));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "VUZ_SIZE", Vemo::UString(type));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "VUZ_TYPE", Vemo::UString("VentHole"));
}


}  // namespace

namespace {

// The bar of MakeVentBar placed by turning its own (x, y) by `turn` degrees
// about the z axis and moving it by y0 along y; with `mirrored` its hole texts
// give each hole's mirror image in the plane y = 0 (insert point and axes),
// as the steel features write them for the profile of the other side.
VentBar VentFxPlacedBar(double x0, bool holes, const char* form, double turn, double y0, bool mirrored) {
    const double a = turn * M_PI / 180, ca = turn ? std::cos(a) : 1.0, sa = turn ? std::sin(a) : 0.0;
    // Maps the bar's own frame to the part. Outlines and hole centres all go through it, so the
    // measures below are those of the unturned bar. A turn of 90 with y0 = 50 takes (300, 150) to
    // (-150, 350).
    auto place = [&](double x, double y) { return std::array<double, 2>{x * ca - y * sa, y0 + x * sa + y * ca}; };
    auto placeAll = [&](const std::vector<std::array<double, 2>>& points) {
        std::vector<std::array<double, 2>> out;
        for (const auto& p : points) out.push_back(place(p[0], p[1]));
        return out;
    };
    VentBar bar;
    Vemo::FEATURE_RECORD* record =
        VentFxExtrude(VentFxPolygon(placeAll({{x0, 0}, {x0 + 1000, 0}, {x0 + 1000, 300}, {x0, 300}})), NULL_TAG);
    bar.body = record ? FREC_ask_body(record) : NULL_TAG;
    if (!bar.body) return bar;
    if (holes) {
        const double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const tag_t matrix = ES_create_matrix_in_part(CONTEXT_ask_work_part(), rows);
        const std::array<double, 2> c = place(x0 + 300, 150);
        const double centre[3] = {c[0], c[1], 0};
        // The circle is given as two half arcs that together close the chain, as the section
        // needs; this is also why the round hole's faces are kept in a list.
        VentFxExtrude({CURVE_create_arc(matrix, centre, 50, 0, M_PI), CURVE_create_arc(matrix, centre, 50, M_PI, 2 * M_PI)},
                     bar.body);
        VentFxExtrude(VentFxPolygon(placeAll({{x0 + 500, 50}, {x0 + 900, 50}, {x0 + 900, 250}, {x0 + 500, 250}})),
                      bar.body);
    }
    for (tag_t face : BODY_ask_faces(bar.body)) {
        double g[3], gn[3];
        MODL_ask_face_point_and_normal(TOPOL_ask_kernel_entity(face), g, gn);
        // The kernel answers in metres, while the measures and tolerances here are millimetres.
        // Normals have no length to scale.
        for (double& c : g) c *= 1000;
        // Back into the bar's own frame.
        const double p[3] = {g[0] * ca + (g[1] - y0) * sa, -g[0] * sa + (g[1] - y0) * ca, g[2]};
        // This is the turn of place backwards. A normal is a direction, so y0 is taken off the
        // point only.
        const double n[3] = {gn[0] * ca + gn[1] * sa, -gn[0] * sa + gn[1] * ca, gn[2]};
        // The normal alone does not single out the base: the wall of the square hole at y = 250
        // also faces -y, and only the position at y = 0 tells them apart.
        if (n[1] < -0.999 && std::fabs(p[1]) < 1e-6)
            Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "MK_TYPE", Vemo::UString("BaseLine"));
        if (n[2] < -0.999 && p[2] < 1e-6) {
            bar.marking = face;
            Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "MK_TYPE", Vemo::UString("MOLDINGLINE"));
        }
        // Only walls parallel to z can belong to a hole, so the two flat faces leave here before
        // their points are measured.
        if (std::fabs(n[2]) > 1e-6) continue;
        if (std::fabs(std::hypot(p[0] - x0 - 300, p[1] - 150) - 50) < 1e-6) bar.roundFaces.push_back(face);
        // The limits lie 1 outside the opening of 500 to 900 by 50 to 250. All four walls pass,
        // while the bar's outer sides at y = 0 and 300 and its ends do not.
        if (p[0] > x0 + 499 && p[0] < x0 + 901 && p[1] > 49 && p[1] < 251) bar.squareFaces.push_back(face);
    }
    // Only the texts are mirrored; the body stays where it is. The round hole of a bar with x0 =
    // 0, turned by 90 and moved by 50, is centred at (-150, 350) and is then written as
    // -150,-350,0.
    const double side = mirrored ? -1 : 1;
    auto triple = [](double x, double y, double z) {
        char text[96];
        // Twelve significant digits take at most 19 characters with sign and exponent, so three
        // numbers and their commas fit the buffer.
        std::snprintf(text, sizeof text, "%.12g,%.12g,%.12g", x, y, z);
        return std::string(text);
    };
    const std::string xAxis = triple(ca, side * sa, 0), yAxis = triple(-sa, side * ca, 0);
    // The insert points are the hole centres: 700 is the middle of 500 to 900, and 150 that of 50
    // to 250.
    const std::array<double, 2> round = place(x0 + 300, 150), square = place(x0 + 700, 150);
    for (tag_t face : bar.roundFaces)
        VentFxHoleTexts(face, "Kreis", "(B)=100", triple(round[0], side * round[1], 0), xAxis.c_str(), yAxis.c_str());
    for (tag_t face : bar.squareFaces)
        VentFxHoleTexts(face, "Rechteck", "(B)=200, (L)=400", triple(square[0], side * square[1], 0), xAxis.c_str(),
                        yAxis.c_str());
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar.body, "SA_TYPE", Vemo::UString("Profile"));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar.body, "SA_FORM", Vemo::UString(form));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar.body, "SA_SECTIONNO", Vemo::UString("S7"));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar.body, "SA_POSITIONSNO", Vemo::UString("P3"));
    return bar;
}

}  // namespace

VentBar MakeVentBar(double x0, bool holes, const char* form) {
    return VentFxPlacedBar(x0, holes, form, 0, 0, false);
}

VentBar MakeTurnedVentBar(double turn, double y0, bool mirrored) {
    return VentFxPlacedBar(0, true, "planar", turn, y0, mirrored);
}

BentVentBar MakeBentVentBar() {
    struct Hole {
        double along, height, diameter;
    };
    // Being static, the table can be used inside the builder lambda without a capture. Its order
    // is also that of holeFaces.
    static const Hole kHoles[2] = {{250, 150, 100}, {700, 100, 60}};
    // The base line is an arc of radius 1000 about the y axis, from 0.3 to 1.3 radians and so 1000
    // long. A hole's `along` is measured on that arc and its `height` outwards from it.
    const double r = 1000, a0 = 0.3;
    BentVentBar bar;
    bar.body = PlateFx::MakeBody([r, a0] {
        tag_t body = PlateFx::SquareEndedArcBar(r, 300, 12, a0, a0 + 1);
        for (const Hole& h : kHoles) {
            // Dividing by the radius turns the arc length into an angle: the first hole, 250 along
            // and 150 high, sits at 0.3 + 0.25 = 0.55 radians and radius 1150.
            const double a = a0 + h.along / r, R = r + h.height;
            // The tool starts at y = -1 mm and is 14 mm long, so it ends at 13 and passes both
            // faces of the 12 mm bar. The frame is in metres, hence the division by 1000.
            QG_AXIS2_sf_t frame = {{R * std::cos(a) / 1000, -0.001, R * std::sin(a) / 1000}, {0, 1, 0}, {1, 0, 0}};
            tag_t tool = NULL_TAG;
            QG_BODY_create_solid_cyl(h.diameter / 2000, 0.014, &frame, &tool);
            QG_BODY_boolean_o_t options = {1, QG_boolean_subtract, 0};
            int n = 0;
            tag_t* bodies = nullptr;
            // The loop goes on with the target's own tag for the next hole and returns it at the
            // end, so of the result only the array needs freeing.
            QG_BODY_boolean(body, 1, &tool, &options, &n, &bodies, nullptr, nullptr);
            SM_free(bodies);
        }
        return body;
    });
    if (!bar.body) return bar;
    for (tag_t face : BODY_ask_faces(bar.body)) {
        double p[3], n[3];
        MODL_ask_face_point_and_normal(TOPOL_ask_kernel_entity(face), p, n);
        for (double& c : p) c *= 1000;
        if (n[1] < -0.999 && std::fabs(p[1]) < 1e-6) {
            bar.marking = face;
            Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "MK_TYPE", Vemo::UString("MOLDINGLINE"));
        }
        // Here y is the thickness direction, so only walls along y go on to the base line and hole
        // tests.
        if (std::fabs(n[1]) > 1e-6) continue;
        if (std::fabs(std::hypot(p[0], p[2]) - r) < 1e-6)
            Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "MK_TYPE", Vemo::UString("BaseLine"));
        for (int i = 0; i < 2; ++i) {
            const double a = a0 + kHoles[i].along / r, R = r + kHoles[i].height;
            const double cx = R * std::cos(a), cz = R * std::sin(a);
            // A wall belongs to a hole when its point is one radius from the centre, 50 for the
            // first and 30 for the second. The centres are far more than 80 apart, so a face
            // matches one hole at most.
            if (std::fabs(std::hypot(p[0] - cx, p[2] - cz) - kHoles[i].diameter / 2) > 1e-6) continue;
            // The hole's x axis along the base line, its y axis away from it.
            char point[96], xAxis[96], yAxis[96], size[32];
            std::snprintf(point, sizeof point, "%.12g,0,%.12g", cx, cz);
            std::snprintf(xAxis, sizeof xAxis, "%.12g,0,%.12g", -std::sin(a), std::cos(a));
            std::snprintf(yAxis, sizeof yAxis, "%.12g,0,%.12g", std::cos(a), std::sin(a));
            std::snprintf(size, sizeof size, "(B)=%g", kHoles[i].diameter);
            VentFxHoleTexts(face, "Kreis", size, point, xAxis, yAxis);
            bar.holeFaces[i].push_back(face);
        }
    }
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar.body, "SA_TYPE", Vemo::UString("Profile"));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar.body, "SA_FORM", Vemo::UString("NonPlanar"));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar.body, "SA_SECTIONNO", Vemo::UString("S9"));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar.body, "SA_POSITIONSNO", Vemo::UString("P1"));
    return bar;
}

VentBar MakeRoundHoleBar(int holes) {
    VentBar bar;
    // The centres are 200 apart with 200 to each end: three holes give a bar of 800 with centres
    // at 200, 400 and 600. With no holes a plain bar of 200 remains.
    const double length = 200.0 * holes + 200.0;
    Vemo::FEATURE_RECORD* record =
        VentFxExtrude(VentFxPolygon({{0, 0}, {length, 0}, {length, 300}, {0, 300}}), NULL_TAG);
    bar.body = record ? FREC_ask_body(record) : NULL_TAG;
    if (!bar.body) return bar;
    const double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const tag_t matrix = ES_create_matrix_in_part(CONTEXT_ask_work_part(), rows);
    for (int i = 0; i < holes; ++i) {
        const double centre[3] = {200.0 * (i + 1), 150, 0};
        // Each hole is a cut feature of its own on the same body, so the number of features grows
        // with `holes`.
        VentFxExtrude({CURVE_create_arc(matrix, centre, 50, 0, M_PI), CURVE_create_arc(matrix, centre, 50, M_PI, 2 * M_PI)},
                      bar.body);
    }
    for (tag_t face : BODY_ask_faces(bar.body)) {
        double p[3], n[3];
        MODL_ask_face_point_and_normal(TOPOL_ask_kernel_entity(face), p, n);
        for (double& c : p) c *= 1000;
        if (n[1] < -0.999 && p[1] < 1e-6)
            Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "MK_TYPE", Vemo::UString("BaseLine"));
        if (n[2] < -0.999 && p[2] < 1e-6) {
            bar.marking = face;
            Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "MK_TYPE", Vemo::UString("MOLDINGLINE"));
        }
        if (std::fabs(n[2]) > 1e-6) continue;
        // A wall point is within 50 of its centre, so the nearest multiple of 200 names its hole
        // without a search: x = 430 gives 2.15 and so hole 2. The bar's ends give 0 and holes + 1,
        // which the range test below drops.
        const double i = std::round(p[0] / 200.0);
        if (i < 1 || i > holes || std::fabs(std::hypot(p[0] - 200.0 * i, p[1] - 150) - 50) > 1e-6) continue;
        bar.roundFaces.push_back(face);
        char point[64];
        std::snprintf(point, sizeof point, "%g,150,0", 200.0 * i);
        VentFxHoleTexts(face, "Kreis", "(B)=100", point);
    }
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar.body, "SA_TYPE", Vemo::UString("Profile"));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar.body, "SA_FORM", Vemo::UString("planar"));
    return bar;
}

}  // namespace SteelFx

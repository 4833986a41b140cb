/*
 * Builds steel bodies and a configuration file for tests of the manufacturing preparation. Each
 * body function hands a kernel builder to PlateFx::MakeBody, gets a host body back, picks faces by
 * the direction they look in, writes string attributes on them where the shape needs marks, and
 * last types the body through Typed. The marks go on host faces, so they can only be set after
 * MakeBody has returned. SetIdentifiers and WriteConfig work through customer defaults and an
 * environment variable, so their effect is not tied to one part.
 */
#include "manprep_fixtures.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "plate_fixtures.h"
#include "vemo/attr.h"
#include "vemo/env.h"
#include "vemo/kernel.h"
#include "vemo/kernel_develop.h"
#include "vemo/kernel_ops.h"
#include "vemo/ustring.h"

using namespace Vemo;

namespace ManPrepFx {

namespace {

constexpr double kMm = 0.001;
constexpr double kPi = 3.14159265358979323846;

// Each key starts with the ten characters "COMPONENT_", which PartTitle cuts off by count; a key
// added with another prefix would get a garbled title.
const char* const kComponentKeys[] = {
    "COMPONENT_NAME",         "COMPONENT_TYPE",         "COMPONENT_SIZE",           "COMPONENT_MATERIAL",
    "COMPONENT_FORM",         "COMPONENT_DESCRIPTION",  "COMPONENT_SECTIONNO",      "COMPONENT_PROJECT",
    "COMPONENT_PLATE_SIZE",   "COMPONENT_LENGTH",       "COMPONENT_WIDTH",          "COMPONENT_ENDCUT1_SIZE",
    "COMPONENT_ENDCUT1_PARAMETER", "COMPONENT_ENDCUT2_SIZE", "COMPONENT_ENDCUT2_PARAMETER"};

void SetString(tag_t object, const char* title, const char* value) {
    Attr::SetUserAttribute(object, "Fixture", title, Attr::Value(UString(value)));
}

tag_t Typed(tag_t body, const char* type) {
    SetString(body, "VUZ_TYPE", type);
    return body;
}

// Kernel calls report failure by a nonzero code. Turning it into an exception stops the builder at
// the step that failed, with the step's name in the text, instead of letting a null tag run on
// into the next call.
void Check(int code, const char* what) {
    if (code) throw std::runtime_error(std::string(what) + " failed with " + std::to_string(code));
}

}  // namespace

void SetIdentifiers() {
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Sheet", kSheetType);
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", kProfileType);
    PMAN_set_builtin("PMAN_Steel_Features_Insulation_Group_Name", kInsulationType);
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_End_Cut", kEndCutType);
    PMAN_set_builtin("PMAN_Ship_Project_Number", "P100");
}

// Needs a key of at least ten characters, since substr throws std::out_of_range past the end.
// "COMPONENT_WIDTH" gives "PART_WIDTH".
std::string PartTitle(const std::string& componentKey) { return "PART_" + componentKey.substr(10); }

void WriteConfig(const std::string& folder, const std::string& unmapped) {
    std::filesystem::create_directories(folder);
    std::ofstream out(std::filesystem::path(folder) / "rarevire_manufacturing_config.dat");
    out << "PLANAR_FORM " << kPlanar << "\nCURVED_FORM " << kCurved << "\nFORMED_FORM " << kFormed << "\n";
    for (const char* key : kComponentKeys)
        if (unmapped != key) out << key << ' ' << PartTitle(key) << '\n';
    // Closing flushes what is still buffered, so the test below also catches a write that fails
    // only at the end, such as on a full disk.
    out.close();
    if (!out) throw std::runtime_error("cannot write the configuration file in " + folder);
    setenv("RAREVIRE_CONFIG_DIR", folder.c_str(), 1);
}

// The sizes are captured by value because MakeBody keeps the builder in a table that outlives this
// call; references to the arguments would dangle there.
tag_t FlatPlate(double lx, double ly, double t, const char* type) {
    const tag_t body = PlateFx::MakeBody([=] { return PlateFx::FlatPlate(lx, ly, t); });
    SetString(PlateFx::FaceFacing(body, 0, 0, -1), "MK_TYPE", "MOLDINGLINE");
    return Typed(body, type);
}

tag_t CylindricalPlate(const char* type) {
    const tag_t body = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(); });
    SetString(PlateFx::FaceFacing(body, 0, 0, -1), "MK_TYPE", "MOLDINGLINE");
    return Typed(body, type);
}

tag_t KnuckledPlate(const char* type) {
    // Leg one runs along +x on z = 0; leg two leaves the knuckle at 30
    // degrees above -x; both 10 thick above their underside.
    const double c = std::cos(kPi / 6), s = std::sin(kPi / 6), t = 10, leg = 500;
    // With t = 10 this is 10 * (1 - 0.866) / 0.5 = 2.68. The inner corner then lies at x = -2.68 *
    // 0.866 + 5 = 2.68 and z = 10, which is on both top lines, so both legs are 10 thick right up
    // to the knuckle.
    const double inner = t * (1 - c) / s;  // where the two top lines meet, along leg two
    const std::vector<std::pair<double, double>> xz = {
        {-leg * c, leg * s}, {0, 0}, {leg, 0}, {leg, t}, {-inner * c + t * s, t}, {-leg * c + t * s, leg * s + t * c}};
    const tag_t body = PlateFx::MakeBody([=] { return PlateFx::PolygonPrism(xz, 300); });
    SetString(PlateFx::FaceFacing(body, 0, 0, -1), "MK_TYPE", "MOLDINGLINE");
    // The underside of leg two looks along (-0.5, 0, -0.866), square to the leg's direction
    // (-0.866, 0, 0.5). Both undersides get the mark because the moulding line runs over the
    // knuckle.
    SetString(PlateFx::FaceFacing(body, -s, 0, -c), "MK_TYPE", "MOLDINGLINE");
    return Typed(body, type);
}

tag_t BSurfacePlate(const char* type) {
    const tag_t body = PlateFx::MakeBody([] {
        // The outer face of a cylindrical shell given as a B-surface, made a
        // sheet and thickened 10 towards the axis.
        const tag_t shell = PlateFx::CurvedPlate(1000, 10, 300);
        // This runs inside the builder, where there are only kernel entities and no host faces
        // yet, hence the kernel variant of the face search.
        const tag_t outer = PlateFx::KernelFaceFacing(shell, 0, 0, 1);
        QG_UVBOX_t box{};
        tag_t surf = NULL_TAG, bsurf = NULL_TAG, sheet = NULL_TAG;
        Check(QG_FACE_find_uvbox(outer, &box), "uv box");
        QG_FACE_ask_surf(outer, &surf);
        QG_SURF_make_bsurf_o_t options{1, 1e-7, 0, 0};
        double achieved = 0;
        Check(QG_SURF_make_bsurf(surf, box, &options, &bsurf, &achieved), "B-surface");
        QG_UVBOX_t own{};
        QG_SURF_ask_uvbox(bsurf, &own);
        Check(QG_SURF_make_sheet_body(bsurf, own, &sheet), "sheet");
        // The shell only lent its surface. It goes once the sheet stands on the B-surface, as the
        // builder may hand back one body only.
        QG_ENTITY_delete(1, &shell);
        QG_BODY_thicken_o_t thicken{1, 0, 0};
        Check(QG_BODY_thicken(sheet, 0, 10 * kMm, &thicken, nullptr, nullptr), "thicken");
        return sheet;
    });
    SetString(PlateFx::FaceFacing(body, 0, 0, 1), "MK_TYPE", "MOLDINGLINE");
    return Typed(body, type);
}

tag_t DomePlate(const char* type) {
    const tag_t body = PlateFx::MakeBody([] {
        double poles[16][3];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                // Only poles 5, 6, 9 and 10 of the 16 are lifted. The outer ring stays at z = 0,
                // so the rim of the dome is flat.
                const bool inner = i > 0 && i < 3 && j > 0 && j < 3;
                poles[i * 4 + j][0] = 1000.0 / 3 * i * kMm;
                poles[i * 4 + j][1] = 500.0 / 3 * j * kMm;
                poles[i * 4 + j][2] = inner ? 60 * kMm : 0;
            }
        tag_t bsurf = NULL_TAG, sheet = NULL_TAG;
        Check(QG_BSURF_create_uniform(3, 3, 4, 4, poles, &bsurf), "dome B-surface");
        QG_UVBOX_t own{};
        QG_SURF_ask_uvbox(bsurf, &own);
        Check(QG_SURF_make_sheet_body(bsurf, own, &sheet), "sheet");
        QG_BODY_thicken_o_t thicken{1, 0, 0};
        Check(QG_BODY_thicken(sheet, 0, 10 * kMm, &thicken, nullptr, nullptr), "thicken");
        return sheet;
    });
    SetString(PlateFx::FaceFacing(body, 0, 0, 1), "MK_TYPE", "MOLDINGLINE");
    return Typed(body, type);
}

tag_t CutLProfile() {
    const tag_t body = PlateFx::MakeBody([] { return PlateFx::LProfile(); });
    SetString(PlateFx::FaceFacing(body, 0, 0, -1), "MK_TYPE", "BASELINE");
    SetString(PlateFx::FaceFacing(body, -1, 0, 0), "MK_TYPE", "MOLDINGLINE");
    // The profile is swept from y = 0 towards +y, so the face looking to -y is the end at 0 and
    // the other the end at 500, which the SIZE and PAR texts below repeat.
    const tag_t start = PlateFx::FaceFacing(body, 0, -1, 0), end = PlateFx::FaceFacing(body, 0, 1, 0);
    for (tag_t f : {start, end}) SetString(f, "VUZ_TYPE", kEndCutType);
    SetString(start, "VUZ_SIZE", "SIZE0");
    SetString(start, "VUZ_PARAMETER", "PAR0");
    SetString(end, "VUZ_SIZE", "SIZE500");
    SetString(end, "VUZ_PARAMETER", "PAR500");
    return Typed(body, kProfileType);
}

tag_t InsulationBlock(double x0) {
    const tag_t body = PlateFx::MakeBody([=] {
        // The frame's origin is the centre of the block's base, not a corner: x0 = 200 puts it at
        // x = 250, and the block spans 200 to 300.
        QG_AXIS2_sf_t frame = {{(x0 + 50) * kMm, 50 * kMm, 0}, {0, 0, 1}, {1, 0, 0}};
        tag_t block = NULL_TAG;
        QG_BODY_create_solid_block(100 * kMm, 100 * kMm, 50 * kMm, &frame, &block);
        return block;
    });
    return Typed(body, kInsulationType);
}

}  // namespace ManPrepFx

// Manufacturing-preparation attributes of steel bodies and their component
// parts.
#include "ship/no/ind/mfgoutput/Ship_ManPrepUtils.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

#include "ship/no/ind/core/Ship_UtilsSolids.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/core/ship_utils_cutting_face.h"
#include "ship/no/ind/core/ship_utils_extremes.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace ManPrepUtils {

namespace {

const char* const kConfigFile = "rarevire_manufacturing_config.dat";
const char* const kCategory = "Manufacturing Preparation";
const double kEps = 1e-10;

// Customer defaults read on first use and kept until a part is closed (the
// plate and stiffener identifiers are kept with the body classification).
struct Defaults {
    bool insulationRead = false;
    std::string insulation;
    bool projectRead = false;
    std::string project;
};

Defaults& defaults() {
    static Defaults d;
    static const bool watching = [] {
        PART_add_start_delete_part_cb([](tag_t, void*) { defaults() = Defaults(); }, nullptr);
        return true;
    }();
    (void)watching;
    return d;
}

std::string ConfigValue(const char* key) {
    char* value = SHIP_UTILS_get_value_from_file(kConfigFile, key);
    std::string out = value ? value : "";
    SM_free(value);
    return out;
}

UString StringAttribute(tag_t object, const char* title) {
    Attr::UserAttribute a;
    if (object && Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a)) return a.value.GetString();
    return UString();
}

bool HasStringAttribute(tag_t object, const char* title) {
    return object && Attr::HasUserAttribute(object, title, Attr::TYPE_STRING);
}

// Writes a string attribute, first removing one of that title and another
// type.
void WriteString(tag_t object, const char* title, const UString& value) {
    // A component key the configuration file does not map has no title to
    // write under.
    if (!title || !*title) return;
    for (Attr::Type t : {Attr::TYPE_INTEGER, Attr::TYPE_REAL, Attr::TYPE_BOOLEAN, Attr::TYPE_DATE})
        Attr::DeleteUserAttribute(object, title, t);
    Attr::SetUserAttribute(object, kCategory, title, Attr::Value(value));
}

// Classification of a face set (kernel faces) with the tolerance in kernel
// units.
int ClassifyFaces(const std::vector<tag_t>& faces, double tolerance) {
    if (faces.empty()) return 0;
    QG_NABOX_t record{};
    bool flat = SHIP_UTILS_is_flat_in_box(faces[0], tolerance, true, &record);
    for (std::size_t i = 1; flat && i < faces.size(); ++i)
        flat = SHIP_UTILS_is_flat_in_box(faces[i], tolerance, false, &record);
    if (flat) return 1;
    for (tag_t f : faces) {
        tag_t surf = NULL_TAG;
        QG_FACE_ask_surf(f, &surf);
        int cls = 0;
        if (surf) QG_ENTITY_ask_class(surf, &cls);
        if (cls != QG_CLASS_plane && cls != QG_CLASS_cyl) return 2;
    }
    return 3;
}

UString FormText(int formType) {
    switch (formType) {
        case 1: return UString(ConfigValue("PLANAR_FORM"));
        case 2: return UString(ConfigValue("CURVED_FORM"));
        case 3: return UString(ConfigValue("FORMED_FORM"));
        default: return UString();
    }
}

const UString& At(const std::vector<UString>& values, std::size_t index) {
    if (index >= values.size()) throw std::out_of_range("manufacturing-preparation value list");
    return values[index];
}

}  // namespace

const std::vector<const char*>& AttributeTitles(int list) {
    static const std::vector<const char*> lists[7] = {
        {"VUZ_NAME", "VUZ_TYPE", "VUZ_SIZE", "VUZ_MATERIAL", "SA_FORM", "SA_DESCRIPTION"},
        {"SA_NAME", "SA_TYPE", "SA_SIZE", "SA_MATERIAL", "SA_FORM", "SA_DESCRIPTION"},
        {"COMPONENT_NAME", "COMPONENT_TYPE", "COMPONENT_SIZE", "COMPONENT_MATERIAL", "COMPONENT_FORM",
         "COMPONENT_DESCRIPTION", "COMPONENT_SECTIONNO", "COMPONENT_PROJECT"},
        {"SA_PLATE_SIZE", "SA_LENGTH", "SA_WIDTH"},
        {"COMPONENT_PLATE_SIZE", "COMPONENT_LENGTH", "COMPONENT_WIDTH"},
        {"SA_LENGTH", "SA_ENDCUT1_SIZE", "SA_ENDCUT1_PARAMETER", "SA_ENDCUT2_SIZE", "SA_ENDCUT2_PARAMETER"},
        {"COMPONENT_LENGTH", "COMPONENT_ENDCUT1_SIZE", "COMPONENT_ENDCUT1_PARAMETER", "COMPONENT_ENDCUT2_SIZE",
         "COMPONENT_ENDCUT2_PARAMETER"}};
    return lists[list < 0 || list > 6 ? 0 : list];
}

UString AskDefaultTypeIdentifier(MANPPREP_Body_type_t kind) {
    switch (kind) {
        case MANPPREP_Body_type_sheet: return UString(SheetTypeIdentifier());
        case MANPPREP_Body_type_profile: return UString(ProfileTypeIdentifier());
        case MANPPREP_Body_type_insulation: {
            Defaults& d = defaults();
            if (!d.insulationRead) {
                ReadCustomerDefault("PMAN_Steel_Features_Insulation_Group_Name", &d.insulation);
                d.insulationRead = true;
            }
            return UString(d.insulation);
        }
        default: return UString();
    }
}

bool IsPlateType(const UString& type) {
    const std::string t = type.str();
    if (EqualIgnoringCase(t, "PLATE")) return true;
    const std::string sheet = AskDefaultTypeIdentifier(MANPPREP_Body_type_sheet).str();
    return !sheet.empty() && EqualIgnoringCase(t, sheet);
}

tag_t GetProtoTag(tag_t tag) {
    if (OCC_is_occurrence(tag)) tag = OCC_ask_prototype(tag);
    if (!OBJ_is_alive(tag)) return tag;
    PART_part* part = nullptr;
    if (OCC_is_part_occurrence(tag)) {
        part = OCC_ask_part_of_part_occ(tag);
        if (part) tag = OM_ask_object_tag(part);
    } else {
        part = PART_ask_part_of_object(tag);
    }
    if (part && !PART_is_fully_loaded(part)) {
        PART_load_status_s status;
        PART_ensure_parts_fully_loaded(1, &part, &status);
        PART_free_load_status(&status);
    }
    return tag;
}

int AskPlateBodyFormType(tag_t body, double tolerance) {
    const double distance = MODL_ask_distance_tolerance();
    const double sine = std::sin(MODL_ask_angle_tolerance() * 0.01745329251994328);
    std::set<tag_t> hostFaces =
        SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(body, "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE", false);
    std::vector<tag_t> kernelFaces;
    if (!hostFaces.empty()) {
        std::set<tag_t> seen;
        for (tag_t face : hostFaces) {
            std::vector<tag_t> hosts, kernels;
            Utils::CollectTangentFaces(face, distance, sine, hosts, kernels);
            for (tag_t k : kernels)
                if (k && seen.insert(k).second) kernelFaces.push_back(k);
        }
    } else {
        double weldGap = 0, threshold = 0;
        GetAdjacentPlateDefaults(&weldGap, &threshold);
        std::vector<tag_t> group;
        Utils::FindMainFaceGroups(body, {}, weldGap, distance, sine, group);
        for (tag_t face : group)
            if (tag_t k = TOPOL_ask_kernel_entity(face)) kernelFaces.push_back(k);
        if (kernelFaces.empty()) return 0;
    }
    return ClassifyFaces(kernelFaces, tolerance * Units::PartToKernel());
}

UString AskManPrepBodyFormType(tag_t body, double tolerance) {
    if (!HasStringAttribute(body, "VUZ_TYPE")) return FormText(0);
    // Plates are classified here; the kinds of the other features are
    // classified where those features are built.
    return FormText(IsPlateType(StringAttribute(body, "VUZ_TYPE")) ? AskPlateBodyFormType(body, tolerance) : 0);
}

void GetBodyManPrepAttributes(tag_t body, std::vector<UString>& values) {
    const std::vector<const char*>& source = AttributeTitles(0);
    const std::vector<const char*>& prepared = AttributeTitles(1);
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (i == 4) {
            values.push_back(AskManPrepBodyFormType(body, MODL_ask_distance_tolerance()));
        } else if (HasStringAttribute(body, source[i])) {
            values.push_back(StringAttribute(body, source[i]));
        } else {
            values.push_back(StringAttribute(body, prepared[i]));
        }
    }
}

void AskSectionAndProject(tag_t attributeObject, std::vector<UString>& values) {
    if (!attributeObject) return;
    if (HasStringAttribute(attributeObject, "SA_SECTIONNO"))
        values.push_back(StringAttribute(attributeObject, "SA_SECTIONNO"));
    else
        values.push_back(StringAttribute(attributeObject, "COMPONENT_SECTIONNO"));
    if (HasStringAttribute(attributeObject, "SA_PROJECT")) {
        values.push_back(StringAttribute(attributeObject, "SA_PROJECT"));
    } else if (HasStringAttribute(attributeObject, "COMPONENT_PROJECT")) {
        values.push_back(StringAttribute(attributeObject, "COMPONENT_PROJECT"));
    } else {
        Defaults& d = defaults();
        if (!d.projectRead) {
            ReadCustomerDefault("PMAN_Ship_Project_Number", &d.project);
            d.projectRead = true;
        }
        values.push_back(UString(d.project));
    }
}

void AssignBodyManPrepAttributes(tag_t body, const std::vector<UString>& values) {
    const std::vector<const char*>& titles = AttributeTitles(1);
    for (std::size_t i = 0; i < titles.size() && i < values.size(); ++i) WriteString(body, titles[i], values[i]);
    if (!IsPlateType(At(values, 1))) return;
    if (At(values, 4).str() != ConfigValue("PLANAR_FORM")) return;
    double extent[3] = {0, 0, 0};
    tag_t kernel = TOPOL_ask_kernel_entity(body);
    if (Kernel::Alive(kernel)) {
        QG_TOPOL_find_nabox_o_t options{};
        options.o_t_version = 1;
        QG_NABOX_t box{};
        QG_TOPOL_find_nabox(1, &kernel, nullptr, &options, &box);
        const double back = Units::KernelToPart();
        for (int i = 0; i < 3; ++i) extent[i] = (box.box[i + 3] - box.box[i]) * back;
    }
    // Largest first; a later extent takes an earlier place only when it is
    // clearly larger, so near-equal extents keep the kernel's order.
    for (int i = 0; i < 2; ++i) {
        int best = i;
        for (int j = i + 1; j < 3; ++j)
            if (extent[j] > extent[best] + kEps) best = j;
        std::swap(extent[i], extent[best]);
    }
    WriteString(body, "SA_PLATE_SIZE", UString(FormatC("%.3fX%.3f", extent[0], extent[1])));
    WriteString(body, "SA_LENGTH", UString(FormatC("%.3f", extent[0])));
    WriteString(body, "SA_WIDTH", UString(FormatC("%.3f", extent[1])));
}

void AssignPartManPrepAttributes(tag_t, tag_t attributeObject, const std::vector<UString>& values) {
    if (!attributeObject) return;
    const std::vector<const char*>& keys = AttributeTitles(2);
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i)
        WriteString(attributeObject, ConfigValue(keys[i]).c_str(), values[i]);
}

void AssignPlanarPlateManPrepAttributes(tag_t body, tag_t attributeObject, const std::vector<UString>& values) {
    if (!IsPlateType(At(values, 1)) || At(values, 4).str() != ConfigValue("PLANAR_FORM")) return;
    if (!attributeObject) return;
    const std::vector<const char*>& titles = AttributeTitles(3);
    const std::vector<const char*>& keys = AttributeTitles(4);
    for (std::size_t i = 0; i < titles.size(); ++i)
        if (HasStringAttribute(body, titles[i]))
            WriteString(attributeObject, ConfigValue(keys[i]).c_str(), StringAttribute(body, titles[i]));
}

}  // namespace ManPrepUtils
}  // namespace Ship
}  // namespace Vemo

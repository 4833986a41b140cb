// Manufacturing-preparation attributes of steel bodies and their component
// parts.
#include "ship/no/ind/mfgoutput/Ship_ManPrepUtils.h"

#include <algorithm>
#include <iterator>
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
#include "ship/no/ind/profiles/Ship_ProfileUtilities.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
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
    bool endCutRead = false;
    std::string endCut;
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
    if (SHIP_UTILS_are_flat_in_one_box(faces, tolerance)) return 1;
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

const std::string& EndCutIdentifier() {
    Defaults& d = defaults();
    if (!d.endCutRead) {
        ReadCustomerDefault("PMAN_Ship_Feature_Identifier_End_Cut", &d.endCut);
        d.endCutRead = true;
    }
    return d.endCut;
}

bool IsProfileType(const UString& type) {
    const std::string profile = AskDefaultTypeIdentifier(MANPPREP_Body_type_profile).str();
    return !profile.empty() && EqualIgnoringCase(type.str(), profile);
}

// The kernel faces reached from the seed across edges shared with faces of
// the set.
std::set<tag_t> ConnectedGroup(tag_t seed, const std::set<tag_t>& faces) {
    std::set<tag_t> group{seed};
    std::vector<tag_t> open{seed};
    while (!open.empty()) {
        const tag_t f = open.back();
        open.pop_back();
        for (tag_t e : Kernel::FaceEdges(f))
            for (tag_t g : Kernel::EdgeFaces(e))
                if (faces.count(g) && group.insert(g).second) open.push_back(g);
    }
    return group;
}

// Whether the cut faces of the first set lie at the end the moulding line
// runs into rather than out of: the end face's normal against the direction
// along the profile that the moulding and base-line normals give.
bool EndCutSetsAreSwapped(const std::set<tag_t>& first, const std::set<tag_t>& molding,
                          const std::set<tag_t>& baseLine) {
    tag_t a = NULL_TAG, b = NULL_TAG, m = NULL_TAG;
    for (tag_t face : first) {
        for (tag_t e : Kernel::FaceEdges(face))
            for (tag_t g : Kernel::EdgeFaces(e))
                if (!b && baseLine.count(g)) b = g;
        if (b) {
            a = face;
            break;
        }
    }
    if (!a) return false;
    for (tag_t e : Kernel::FaceEdges(a))
        for (tag_t g : Kernel::EdgeFaces(e))
            if (!m && molding.count(g)) m = g;
    if (!m) return false;

    QG_TOPOL_range_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_range_bound_none;
    options.tolerance = MODL_ask_distance_tolerance() * Units::PartToKernel();
    int result = 0;
    double onLine[3], onEnd[3];
    const std::vector<tag_t> common = Kernel::CommonEdges(b, m);
    if (!common.empty()) {
        QG_range_array_2_t range{};
        QG_TOPOL_range_array(static_cast<int>(common.size()), common.data(), 1, &a, &options, &result, &range);
        std::copy(range.range.ends[0].vector, range.range.ends[0].vector + 3, onLine);
        std::copy(range.range.ends[1].vector, range.range.ends[1].vector + 3, onEnd);
    } else {
        QG_range_2_t range{};
        QG_TOPOL_range(b, a, &options, &result, &range);
        std::copy(range.ends[0].vector, range.ends[0].vector + 3, onLine);
        std::copy(range.ends[1].vector, range.ends[1].vector + 3, onEnd);
    }
    if (result != QG_range_result_found) return false;
    double nA[3], nB[3], nM[3], c[3], ac[3];
    if (!MODL_ask_face_normal_at(a, onEnd, nA) || !MODL_ask_face_normal_at(b, onLine, nB) ||
        !MODL_ask_face_normal_at(m, onLine, nM))
        return false;
    Kernel::Cross(nM, nB, c);
    Kernel::Cross(nA, c, ac);
    double angle = std::atan2(Kernel::Dot(ac, nM), Kernel::Dot(nA, c));
    if (angle < 0) angle += 2 * M_PI;
    return angle > M_PI / 2 + kEps && angle < 3 * M_PI / 2 - kEps;
}

// For each title of the body list the body carries, the attribute of the
// partner component key on the part's attribute object.
void CopyBodyTitlesToPart(tag_t body, tag_t attributeObject, int bodyList, int partList) {
    const std::vector<const char*>& titles = AttributeTitles(bodyList);
    const std::vector<const char*>& keys = AttributeTitles(partList);
    for (std::size_t i = 0; i < titles.size(); ++i)
        if (HasStringAttribute(body, titles[i]))
            WriteString(attributeObject, ConfigValue(keys[i]).c_str(), StringAttribute(body, titles[i]));
}

void AssignPlanarPlateBodyAttributes(tag_t body) {
    double extent[3] = {0, 0, 0};
    tag_t kernel = TOPOL_ask_kernel_entity(body);
    if (Kernel::Alive(kernel)) SHIP_UTILS_ask_nabox_extents(kernel, extent);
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

void AssignProfileBodyAttributes(tag_t body) {
    std::set<tag_t> first, second;
    AskProfileEndCutFaces(body, first, second);
    for (tag_t face : first) WriteString(face, "MK_END", UString("START"));
    for (tag_t face : second) WriteString(face, "MK_END", UString("END"));
    const double lengthTolerances[2] = {1e-10, 0.01};
    WriteString(body, "SA_LENGTH", UString(FormatC("%.3f", SHIP_UTILS_GetProfileLength(body, lengthTolerances))));
    const char* const titles[2][2] = {{"SA_ENDCUT1_SIZE", "SA_ENDCUT1_PARAMETER"},
                                      {"SA_ENDCUT2_SIZE", "SA_ENDCUT2_PARAMETER"}};
    const std::set<tag_t>* ends[2] = {&first, &second};
    for (int end = 0; end < 2; ++end) {
        if (ends[end]->empty()) continue;
        const tag_t face = *ends[end]->begin();
        if (HasStringAttribute(face, "VUZ_SIZE")) WriteString(body, titles[end][0], StringAttribute(face, "VUZ_SIZE"));
        if (HasStringAttribute(face, "VUZ_PARAMETER"))
            WriteString(body, titles[end][1], StringAttribute(face, "VUZ_PARAMETER"));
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
    const UString type = StringAttribute(body, "VUZ_TYPE");
    // Insulation bodies are classified where the insulation feature is built.
    if (IsPlateType(type)) return FormText(AskPlateBodyFormType(body, tolerance));
    if (IsProfileType(type)) return FormText(AskStiffenerBodyFormType(body, tolerance));
    return FormText(0);
}

int AskStiffenerBodyFormType(tag_t body, double tolerance) {
    const std::set<tag_t> molding =
        SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(body, "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE", false);
    const std::set<tag_t> baseLine =
        SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(body, "MK_TYPE", "RAREVIRE/MK_TYPE", "BASELINE", false);
    if (molding.empty() || baseLine.empty()) return 0;
    double linear = 0, angular = 0;
    QG_SESSION_ask_precision(&linear);
    QG_SESSION_ask_angle_precision(&angular);
    const ModlDirect::TangentIndex index(linear, std::sin(angular));
    std::set<tag_t> unreached(std::next(molding.begin()), molding.end()), reached;
    Utils::GrowTangentSet(index, *molding.begin(), unreached, reached);
    if (!unreached.empty()) return 3;
    const double t = tolerance * Units::PartToKernel();
    const bool flat = SHIP_UTILS_are_flat_in_one_box(std::vector<tag_t>(molding.begin(), molding.end()), t) &&
                      SHIP_UTILS_are_flat_in_one_box(std::vector<tag_t>(baseLine.begin(), baseLine.end()), t);
    return flat ? 1 : 2;
}

void AskProfileEndCutFaces(tag_t body, std::set<tag_t>& firstEnd, std::set<tag_t>& secondEnd) {
    const tag_t kernelBody = Kernel::Of(body);
    const std::string& endCut = EndCutIdentifier();
    if (!Kernel::Alive(kernelBody) || endCut.empty()) return;
    std::set<tag_t> molding, baseLine, cuts;
    for (tag_t f : Kernel::BodyFaces(kernelBody)) {
        const tag_t host = Kernel::HostOf(f);
        if (!host) continue;
        const std::string role = StringAttribute(host, "MK_TYPE").str();
        if (EqualIgnoringCase(role, "MOLDINGLINE")) molding.insert(f);
        if (EqualIgnoringCase(role, "BASELINE")) baseLine.insert(f);
        if (HasStringAttribute(host, "VUZ_TYPE") && EqualIgnoringCase(StringAttribute(host, "VUZ_TYPE").str(), endCut))
            cuts.insert(f);
    }
    if (cuts.empty()) return;
    std::set<tag_t> first = ConnectedGroup(*cuts.begin(), cuts), second;
    for (tag_t f : cuts)
        if (!first.count(f)) second.insert(f);
    if (!second.empty() && EndCutSetsAreSwapped(first, molding, baseLine)) std::swap(first, second);
    for (tag_t f : first) firstEnd.insert(Kernel::HostOf(f));
    for (tag_t f : second) secondEnd.insert(Kernel::HostOf(f));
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
    if (IsPlateType(At(values, 1))) {
        if (At(values, 4).str() == ConfigValue("PLANAR_FORM")) AssignPlanarPlateBodyAttributes(body);
    } else if (IsProfileType(At(values, 1))) {
        AssignProfileBodyAttributes(body);
    }
}

void AssignPartManPrepAttributes(tag_t, tag_t attributeObject, const std::vector<UString>& values) {
    if (!attributeObject) return;
    const std::vector<const char*>& keys = AttributeTitles(2);
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i)
        WriteString(attributeObject, ConfigValue(keys[i]).c_str(), values[i]);
}

void AssignPlanarPlateManPrepAttributes(tag_t body, tag_t attributeObject, const std::vector<UString>& values) {
    if (!IsPlateType(At(values, 1)) || At(values, 4).str() != ConfigValue("PLANAR_FORM")) return;
    if (attributeObject) CopyBodyTitlesToPart(body, attributeObject, 3, 4);
}

void AssignStiffenerManPrepAttributes(tag_t body, tag_t attributeObject, const std::vector<UString>& values) {
    if (IsProfileType(At(values, 1)) && attributeObject) CopyBodyTitlesToPart(body, attributeObject, 5, 6);
}

void AssignFeatureBodyManPrepAttributes(PART_part* part, tag_t body, MANPPREP_Body_type_t kind) {
    const tag_t proto = part ? GetProtoTag(OM_ask_object_tag(part)) : NULL_TAG;
    // A part carries its own attributes: the part is its attribute object.
    const tag_t attributes = proto && OBJ_ask_type(proto) == OBJ_TYPE_PART ? proto : NULL_TAG;
    std::vector<UString> values;
    GetBodyManPrepAttributes(body, values);
    AskSectionAndProject(attributes, values);
    AssignBodyManPrepAttributes(body, values);
    AssignPartManPrepAttributes(proto, attributes, values);
    AssignPlanarPlateManPrepAttributes(body, attributes, values);
    if (kind == MANPPREP_Body_type_profile) AssignStiffenerManPrepAttributes(body, attributes, values);
}

}  // namespace ManPrepUtils
}  // namespace Ship
}  // namespace Vemo

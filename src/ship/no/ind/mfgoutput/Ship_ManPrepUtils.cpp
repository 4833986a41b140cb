// Manufacturing-preparation attributes of steel bodies and their component
// parts.
#include "ship/no/ind/mfgoutput/Ship_ManPrepUtils.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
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
#include "ship/no/ind/core/ship_utils_contact.h"
#include "ship/no/ind/core/ship_utils_pdm.h"
#include "ship/no/ind/mfgoutput/ship_mfg_output_bodies.h"
#include "ship/no/ind/profiles/Ship_ProfileUtilities.h"
#include "ship/no/ind/rules/Ship_MaterialData.h"
#include "ship/no/ind/rules/Ship_SteelFeatureSpreadsheetData.h"
#include "ship/no/ind/rules/Ship_SteelFeatureSpreadsheetUtils.h"
#include "ship/no/ind/steel/Ship_SteelInsulationUtils.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_class.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace ManPrepUtils {

namespace {

// Works out type, form, size and end-cut data of steel bodies, stores it as string attributes on
// the bodies, and carries it to the owning part under titles that a configuration file maps. Work
// starts from a part, from a feature's body, or from a feature record whose part was prepared
// before. The body is written before the part, because the part's size titles are copied from the
// body. Value lists are positional, in the order of AttributeTitles. Customer defaults sit in one
// shared cache. The Get...MaterialSizeData functions stand apart and list the materials with their
// sizes.
const char* const kConfigFile = "rarevire_manufacturing_config.dat";
const char* const kCategory = "Manufacturing Preparation";
// Margin for comparing extents, areas and angles, in whatever unit the compared values have.
const double kEps = 1e-10;

// Customer defaults read on first use and kept until a part is closed (the
// plate and stiffener identifiers are kept with the body classification).
struct Defaults {
    // Each flag records that the read was made, not that it found a value, so a default that is
    // not set stays an empty string and is not asked for again.
    bool insulationRead = false;
    std::string insulation;
    bool projectRead = false;
    std::string project;
    bool endCutRead = false;
    std::string endCut;
    // Covers both strings below, which are read together by GetStiffenerMaterialSizeData.
    bool registrationRead = false;
    std::string shipNumber;
    std::string registration;
};

Defaults& defaults() {
    static Defaults d;
    // The static initialiser registers the callback once, during the first call. The callback
    // assigns over the record in place, so references handed out earlier stay valid but then see
    // empty strings and cleared flags.
    static const bool watching = [] {
        PART_add_start_delete_part_cb([](tag_t, void*) { defaults() = Defaults(); }, nullptr);
        return true;
    }();
    (void)watching;
    return d;
}

// A null result becomes an empty string, so callers cannot tell a missing key from an empty value.
// The buffer is copied before it is released.
std::string ConfigValue(const char* key) {
    char* value = SHIP_UTILS_get_value_from_file(kConfigFile, key);
    std::string out = value ? value : "";
    SM_free(value);
    return out;
}

// A null object, a missing attribute and an empty attribute give the same empty string; use
// HasStringAttribute where the difference matters.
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
    // The call is made for an empty value as well; only an empty title stops the write.
    Attr::SetUserAttribute(object, kCategory, title, Attr::Value(value));
}

// Classification of a face set (kernel faces) with the tolerance in kernel
// units.
int ClassifyFaces(const std::vector<tag_t>& faces, double tolerance) {
    if (faces.empty()) return 0;
    // The results are 0 for no faces, 1 for flat within the tolerance, 2 when some face is neither
    // plane nor cylinder, and 3 for planes and cylinders that are not flat together. The flat test
    // comes first, so a slightly curved face that fits the box still gives 1, while two planes
    // joined by a cylindrical bend give 3.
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

// Turns the codes of the form functions into the configured texts. Code 0 gives an empty text. The
// planar-plate checks later compare with the text of PLANAR_FORM, so that key has to stay the same
// in both places.
UString FormText(int formType) {
    switch (formType) {
        case 1: return UString(ConfigValue("PLANAR_FORM"));
        case 2: return UString(ConfigValue("CURVED_FORM"));
        case 3: return UString(ConfigValue("FORMED_FORM"));
        default: return UString();
    }
}

// Returns a reference into the shared cache, so the text is emptied when the cache is reset; copy
// it if it must outlive that.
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
    // Without the test for an empty identifier, a body without a type would count as a profile
    // whenever the default is not set.
    return !profile.empty() && EqualIgnoringCase(type.str(), profile);
}

// The kernel faces reached from the seed across edges shared with faces of
// the set.
std::set<tag_t> ConnectedGroup(tag_t seed, const std::set<tag_t>& faces) {
    // The seed is in the result even if the set does not hold it. A face is queued only when its
    // insertion is new, which keeps the loop from running round closed chains of faces.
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
    // Looks for the first cut face that borders a base-line face and keeps that pair as a and b.
    // If no cut face does, the question cannot be decided and the sets keep their order.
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
    // The moulding face has to border the same cut face, so that the three normals belong to one
    // corner of the profile.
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
    // Edges shared by the base-line and moulding faces are the better start for the distance
    // query, as the point found then lies on both faces. Without such edges the point is taken on
    // the base-line face, and the moulding normal is still asked there.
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
    // The moulding normal crossed with the base-line normal gives the direction along the profile.
    // With nM = (0,0,1) and nB = (0,1,0), c is (-1,0,0). An end normal of (1,0,0) gives an angle
    // of pi, so the sets count as swapped; (-1,0,0) gives 0, so they do not.
    Kernel::Cross(nM, nB, c);
    Kernel::Cross(nA, c, ac);
    double angle = std::atan2(Kernel::Dot(ac, nM), Kernel::Dot(nA, c));
    if (angle < 0) angle += 2 * M_PI;
    // True only when the end normal points clearly against c. A normal at a right angle to c,
    // within kEps, leaves the order alone.
    return angle > M_PI / 2 + kEps && angle < 3 * M_PI / 2 - kEps;
}

// For each title of the body list the body carries, the attribute of the
// partner component key on the part's attribute object.
void CopyBodyTitlesToPart(tag_t body, tag_t attributeObject, int bodyList, int partList) {
    const std::vector<const char*>& titles = AttributeTitles(bodyList);
    const std::vector<const char*>& keys = AttributeTitles(partList);
    // One index walks both lists, so partners must stand at the same position: in lists 3 and 4,
    // position 1 pairs SA_LENGTH with COMPONENT_LENGTH. The second name is only a key; the title
    // written is what the configuration file gives for it, and WriteString skips a key without
    // one.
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
    // The smallest extent, the thickness, is left out. Extents of 10, 2400 and 6000 are sorted to
    // 6000, 2400, 10 and give "6000.000X2400.000".
    WriteString(body, "SA_PLATE_SIZE", UString(FormatC("%.3fX%.3f", extent[0], extent[1])));
    WriteString(body, "SA_LENGTH", UString(FormatC("%.3f", extent[0])));
    WriteString(body, "SA_WIDTH", UString(FormatC("%.3f", extent[1])));
}

void AssignProfileBodyAttributes(tag_t body) {
    std::set<tag_t> first, second;
    // Both sets stay empty when no end-cut faces are found, and the second stays empty when the
    // cut faces form one connected group; the loops below then simply write nothing for that end.
    AskProfileEndCutFaces(body, first, second);
    for (tag_t face : first) WriteString(face, "MK_END", UString("START"));
    for (tag_t face : second) WriteString(face, "MK_END", UString("END"));
    const double lengthTolerances[2] = {1e-10, 0.01};
    WriteString(body, "SA_LENGTH", UString(FormatC("%.3f", SHIP_UTILS_GetProfileLength(body, lengthTolerances))));
    const char* const titles[2][2] = {{"SA_ENDCUT1_SIZE", "SA_ENDCUT1_PARAMETER"},
                                      {"SA_ENDCUT2_SIZE", "SA_ENDCUT2_PARAMETER"}};
    const std::set<tag_t>* ends[2] = {&first, &second};
    for (int end = 0; end < 2; ++end) {
        // Titles of an end without cut faces are not touched, so values from an earlier
        // preparation remain on the body.
        if (ends[end]->empty()) continue;
        // One face speaks for the whole end: the one with the lowest tag, since the set is ordered
        // by tag.
        const tag_t face = *ends[end]->begin();
        if (HasStringAttribute(face, "VUZ_SIZE")) WriteString(body, titles[end][0], StringAttribute(face, "VUZ_SIZE"));
        if (HasStringAttribute(face, "VUZ_PARAMETER"))
            WriteString(body, titles[end][1], StringAttribute(face, "VUZ_PARAMETER"));
    }
}

// The type of a body: its "VUZ_TYPE", or its "SA_TYPE" when it has none.
UString BodyType(tag_t body) {
    // Presence decides, not content: a "VUZ_TYPE" that is there but empty still hides the
    // "SA_TYPE".
    if (HasStringAttribute(body, "VUZ_TYPE")) return StringAttribute(body, "VUZ_TYPE");
    return StringAttribute(body, "SA_TYPE");
}

bool IsInsulationType(const UString& type) {
    const std::string insulation = AskDefaultTypeIdentifier(MANPPREP_Body_type_insulation).str();
    return !insulation.empty() && EqualIgnoringCase(type.str(), insulation);
}

// The solid bodies of the part, in the host's order, without those an
// extraction feature made (copies of other parts' geometry).
std::vector<tag_t> SolidBodiesToPrepare(PART_part* part) {
    std::vector<tag_t> out;
    for (tag_t object : OBJ_ask_objects_of_type(part, OBJ_TYPE_SOLID_BODY)) {
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(object, &type, &subtype);
        if (subtype != OBJ_SUBTYPE_BODY || !IsAliveSolidBody(SOLID_ask_kernel_body(object))) continue;
        const FEATURE_RECORD* owner = FREC_ask_frec_of_object(object);
        // A body without an owning feature is kept; only a known extraction owner excludes it.
        if (owner && FERREL_is_extraction(owner)) continue;
        out.push_back(object);
    }
    return out;
}

// A body the switch to manufacturing mode kept as the design: marked with
// the text it writes, or with the older literal mark.
bool IsDesignBody(tag_t body) {
    if (!HasStringAttribute(body, "MK_TYPE")) return false;
    const std::string mark = StringAttribute(body, "MK_TYPE").str();
    return EqualIgnoringCase(mark, "DesignBody") || EqualIgnoringCase(mark, "SHIP_MK_TYPE_DESIGN_BODY_TEXT");
}

// The bodies the part's plate preparations work on (records whose
// parameters are of the plate preparation's class, once it is registered).
std::set<tag_t> PreparedPlateBodies(PART_part* part) {
    std::set<tag_t> out;
    const int preparation = OM::OM_ask_class_id("Vemo::Ship::PlatePreparation");
    if (preparation <= 0) return out;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        const FEATURE_PARMS* parms = r->GetParms();
        // The subclass test also accepts parameters of classes derived from the plate preparation.
        if (!parms || !OM::IsSubClass(parms->GetClassId(), preparation)) continue;
        for (tag_t body : FREC_ask_body_eids(r)) out.insert(body);
    }
    return out;
}

// The object that carries a part's attributes, asked for the part's
// prototype: a part carries its own. A design element given by one of its
// objects (a body standing for its part, or an occurrence of that body)
// is carried by the part that owns the object's prototype. NULL_TAG for
// what leads to no part.
tag_t PartAttributeObject(tag_t element) {
    // GetProtoTag may load the owning part fully as a side effect, so this lookup is more than a
    // plain query.
    const tag_t proto = GetProtoTag(element);
    if (!proto || !OBJ_is_alive(proto)) return NULL_TAG;
    if (OBJ_ask_type(proto) == OBJ_TYPE_PART) return proto;
    PART_part* owner = PART_ask_part_of_object(proto);
    return owner ? OM_ask_object_tag(owner) : NULL_TAG;
}

// Adds the size to the material's entry (a new entry for a new material);
// a size the entry holds already is not added again.
void AddSize(std::vector<std::vector<UString>>& data, const UString& material, const UString& size,
             bool materialIgnoringCase) {
    // An entry is the material followed by its sizes, which is why the size search starts at the
    // second element. Adding M1 with 10, 12 and again 10 leaves one entry {M1, 10, 12}. The
    // ignore-case option applies to the material alone; sizes are compared exactly.
    auto entry = std::find_if(data.begin(), data.end(), [&](const std::vector<UString>& e) {
        return materialIgnoringCase ? EqualIgnoringCase(e.front().str(), material.str()) : e.front() == material;
    });
    if (entry == data.end()) entry = data.insert(data.end(), std::vector<UString>{material});
    if (std::find(entry->begin() + 1, entry->end(), size) == entry->end()) entry->push_back(size);
}

// Throws on a short list instead of giving a default. Several callers use a bare At(values, 1) as
// a check that stops them before anything is written.
const UString& At(const std::vector<UString>& values, std::size_t index) {
    if (index >= values.size()) throw std::out_of_range("manufacturing-preparation value list");
    return values[index];
}

}  // namespace

// Lists 0 and 1 hold the source and prepared titles on a body; 3 and 5 hold its plate and profile
// sizes. Lists 2, 4 and 6 hold the configuration keys for the part and match 1, 3 and 5 position
// by position, so a title added to one needs its partner at the same place. List 2 has two more
// entries, section and project, which have no body title. A number outside 0 to 6 gives list 0.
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
    // The literal "PLATE" is accepted whatever the customer default says; the sheet identifier is
    // a second spelling, not a replacement.
    if (EqualIgnoringCase(t, "PLATE")) return true;
    const std::string sheet = AskDefaultTypeIdentifier(MANPPREP_Body_type_sheet).str();
    return !sheet.empty() && EqualIgnoringCase(t, sheet);
}

// Reduces an occurrence to its prototype and a part occurrence to the tag of its part; another
// live tag comes back unchanged. The part occurrence test runs on the tag after the first step, so
// it also covers a prototype that is itself a part occurrence. A dead tag is returned as it is, so
// callers have to check for that.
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
    // Later steps search the part's bodies and attributes, so a partly loaded part is completed
    // here.
    if (part && !PART_is_fully_loaded(part)) {
        PART_load_status_s status;
        PART_ensure_parts_fully_loaded(1, &part, &status);
        PART_free_load_status(&status);
    }
    return tag;
}

// The type is both input and output: a given type must match the bodies, an empty one takes the
// type of the first typed body. Bodies are appended to the caller's list, and those collected
// before an error stay in it, which AssignDesignElementManPrepAttributes relies on. Result 0 means
// a single plate, a single profile, or any number of insulation bodies.
int GetBodiesForManufacturing(tag_t part, UString& type, std::vector<tag_t>& bodies) {
    PART_part* proto = PART_ask_part_of_object(GetProtoTag(part));
    if (!proto) return 3686521;
    std::vector<tag_t> candidates = SolidBodiesToPrepare(proto);
    if (candidates.empty()) return 3686521;

    std::vector<tag_t> design;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(design), IsDesignBody);
    // As soon as one design body exists, the unmarked bodies drop out of the search.
    if (!design.empty()) candidates.swap(design);

    const std::set<tag_t> prepared = PreparedPlateBodies(proto);
    // Bodies that plate preparations work on are removed only if they are fewer than the
    // candidates, so the list cannot run empty. With 3 candidates and 1 prepared, at least 2
    // remain; with 1 and 1, the candidate is kept.
    if (!prepared.empty() && prepared.size() < candidates.size())
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [&](tag_t b) { return prepared.count(b) != 0; }),
                         candidates.end());

    std::size_t taken = 0;
    for (tag_t body : candidates) {
        const UString bodyType = BodyType(body);
        // Untyped bodies are passed over without an error unless no typed body turns up at all.
        if (bodyType.str().empty()) continue;
        if (type.str().empty())
            type = bodyType;
        else if (!EqualIgnoringCase(type.str(), bodyType.str()))
            return 3686522;
        bodies.push_back(body);
        ++taken;
    }
    if (taken == 0) return 3686525;
    if (IsPlateType(type)) return taken > 1 ? 3686527 : 0;
    if (IsProfileType(type)) return taken > 1 ? 3686528 : 0;
    return IsInsulationType(type) ? 0 : 3686526;
}

int AskPlateBodyFormType(tag_t body, double tolerance) {
    const double distance = MODL_ask_distance_tolerance();
    // The angle tolerance is converted from degrees to radians before the sine is taken: 0.5
    // degrees gives about 0.0087.
    const double sine = std::sin(MODL_ask_angle_tolerance() * 0.01745329251994328);
    std::set<tag_t> hostFaces =
        SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(body, "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE", false);
    std::vector<tag_t> kernelFaces;
    if (!hostFaces.empty()) {
        // Tangent neighbourhoods of several marked faces can overlap, so a kernel face is added
        // only the first time it is met.
        std::set<tag_t> seen;
        for (tag_t face : hostFaces) {
            std::vector<tag_t> hosts, kernels;
            Utils::CollectTangentFaces(face, distance, sine, hosts, kernels);
            for (tag_t k : kernels)
                if (k && seen.insert(k).second) kernelFaces.push_back(k);
        }
    } else {
        // Without marked moulding faces, the main faces of the body stand in for them. If none are
        // found either, the form is 0 and its text empty.
        double weldGap = 0, threshold = 0;
        GetAdjacentPlateDefaults(&weldGap, &threshold);
        std::vector<tag_t> group;
        Utils::FindMainFaceGroups(body, {}, weldGap, distance, sine, group);
        for (tag_t face : group)
            if (tag_t k = TOPOL_ask_kernel_entity(face)) kernelFaces.push_back(k);
        if (kernelFaces.empty()) return 0;
    }
    // Callers give the tolerance in part units, while the faces are measured in kernel units.
    return ClassifyFaces(kernelFaces, tolerance * Units::PartToKernel());
}

UString AskManPrepBodyFormType(tag_t body, double tolerance) {
    // The type as the body search reads it, so that a body prepared before
    // (typed only by "SA_TYPE") keeps its form.
    const UString type = BodyType(body);
    if (type.str().empty()) return FormText(0);
    if (IsPlateType(type)) return FormText(AskPlateBodyFormType(body, tolerance));
    if (IsProfileType(type)) return FormText(AskStiffenerBodyFormType(body, tolerance));
    if (IsInsulationType(type)) return FormText(AskInsulationBodyFormType(body, tolerance));
    return FormText(0);
}

// The form follows the contact faces, that is, the surface the insulation lies against, not the
// outer shape of the body. A dead kernel body or an empty contact set gives 0.
int AskInsulationBodyFormType(tag_t body, double tolerance) {
    const tag_t kernelBody = Kernel::Of(body);
    if (!Kernel::Alive(kernelBody)) return 0;
    std::set<tag_t> contact;
    SHIP_INSULATION_UTILS_FindContactFaces(kernelBody, contact);
    return ClassifyFaces(std::vector<tag_t>(contact.begin(), contact.end()), tolerance * Units::PartToKernel());
}

UString GetPartDisplayName(tag_t part) {
    if (!part || OBJ_ask_type(part) != OBJ_TYPE_PART) return UString();
    const PART_part* p = PART_ask_part_of_object(part);
    const char* file = p ? PART_ask_filename_of_part(p) : nullptr;
    return file ? PART_name_for_display(file, 1) : UString();
}

tag_t FindFaceWithMaxSurfaceArea(tag_t kernelBody, tag_t skip) {
    tag_t best = NULL_TAG;
    if (!Kernel::Alive(kernelBody)) return best;
    double bestArea = 0;
    // Lets the first face win even with an area of 0. After that, a face must beat the best area
    // by more than kEps.
    bool first = true;
    for (tag_t face : Kernel::BodyFaces(kernelBody)) {
        if (face == skip) {
            first = false;
            continue;
        }
        double area = 0;
        QG_TOPOL_eval_mass_props(1, &face, 0.2, nullptr, &area, nullptr, nullptr, nullptr, nullptr);
        // Near-equal areas keep the earlier face, so the answer follows the
        // kernel's order rather than rounding noise.
        if (first || area > bestArea + kEps) {
            best = face;
            bestArea = area;
        }
        first = false;
    }
    return best;
}

double AskBodyThickness(tag_t body) {
    const tag_t face = FindFaceWithMaxSurfaceArea(Kernel::Of(body), NULL_TAG);
    if (!face) return 0;
    tag_t opposite = NULL_TAG;
    double thickness = SHIP_UTILS_get_plate_thickness(face, &opposite);
    // A thickness of practically zero with an opposite face found is measured once more from that
    // face. The comparison is in kernel units; the conversion to part units follows at the return.
    if (std::fabs(thickness) <= MODL_ask_distance_tolerance() * Units::PartToKernel() && opposite) {
        tag_t again = NULL_TAG;
        thickness = SHIP_UTILS_get_plate_thickness(opposite, &again);
    }
    return thickness * Units::KernelToPart();
}

int AskStiffenerBodyFormType(tag_t body, double tolerance) {
    const std::set<tag_t> molding =
        SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(body, "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE", false);
    const std::set<tag_t> baseLine =
        SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(body, "MK_TYPE", "RAREVIRE/MK_TYPE", "BASELINE", false);
    // Both markings are needed to judge the form. The return also guarantees that the moulding set
    // has a first element, which the code below takes without a further test.
    if (molding.empty() || baseLine.empty()) return 0;
    double linear = 0, angular = 0;
    QG_SESSION_ask_precision(&linear);
    QG_SESSION_ask_angle_precision(&angular);
    const ModlDirect::TangentIndex index(linear, std::sin(angular));
    std::set<tag_t> unreached(std::next(molding.begin()), molding.end()), reached;
    // Grows from the first moulding face over tangent neighbours and takes what it reaches out of
    // the set. Moulding faces left over mean the chain has a break that is not smooth, and the
    // profile counts as formed (3) before flatness is looked at.
    Utils::GrowTangentSet(index, *molding.begin(), unreached, reached);
    if (!unreached.empty()) return 3;
    const double t = tolerance * Units::PartToKernel();
    // The moulding and base-line faces are tested in separate boxes, because the two sides of a
    // profile need not lie in one plane. Both must be flat for 1; a smooth profile with either one
    // curved gives 2.
    const bool flat = SHIP_UTILS_are_flat_in_one_box(std::vector<tag_t>(molding.begin(), molding.end()), t) &&
                      SHIP_UTILS_are_flat_in_one_box(std::vector<tag_t>(baseLine.begin(), baseLine.end()), t);
    return flat ? 1 : 2;
}

// Groups the body's end-cut faces by connection and adds them to the caller's sets, which are not
// cleared. Topology is walked on kernel faces, but the results are host faces, so that attributes
// can be written on them. The sets stay untouched if the kernel body is dead, the end-cut
// identifier is empty, or no face carries it.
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
    // The first group grows from the cut face with the lowest tag. The remaining cut faces go to
    // the second set together, even if they form more than one group.
    std::set<tag_t> first = ConnectedGroup(*cuts.begin(), cuts), second;
    for (tag_t f : cuts)
        if (!first.count(f)) second.insert(f);
    // The direction test runs only when both ends have cut faces; a single group stays in the
    // first set whichever end it is at.
    if (!second.empty() && EndCutSetsAreSwapped(first, molding, baseLine)) std::swap(first, second);
    for (tag_t f : first) firstEnd.insert(Kernel::HostOf(f));
    for (tag_t f : second) secondEnd.insert(Kernel::HostOf(f));
}

// Appends six values in the order of list 1. The source title wins over the prepared one, and a
// title found under neither name still adds an empty text, so the positions hold.
void GetBodyManPrepAttributes(tag_t body, std::vector<UString>& values) {
    const std::vector<const char*>& source = AttributeTitles(0);
    const std::vector<const char*>& prepared = AttributeTitles(1);
    for (std::size_t i = 0; i < source.size(); ++i) {
        // Position 4 is the form. It is worked out afresh from the geometry and not read back from
        // an attribute.
        if (i == 4) {
            values.push_back(AskManPrepBodyFormType(body, MODL_ask_distance_tolerance()));
        } else if (HasStringAttribute(body, source[i])) {
            values.push_back(StringAttribute(body, source[i]));
        } else {
            values.push_back(StringAttribute(body, prepared[i]));
        }
    }
}

// Appends the section and then the project, so it has to run directly after
// GetBodyManPrepAttributes: they then land at positions 6 and 7, where list 2 expects them. A null
// object adds nothing. Only the project falls back to a customer default; a missing section
// becomes an empty text.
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
    // A list without its type (or a plate's without its form) is the
    // caller's error: nothing is written.
    const UString& type = At(values, 1);
    // Worked out before the first write, so a list that is too short throws while the body is
    // still unchanged. The form is read only for plates, and is compared as the configured text,
    // case included.
    const bool planarPlate = IsPlateType(type) && At(values, 4).str() == ConfigValue("PLANAR_FORM");
    const std::vector<const char*>& titles = AttributeTitles(1);
    // List 1 ends after six titles, so a section and project in the values are not written on the
    // body.
    for (std::size_t i = 0; i < titles.size() && i < values.size(); ++i) WriteString(body, titles[i], values[i]);
    if (planarPlate)
        AssignPlanarPlateBodyAttributes(body);
    else if (IsProfileType(type))
        AssignProfileBodyAttributes(body);
}

void AssignPartManPrepAttributes(tag_t, tag_t attributeObject, const std::vector<UString>& values) {
    if (!attributeObject) return;
    // Stops a list without a type before the part is changed.
    At(values, 1);
    const std::vector<const char*>& keys = AttributeTitles(2);
    // Writes as far as the values reach: with six values the part keeps its section and project,
    // with eight they are replaced.
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i)
        WriteString(attributeObject, ConfigValue(keys[i]).c_str(), values[i]);
}

// Copies the size titles from the body, so AssignBodyManPrepAttributes must have run on it first;
// otherwise old sizes, or none, reach the part.
void AssignPlanarPlateManPrepAttributes(tag_t body, tag_t attributeObject, const std::vector<UString>& values) {
    if (!IsPlateType(At(values, 1)) || At(values, 4).str() != ConfigValue("PLANAR_FORM")) return;
    if (attributeObject) CopyBodyTitlesToPart(body, attributeObject, 3, 4);
}

// Needs the length and end-cut titles that AssignBodyManPrepAttributes writes on a profile body,
// so it has to come after that call.
void AssignStiffenerManPrepAttributes(tag_t body, tag_t attributeObject, const std::vector<UString>& values) {
    if (IsProfileType(At(values, 1)) && attributeObject) CopyBodyTitlesToPart(body, attributeObject, 5, 6);
}

void AssignDesignElementManPrepAttributes(tag_t part, const std::vector<UString>& values) {
    // Checked before the search, so a bad list also fails when the part has no bodies to prepare.
    At(values, 1);
    UString type;
    std::vector<tag_t> bodies;
    // Whatever the search reports, the bodies it collected are prepared.
    GetBodiesForManufacturing(part, type, bodies);
    for (tag_t body : bodies) AssignBodyManPrepAttributes(body, values);
    const tag_t attributes = PartAttributeObject(part);
    AssignPartManPrepAttributes(part, attributes, values);
    // The part has one set of size titles, so sizes are carried over only when they come from a
    // single body.
    if (bodies.size() == 1) {
        AssignPlanarPlateManPrepAttributes(bodies.front(), attributes, values);
        AssignStiffenerManPrepAttributes(bodies.front(), attributes, values);
    }
}

void UpdateManufacturingPreparation(FEATURE_RECORD* record) {
    if (!record) return;
    PART_part* part = CM_ask_part(record->GetPart());
    if (!part) return;
    tag_t body = NULL_TAG;
    // Takes the first body reference that leads to a body; references that lead nowhere are passed
    // over.
    for (tag_t ref : FREC_ask_body_refs(record))
        if ((body = BREF_ask_zaneid_of_bref(ref)) != NULL_TAG) break;
    if (!body) return;
    const tag_t attributes = PartAttributeObject(OM_ask_object_tag(part));
    const std::string typeTitle = ConfigValue("COMPONENT_TYPE");
    // Only a part prepared before is refreshed: its body carries the
    // prepared type and the part the mapped type title.
    if (!HasStringAttribute(body, "SA_TYPE") || typeTitle.empty() ||
        !HasStringAttribute(attributes, typeTitle.c_str()))
        return;
    std::vector<UString> values;
    // These are six values without section and project, so a refresh leaves those two on the part
    // as they are.
    GetBodyManPrepAttributes(body, values);
    AssignDesignElementManPrepAttributes(attributes, values);
}

void GetPlateMaterialSizeData(std::vector<std::vector<UString>>& data) {
    data.clear();
    const auto* steel =
        dynamic_cast<const SteelMaterialData*>(MaterialDataManager::GetInstance().GetMaterialData(0));
    if (!steel) return;
    // Rows are material, grade, density, then the row's thicknesses.
    for (const std::vector<UString>& row : steel->GetMaterialThicknessTable()) {
        if (row.empty()) continue;
        // The entry is made before the thicknesses are read, so a material without any is still
        // listed. A row {M1, G, 7.85, 10, 12} gives {M1, 10, 12}; a later M1 row with 12 and 15
        // extends it to {M1, 10, 12, 15}.
        if (std::none_of(data.begin(), data.end(), [&](const std::vector<UString>& e) { return e.front() == row[0]; }))
            data.push_back({row[0]});
        for (std::size_t i = 3; i < row.size(); ++i) AddSize(data, row[0], row[i], false);
    }
}

void GetInsulationMaterialSizeData(std::vector<std::vector<UString>>& data) {
    data.clear();
    const auto* insulation =
        dynamic_cast<const InsulationMaterialData*>(MaterialDataManager::GetInstance().GetMaterialData(2));
    std::vector<UString> names;
    if (!insulation || insulation->GetInsulationMaterialNames(names) != 0) return;
    for (const UString& name : names) {
        std::vector<UString> row;
        // Name, density, thickness, thickness modifiable, ...
        if (insulation->GetOneSetInsulationMaterialData(name, row) != 0 || row.size() < 4) continue;
        // An entry here is name, thickness and whether the thickness may be changed, unlike the
        // open-ended size lists for plates and profiles. The size test above protects the read of
        // row[3].
        data.push_back({row[0], row[2], row[3]});
    }
}

void GetStiffenerMaterialSizeData(std::vector<std::vector<UString>>& data) {
    data.clear();
    Defaults& d = defaults();
    // The ship number and registration file name are kept after the first call, but the
    // spreadsheets are loaded again each time.
    if (!d.registrationRead) {
        ReadCustomerDefault("PMAN_Ship_Number", &d.shipNumber);
        d.registration = Utils::GetSteelFeatureRegistrationFileName().str();
        d.registrationRead = true;
    }
    SteelFeatureSpreadsheetData* registered = nullptr;
    int rows = 0;
    SteelFeatureSpreadsheetUtils_LoadSteelFeatureSpreadsheetData(d.registration.c_str(), UString(d.shipNumber),
                                                                 UString("Profile"), &registered, &rows);
    // Takes over the data object, so it is released on leaving the function.
    std::unique_ptr<SteelFeatureSpreadsheetData> owned(registered);
    for (int row = 0; registered && row < rows; ++row) {
        char* file = nullptr;
        if (!registered->GetDataFile(row, &file) || !file) continue;
        Tooling::KRUSpreadsheetData sheet;
        const int code = sheet.SetDataFile(file);
        // Released before the result code is looked at, so a sheet that cannot be read does not
        // leak its file name.
        SM_free(file);
        if (code) continue;
        const Tooling::KRUParameterValue *size = nullptr, *material = nullptr;
        for (int i = 0; i < sheet.GetNumParameters() && !(size && material); ++i) {
            const Tooling::KRUParameterValue* p = sheet.GetParameter(i);
            if (!size && EqualIgnoringCase(p->GetName().str(), "SIZE")) size = p;
            if (!material && EqualIgnoringCase(p->GetName().str(), "MATERIAL")) material = p;
        }
        // Sizes and materials are paired by cell number, so a sheet with unequal columns is passed
        // over as a whole.
        if (!size || !material || size->GetNumCells() == 0 || size->GetNumCells() != material->GetNumCells())
            continue;
        for (int r = 0; r < size->GetNumCells(); ++r)
            AddSize(data, material->GetCell(r)->GetValue(), size->GetCell(r)->GetValue(), true);
    }
}

// Prepares one known body without searching the part. Section and project are added to the values
// before the part is written, so the part receives all eight. With a null part the body is still
// prepared, and the part-level calls return without writing.
void AssignFeatureBodyManPrepAttributes(PART_part* part, tag_t body, MANPPREP_Body_type_t kind) {
    const tag_t attributes = part ? PartAttributeObject(OM_ask_object_tag(part)) : NULL_TAG;
    std::vector<UString> values;
    GetBodyManPrepAttributes(body, values);
    AskSectionAndProject(attributes, values);
    AssignBodyManPrepAttributes(body, values);
    AssignPartManPrepAttributes(attributes, attributes, values);
    AssignPlanarPlateManPrepAttributes(body, attributes, values);
    if (kind == MANPPREP_Body_type_profile) AssignStiffenerManPrepAttributes(body, attributes, values);
}

}  // namespace ManPrepUtils
}  // namespace Ship
}  // namespace Vemo

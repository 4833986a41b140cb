// Kernel attributes of basic-design plates: the plate kind of a body and the
// stock of each plate face, which thickening and trimming read back.
#include <algorithm>
#include <cmath>
#include <string>
#include <strings.h>
#include <vector>

#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/attr.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {
namespace Utils {

namespace {

// Writes and reads attributes on kernel bodies and faces, and copies stock data to titled user
// attributes on part objects. The kernel setters find or create the definition, then the entity's
// attribute, and send write errors to Check; the readers create nothing and return false with
// defaults when the attribute is missing. The Assign functions gather text from a stock or
// spreadsheet feature and all end in AssignStringAttribute, which drops empty values. A static
// cache keeps the sheet identifier between calls. The last part measures a stiffener, taking a
// profile's size from its sketch curves.
const char kAttributesSource[] = "src/ship/no/ind/ship_basic_design_attributes";
const char kBodyTypeName[] = "Vemo/Ship_BasicDesign_BodyType";
const char kFaceMaterialName[] = "Vemo/Ship_BasicDesign_FaceMaterial";
// These are positions in the field arrays of FaceMaterialAttdef, so both must keep the same order.
// The three reals come first because the setter loops from OFFSET to DENSITY and uses the field
// number as an index into its array of reals.
enum { OFFSET = 0, THICKNESS = 1, DENSITY = 2, MATERIAL = 3, GRADE = 4 };

void Check(int code, int line) {
    if (code) ERROR_raise(kAttributesSource, line, code, "A basic-design kernel attribute could not be written.");
}

// Looks the definition up by name and creates it only when none is found, so the first write makes
// it and later writes share it. No tag is kept here between calls.
tag_t Attdef(const char* name, int owner, int count, const int* fields, const char* const* names) {
    tag_t attdef = NULL_TAG;
    QG_ATTDEF_find(name, &attdef);
    if (attdef) return attdef;
    QG_ATTDEF_sf_t sf{};
    sf.name = name;
    sf.attdef_class = QG_ATTDEF_class_06;
    sf.n_owner_types = 1;
    sf.owner_types = &owner;
    sf.n_field_types = count;
    sf.field_types = fields;
    sf.field_names = names;
    Check(QG_ATTDEF_create(&sf, &attdef), __LINE__);
    return attdef;
}

tag_t BodyTypeAttdef() {
    static const int fields[] = {QG_ATTRIB_field_string};
    static const char* const names[] = {"PlateType"};
    return Attdef(kBodyTypeName, QG_CLASS_body, 1, fields, names);
}

tag_t FaceMaterialAttdef() {
    static const int fields[] = {QG_ATTRIB_field_real, QG_ATTRIB_field_real, QG_ATTRIB_field_real,
                                 QG_ATTRIB_field_string, QG_ATTRIB_field_string};
    static const char* const names[] = {"Offset", "Thickness", "Density", "MaterialName", "GradeName"};
    return Attdef(kFaceMaterialName, QG_CLASS_face, 5, fields, names);
}

// Zero is turned away before the kernel is asked, and a failed query counts as not alive.
bool Alive(int entity) {
    logical alive = 0;
    return entity && QG_ENTITY_is(static_cast<tag_t>(entity), &alive) == 0 && alive;
}

// The entity's attribute of the definition, made when missing and `create`.
tag_t AttribOf(int entity, tag_t attdef, bool create) {
    tag_t attrib = NULL_TAG;
    // Readers come here with a null definition when nothing has been written under that name yet,
    // and there is then no attribute to look for.
    if (!attdef) return NULL_TAG;
    // An entity that is gone has nothing to read.
    if (!create && !Alive(entity)) return NULL_TAG;
    QG_ENTITY_ask_first_attrib(static_cast<tag_t>(entity), attdef, &attrib);
    // With `create` set, a failed creation raises. Without it, an entity that lacks the attribute
    // simply gives NULL_TAG.
    if (!attrib && create) Check(QG_ATTRIB_create_empty(static_cast<tag_t>(entity), attdef, &attrib), __LINE__);
    return attrib;
}

// The readers use this in place of Attdef so that a mere query does not add a definition to the
// session.
tag_t FindAttdef(const char* name) {
    tag_t attdef = NULL_TAG;
    QG_ATTDEF_find(name, &attdef);
    return attdef;
}

std::string AskString(tag_t attrib, int field) {
    char* text = nullptr;
    QG_ATTRIB_ask_string(attrib, field, &text);
    // The text is copied before its kernel memory is freed, and a null text becomes an empty
    // string.
    std::string value = text ? text : "";
    SM_free(text);
    return value;
}

// Takes the first value of the field. When the field holds none, `value` is left alone, which lets
// the caller keep the default it has already set.
bool AskReal(tag_t attrib, int field, double* value) {
    int n = 0;
    double* values = nullptr;
    QG_ATTRIB_ask_doubles(attrib, field, &n, &values);
    const bool found = n > 0;
    if (found && value) *value = values[0];
    SM_free(values);
    return found;
}

// The sheet identifier, a customer default read once and kept until a part
// is closed.
struct SheetIdentifierCache {
    bool read = false;
    std::string text;
};

SheetIdentifierCache& sheetIdentifierCache() {
    static SheetIdentifierCache cache;
    static bool hooked = false;
    if (!hooked) {
        // The flag keeps the callback from being registered again on later calls. The callback
        // swaps in a fresh cache whose `read` is false, so the next SheetIdentifier() asks for the
        // customer default again.
        hooked = true;
        PART_add_start_delete_part_cb([](tag_t, void*) { sheetIdentifierCache() = SheetIdentifierCache(); }, nullptr);
    }
    return cache;
}

// The reference points into the static cache, so its text is emptied when a part deletion starts.
// Copy it to keep it longer.
const std::string& SheetIdentifier() {
    SheetIdentifierCache& cache = sheetIdentifierCache();
    if (!cache.read) {
        // A default that cannot be read is cached as empty text too, so the lookup is not
        // repeated; the type attribute is then left out.
        if (!ReadCustomerDefault("PMAN_Ship_Feature_Identifier_Sheet", &cache.text)) cache.text.clear();
        cache.read = true;
    }
    return cache.text;
}

}  // namespace

void SetBodyTypeAttribute(const UString& type, int body) {
    if (!body) return;
    Check(QG_ATTRIB_set_string(AttribOf(body, BodyTypeAttdef(), true), 0, type.utf8_str()), __LINE__);
}

bool AskBodyTypeAttribute(int body, UString& type) {
    // Cleared first, so a body without the attribute gives an empty type along with false.
    type = UString("");
    const tag_t attrib = body ? AttribOf(body, FindAttdef(kBodyTypeName), false) : NULL_TAG;
    if (!attrib) return false;
    type = UString(AskString(attrib, 0).c_str());
    return true;
}

void SetFaceMaterialAttribute(double offset, double thickness, double density, const UString& material,
                              const UString& grade, int face) {
    if (!face) return;
    const tag_t attrib = AttribOf(face, FaceMaterialAttdef(), true);
    const double toKernel = Units::PartToKernel();
    // Offset and thickness are stored in kernel units, so the reader must apply the opposite
    // factor. If PartToKernel() is 0.001, an offset of 10 is stored as 0.01 and comes back as 10.
    const double reals[3] = {offset * toKernel, thickness * toKernel, density * toKernel};
    for (int field = OFFSET; field <= DENSITY; ++field)
        Check(QG_ATTRIB_set_doubles(attrib, field, 1, &reals[field]), __LINE__);
    Check(QG_ATTRIB_set_string(attrib, MATERIAL, material.utf8_str()), __LINE__);
    Check(QG_ATTRIB_set_string(attrib, GRADE, grade.utf8_str()), __LINE__);
}

bool AskFaceMaterialAttribute(int face, double* offset, double* thickness, double* density, UString& material,
                              UString& grade) {
    const double toPart = Units::KernelToPart();
    if (offset) *offset = 0;
    // The defaults are set before the lookup, so they stand both when the attribute is missing and
    // when a single field is empty. The thickness default is 0.05 kernel units: with a
    // KernelToPart() of 1000 the caller gets 50.
    if (thickness) *thickness = 0.05 * toPart;
    if (density) *density = 1;
    material = UString("");
    grade = UString("");
    const tag_t attrib = face ? AttribOf(face, FindAttdef(kFaceMaterialName), false) : NULL_TAG;
    if (!attrib) return false;
    double value = 0;
    if (offset && AskReal(attrib, OFFSET, &value)) *offset = value * toPart;
    if (thickness && AskReal(attrib, THICKNESS, &value)) *thickness = value * toPart;
    if (density && AskReal(attrib, DENSITY, &value)) *density = value * toPart;
    material = UString(AskString(attrib, MATERIAL).c_str());
    grade = UString(AskString(attrib, GRADE).c_str());
    return true;
}

void AssignStringAttribute(tag_t object, const UString& category, const UString& title, const UString& value,
                           bool locked) {
    // An empty value is skipped, not written as blank, so an attribute already on the object under
    // that title keeps its old value.
    if (!object || title.empty() || value.empty()) return;
    Attr::Value text(value);
    if (locked) {
        text.SetLocked(true);
        text.SetLockedNow();
    }
    Attr::SetUserAttribute(object, category.utf8_str(), title.utf8_str(), text);
}

void AssignPlateStockAttributes(const PlateStock* stock, tag_t object, bool locked) {
    if (!stock || !object) return;
    const std::string& sheet = SheetIdentifier();
    const UString category("Plate Attributes");
    std::string density, size;
    // The density is written as the text of the expression's right-hand side, whereas the
    // thickness below is evaluated and printed with six decimals, so 12.5 becomes "12.500000". A
    // missing expression leaves its string empty and the attribute is not written.
    if (EXP_expression* d = stock->GetMassDensity()) {
        const char* rhs = EXP_ask_rhs(d);
        density = rhs ? rhs : "";
    }
    if (EXP_expression* t = stock->GetThickness()) size = FormatC("%lf", EXP_ask_value_of_exp(t));
    // The type is locked whatever the caller asks for; the other attributes follow `locked`.
    AssignStringAttribute(object, category, UString("VUZ_TYPE"), UString(sheet.c_str()), true);
    AssignStringAttribute(object, category, UString("VUZ_MATERIAL"), stock->GetMaterialName(), locked);
    AssignStringAttribute(object, category, UString("VUZ_MATERIAL_GRADE"), stock->GetMaterialGradeName(), locked);
    AssignStringAttribute(object, category, UString("VUZ_MATERIAL_DENSITY"), UString(density.c_str()), locked);
    AssignStringAttribute(object, category, UString("VUZ_SIZE"), UString(size.c_str()), locked);
}

void AssignSpreadSheetStockAttributes(tag_t spreadsheetFeature, tag_t object, bool locked) {
    if (!spreadsheetFeature || !object) return;
    // The tag must lead to a feature record whose parameters are of the spreadsheet kind. With
    // anything else both casts end in null and the object is left as it was.
    auto* record = dynamic_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(spreadsheetFeature));
    auto* parms = record ? dynamic_cast<SteelFeatureSpreadsheetParms*>(record->GetParms()) : nullptr;
    if (!parms) return;
    const UString category("Profile Attributes");
    // Read at each call: the profile identifier may change between them. A
    // site that defines none gets no type.
    std::string profile;
    if (!ReadCustomerDefault("PMAN_Ship_Feature_Identifier_Profile", &profile)) profile.clear();
    AssignStringAttribute(object, category, UString("VUZ_TYPE"), UString(profile.c_str()), true);
    AssignStringAttribute(object, category, UString("VUZ_PARAMETER"), parms->GetSectionType(), locked);
    std::vector<UString> names, values;
    parms->ReadSpreadsheetProperties(&names, &values);
    static const char* const kProperties[][2] = {
        {"Material", "VUZ_MATERIAL"}, {"Grade", "VUZ_MATERIAL_GRADE"}, {"Size", "VUZ_SIZE"}};
    // Names and values are parallel lists, read up to the end of the shorter one. Names match
    // without regard to case, so "MATERIAL" also sets VUZ_MATERIAL, and other names are passed
    // over. When a name occurs twice, the later row is assigned last.
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
        for (const auto& property : kProperties)
            if (!strcasecmp(names[i].utf8_str(), property[0]))
                AssignStringAttribute(object, category, UString(property[1]), values[i], locked);
}

// The section type decides which stock is read. A type that is neither plate nor profile writes
// nothing.
void AssignStiffenerStockAttributes(const StiffenerStock* stock, tag_t object, bool locked) {
    if (!stock || !object) return;
    if (stock->GetSectionType() == JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate)
        AssignPlateStockAttributes(stock->GetPlateStockObject(), object, locked);
    else if (stock->GetSectionType() == JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile)
        AssignSpreadSheetStockAttributes(stock->GetSpreadsheetSketchFeature(), object, locked);
}

namespace {

// The extent of a sketch's curve members along its own X or Y axis (sketch
// coordinates): lines and other members by their ends, arcs with the axis
// points they pass. False when the sketch has no curve.
bool SketchCurvesExtent(tag_t sketch, bool alongY, double* extent) {
    // The limits start crossed over, so `low` stays above `high` until a first point is taken. The
    // test at the end uses this to tell an empty sketch from one with zero extent, such as a
    // single line along Y measured in X.
    double low = 1e300, high = -1e300;
    auto take = [&](const double p[3]) {
        const double v = alongY ? p[1] : p[0];
        low = std::min(low, v);
        high = std::max(high, v);
    };
    for (tag_t member : SKETCH_ask_geometry(sketch)) {
        const int kind = SKETCH_ask_curve_kind(member);
        // Sketch points are not part of the outline and must not widen it.
        if (kind == SKETCH_CURVE_POINT) continue;
        double start[3], end[3];
        SKETCH_ask_curve_ends(member, start, end);
        take(start);
        take(end);
        if (kind == SKETCH_CURVE_ARC) {
            double centre[3], radius = 0, a0 = 0, a1 = 0;
            SKETCH_ask_arc(member, centre, &radius, &a0, &a1);
            while (a1 < a0) a1 += 2 * M_PI;
            // An arc reaches furthest along an axis at a multiple of 90 degrees or at an end. The
            // steps run from -360 to 720 degrees, enough for a start within one turn of zero and a
            // sweep of up to one turn. For radius 5 from 0 to 180 degrees both ends lie level with
            // the centre, and k = 1 adds the top point, giving a Y extent of 5 instead of 0.
            for (int k = -4; k <= 8; ++k) {
                const double a = k * 0.5 * M_PI;
                if (a < a0 || a > a1) continue;
                const double p[3] = {centre[0] + radius * std::cos(a), centre[1] + radius * std::sin(a), 0};
                take(p);
            }
        } else if (kind == SKETCH_CURVE_SPLINE) {
            const std::vector<double> xy = SKETCH_ask_spline_points(member);
            // The list holds x and y in turn, and the bound `i + 1` keeps an unpaired last number
            // from being read past the end.
            for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
                const double p[3] = {xy[i], xy[i + 1], 0};
                take(p);
            }
        }
    }
    if (low > high) return false;
    *extent = high - low;
    return true;
}

}  // namespace

// A plate gives its stock thickness whatever `heightDirection` says; a profile is measured along
// its sketch's Y axis when the flag is set and along X otherwise. When it returns false after the
// null test, `thickness` holds the default of 0.05 kernel units in part units.
bool GetStiffenerThickness(const StiffenerStock* stock, bool heightDirection, double* thickness) {
    if (!stock || !thickness) return false;
    *thickness = 0.05 * Units::KernelToPart();
    if (stock->GetSectionType() == JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate) {
        const PlateStock* plate = stock->GetPlateStockObject();
        if (!plate || !plate->GetThickness()) return false;
        *thickness = SHIP_UTILS_EvaluateExpressionRHS(plate->GetThickness());
        return true;
    }
    if (stock->GetSectionType() != JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile) return false;
    const tag_t featureTag = stock->GetSpreadsheetSketchFeature();
    auto* record = dynamic_cast<FEATURE_RECORD*>(featureTag ? OM::TAG_ask_pointer_of_tag(featureTag) : nullptr);
    if (!record) return false;
    // The feature may be the sketch itself or may own one as a slave. The slaves are searched only
    // when the first test finds no sketch, and the first sketch among them is used.
    tag_t sketch = SKET_is_a_sketch_frec(record) ? SKETCH_ask_sketch_of_feature(featureTag) : NULL_TAG;
    if (!sketch)
        for (FEATURE_RECORD* slave : FREC_ask_slave_features(record))
            if (SKET_is_a_sketch_frec(slave)) {
                sketch = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(slave));
                break;
            }
    return sketch && SketchCurvesExtent(sketch, heightDirection, thickness);
}

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo

// Kernel attributes of the stiffener maker: where each entity of a stiffener
// came from (section curve, role, path edge, end), carried through the sweep,
// and the body attributes of the anchor point, the mounting method and the
// stock's spreadsheet parameters.
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker_internal.h"
#include "ship/no/ind/rules/shipzr_string_attributes.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// Definitions are looked up by these names, so attributes already stored under a name are no
// longer found once it is changed.
const char* const kSpreadsheetParameters = "RAREVIRE/SPREADSHEET_PARAMETERS";
const char* const kAnchorPoint = "RAREVIRE/STIFFENER_ANCHOR_POINT_ON_BODY";
const char* const kMountingMethod = "RAREVIRE/STIFFENER_MOUNTING_METHOD";
const char* const kTypeAttribute = "RAREVIRE/MK_TYPE";
// Number of fields in the construction definition and the upper bound for a field index in
// GetStiffenerQgAttr. Each field index of the maker must stay below it.
const int kConstructionFields = 10;

using StiffenerMakerDetail::Alive;
using StiffenerMakerDetail::DeleteAttributesOf;
using StiffenerMakerDetail::kConstructionData;

// Takes the line from the caller so that the error points to the failing step and not to this
// helper.
[[noreturn]] void RaiseKernel(int line, const char* what) {
    ERROR_raisef(__FILE__, line, MODL_ERR_KERNEL_QUERY, "%s: %s", ERROR_decode(MODL_ERR_KERNEL_QUERY), what);
}

// The definition of that name, made on first use.
tag_t Definition(const char* name, int attdefClass, const std::vector<int>& owners, const std::vector<int>& fields) {
    tag_t def = NULL_TAG;
    // A definition found by name is returned as it is, without comparing its owners or fields with
    // the arguments. Those count only when the definition is created.
    QG_ATTDEF_find(name, &def);
    if (def) return def;
    // The structure only points into the two vectors and the name, which must therefore outlive
    // the create call.
    QG_ATTDEF_sf_t sf{name, attdefClass, static_cast<int>(owners.size()), owners.data(),
                      static_cast<int>(fields.size()), fields.data(), nullptr};
    try {
        QG_ATTDEF_create(&sf, &def);
    } catch (Vemo::Error::Exception& e) {
        // A failed creation is acknowledged here and raised again below as a kernel query error
        // carrying the definition's name, so callers meet one kind of failure.
        e.Acknowledge();
        def = NULL_TAG;
    }
    if (!def) RaiseKernel(__LINE__, name);
    return def;
}

tag_t ConstructionDefinition() {
    std::vector<int> fields(kConstructionFields, QG_ATTRIB_field_integer);
    // The thickness is the one real field among integers. That is why it has its own writer and
    // reader, and why the integer reader refuses its index.
    fields[StiffenerMaker::kThickness] = QG_ATTRIB_field_real;
    return Definition(kConstructionData, QG_ATTDEF_class_06, {QG_CLASS_edge, QG_CLASS_face, QG_CLASS_vertex}, fields);
}
tag_t SpreadsheetDefinition() {
    // One string field for each possible parameter; the field index is the position of the name
    // and value pair.
    return Definition(kSpreadsheetParameters, QG_ATTDEF_class_06, {QG_CLASS_body},
                      std::vector<int>(StiffenerMaker::kMaxSpreadsheetParameters, QG_ATTRIB_field_string));
}
tag_t AnchorDefinition() {
    return Definition(kAnchorPoint, QG_ATTDEF_class_04, {QG_CLASS_body}, {QG_ATTRIB_field_vector});
}
tag_t MountingDefinition() {
    return Definition(kMountingMethod, QG_ATTDEF_class_06, {QG_CLASS_body}, {QG_ATTRIB_field_integer});
}

// The entity's first attribute of the definition, or a new empty one.
tag_t FirstOrNew(tag_t entity, tag_t def) {
    tag_t attrib = NULL_TAG;
    // Reusing the attribute lets separate calls fill different fields of the same one, for example
    // the role first and the thickness later.
    QG_ENTITY_ask_first_attrib(entity, def, &attrib);
    if (!attrib) QG_ATTRIB_create_empty(entity, def, &attrib);
    if (!attrib) RaiseKernel(__LINE__, "attribute not created");
    return attrib;
}

// The entity's first attribute of a definition that exists, or 0; never
// raises (readers answer false).
tag_t FirstExisting(tag_t entity, const char* name) {
    if (!Alive(entity)) return NULL_TAG;
    tag_t def = NULL_TAG, attrib = NULL_TAG;
    // Only looks the definition up. A reader must not create it, and a session where it was never
    // made simply has no such attribute.
    QG_ATTDEF_find(name, &def);
    if (def) QG_ENTITY_ask_first_attrib(entity, def, &attrib);
    return attrib;
}

}  // namespace

// Gives the type text written for a role. The limit code looks for faces with the same texts
// "MOLDINGLINE" and "OPPOSINGMOLDINGLINE", so a change here must be matched there. A role without
// a text gives null, which the caller must test.
const char* StiffenerMaker::RoleName(int role) {
    switch (role) {
        case kMoldingLine: return "MOLDINGLINE";
        case kBaseLine: return "BASELINE";
        case kOpposingMoldingLine: return "OPPOSINGMOLDINGLINE";
        case kTopLine: return "TOPLINE";
        default: return nullptr;
    }
}

// Sets one integer field and leaves the others of the attribute alone. The index is not checked
// here: it must be that of an integer field, so never kThickness. A null entity is ignored.
void StiffenerMaker::AddStiffenerQgAttr(tag_t entity, int field, int value) {
    if (!entity) return;
    tag_t attrib = FirstOrNew(entity, ConstructionDefinition());
    QG_ATTRIB_set_ints(attrib, field, 1, &value);
}

// Writes the real field of the same attribute that holds the integer fields, creating the
// attribute if the entity has none yet.
void StiffenerMaker::AddStiffenerQgThicknessAttr(tag_t entity, double thickness) {
    if (!entity) return;
    tag_t attrib = FirstOrNew(entity, ConstructionDefinition());
    QG_ATTRIB_set_doubles(attrib, kThickness, 1, &thickness);
}

// The value is zeroed before anything else, so 0 may mean either a stored zero or nothing stored;
// only the return value tells them apart.
bool StiffenerMaker::GetStiffenerQgAttr(tag_t entity, int field, int& value) {
    value = 0;
    // Rejects an index outside the definition and the real thickness field before the kernel is
    // asked for integers.
    if (field < 0 || field >= kConstructionFields || field == kThickness) return false;
    tag_t attrib = FirstExisting(entity, kConstructionData);
    if (!attrib) return false;
    int n = 0;
    int* values = nullptr;
    QG_ATTRIB_ask_ints(attrib, field, &n, &values);
    // An attribute can exist with this field still unset, because fields are filled one at a time.
    // Such a field counts as not found.
    bool found = n > 0 && values;
    if (found) value = values[0];
    SM_free(values);
    return found;
}

// Works like the integer reader: 0.0 and false when the entity is dead, has no attribute or has no
// thickness set.
bool StiffenerMaker::GetStiffenerQgThicknessAttr(tag_t entity, double& thickness) {
    thickness = 0.0;
    tag_t attrib = FirstExisting(entity, kConstructionData);
    if (!attrib) return false;
    int n = 0;
    double* values = nullptr;
    QG_ATTRIB_ask_doubles(attrib, kThickness, &n, &values);
    bool found = n > 0 && values;
    if (found) thickness = values[0];
    SM_free(values);
    return found;
}

void StiffenerMaker::DeleteStiffenerQgAttrs(tag_t entity) {
    if (!Alive(entity)) return;
    // The entity's own attributes go first, whatever its class; only a body goes on to its faces
    // and edges.
    DeleteAttributesOf(entity, kConstructionData);
    int c = 0;
    QG_ENTITY_ask_class(entity, &c);
    if (c != QG_CLASS_body) return;
    // Both queries have the same signature and return an array to be freed, so one loop body
    // serves faces and edges.
    for (auto query : {QG_BODY_ask_faces, QG_BODY_ask_edges}) {
        int n = 0;
        tag_t* topols = nullptr;
        query(entity, &n, &topols);
        for (int i = 0; i < n; ++i) DeleteAttributesOf(topols[i], kConstructionData);
        SM_free(topols);
    }
}

// Replaces the whole parameter set of the body. An empty list leaves the stored set as it is, so
// clearing needs DeleteStiffenerQgSpreadSheetParameterAttrs.
void StiffenerMaker::AddStiffenerQgSpreadSheetParameterAttrs(tag_t body, const std::vector<std::string>& names,
                                                             const std::vector<std::string>& values) {
    if (!body || names.empty() || values.empty()) return;
    // Checked before the old attribute is deleted, so unequal lists raise without losing what the
    // body already carries.
    if (names.size() != values.size()) RaiseKernel(__LINE__, "spreadsheet names and values differ in number");
    tag_t def = SpreadsheetDefinition();
    // The old attribute is removed rather than overwritten: with five old pairs and three new
    // ones, fields 3 and 4 would otherwise keep old texts.
    DeleteAttributesOf(body, kSpreadsheetParameters);
    tag_t attrib = NULL_TAG;
    QG_ATTRIB_create_empty(body, def, &attrib);
    if (!attrib) RaiseKernel(__LINE__, "spreadsheet attribute not created");
    // Pairs beyond the number of fields in the definition are not stored.
    for (std::size_t i = 0; i < names.size() && i < static_cast<std::size_t>(kMaxSpreadsheetParameters); ++i) {
        std::string text = names[i] + "=" + values[i];
        QG_ATTRIB_set_string(attrib, static_cast<int>(i), text.c_str());
    }
}

// Appends to both lists without clearing them. True means that the attribute exists, even if none
// of its fields gave a pair.
bool StiffenerMaker::GetStiffenerQgSpreadSheetParameterAttrs(tag_t body, std::vector<std::string>& names,
                                                             std::vector<std::string>& values) {
    tag_t attrib = FirstExisting(body, kSpreadsheetParameters);
    if (!attrib) return false;
    for (int i = 0; i < kMaxSpreadsheetParameters; ++i) {
        char* text = nullptr;
        QG_ATTRIB_ask_string(attrib, i, &text);
        std::string s = text ? text : "";
        // Freed right after the copy, so the skip below cannot leak it.
        SM_free(text);
        std::size_t eq = s.find('=');
        // Exactly one equals sign is accepted. "WEB=120" gives WEB and 120, "WEB=" gives an empty
        // value, while an unset field, "WEB" and "A=B=C" are skipped. Names and values are
        // appended together and so stay aligned.
        if (s.empty() || eq == std::string::npos || s.find('=', eq + 1) != std::string::npos) continue;
        names.push_back(s.substr(0, eq));
        values.push_back(s.substr(eq + 1));
    }
    return true;
}

void StiffenerMaker::DeleteStiffenerQgSpreadSheetParameterAttrs(tag_t body) {
    DeleteAttributesOf(body, kSpreadsheetParameters);
}

// Stores the point as given, with no unit conversion; FindAnchorPointOnBody passes kernel units. A
// second call overwrites the first point because the existing attribute is reused.
void StiffenerMaker::AddAnchorPtOnStiffenerAttr(tag_t body, const double point[3]) {
    if (!body) return;
    QG_ATTRIB_set_vectors(FirstOrNew(body, AnchorDefinition()), 0, 1, point);
}

// Unlike the construction-data readers, this leaves the caller's point untouched when it returns
// false.
bool StiffenerMaker::GetAnchorPtOnStiffenerAttr(tag_t body, double point[3]) {
    tag_t attrib = FirstExisting(body, kAnchorPoint);
    if (!attrib) return false;
    int n = 0;
    double* v = nullptr;
    QG_ATTRIB_ask_vectors(attrib, 0, &n, &v);
    bool found = n > 0 && v;
    if (found)
        for (int i = 0; i < 3; ++i) point[i] = v[i];
    SM_free(v);
    return found;
}

void StiffenerMaker::DeleteAnchorPtOnStiffenerAttr(tag_t body) { DeleteAttributesOf(body, kAnchorPoint); }

// Keeps a single method on the body: the existing attribute is reused and its one integer
// overwritten.
void StiffenerMaker::AddMountingMethodAttr(tag_t body, int method) {
    if (!body) return;
    QG_ATTRIB_set_ints(FirstOrNew(body, MountingDefinition()), 0, 1, &method);
}

// The method argument is changed only when true is returned, so a caller may preset a default.
bool StiffenerMaker::GetMountingMethodAttr(tag_t body, int& method) {
    tag_t attrib = FirstExisting(body, kMountingMethod);
    if (!attrib) return false;
    int n = 0;
    int* v = nullptr;
    QG_ATTRIB_ask_ints(attrib, 0, &n, &v);
    bool found = n > 0 && v;
    if (found) method = v[0];
    SM_free(v);
    return found;
}

void StiffenerMaker::DeleteMountingMethodAttr(tag_t body) { DeleteAttributesOf(body, kMountingMethod); }

namespace {

// What one source entity of the sweep carries: its construction-data fields,
// read once however many swept entities it made (a station's section edge
// is a source of every face along the path).
struct SourceFields {
    // Both arrays are indexed directly by field number, so kBaseLineEnd must remain the highest of
    // the fields ReadSource copies. The flag separates an unset field from a stored zero.
    bool has[StiffenerMaker::kBaseLineEnd + 1] = {};
    int value[StiffenerMaker::kBaseLineEnd + 1] = {};
    bool hasThickness = false;
    double thickness = 0.0;
};

SourceFields ReadSource(tag_t source, tag_t def) {
    SourceFields out;
    tag_t attrib = NULL_TAG;
    // A dead source or an absent definition gives an empty record and no error, so the transfer
    // simply takes nothing from it.
    if (def && Alive(source)) QG_ENTITY_ask_first_attrib(source, def, &attrib);
    if (!attrib) return out;
    // The label is left out on purpose of the copied fields: the transfer computes one for each
    // product from its section and path numbers.
    for (int field : {StiffenerMaker::kSectionEdgeNumber, StiffenerMaker::kPathEdgeNumber, StiffenerMaker::kPathEndMark,
                      StiffenerMaker::kSectionRole, StiffenerMaker::kSketchCurve, StiffenerMaker::kBaseLineEnd}) {
        int n = 0;
        int* values = nullptr;
        QG_ATTRIB_ask_ints(attrib, field, &n, &values);
        if (n > 0 && values) {
            out.has[field] = true;
            out.value[field] = values[0];
        }
        SM_free(values);
    }
    int n = 0;
    double* values = nullptr;
    QG_ATTRIB_ask_doubles(attrib, StiffenerMaker::kThickness, &n, &values);
    if (n > 0 && values) {
        out.hasThickness = true;
        out.thickness = values[0];
    }
    SM_free(values);
    return out;
}

}  // namespace

// Goes through the sweep's tracking records and copies the construction data of the original
// entities to the face or edge created from them. A swept face typically has a section edge and a
// path edge among its sources, so its data is merged from several. FindAnchorPointOnBody later
// finds its faces by the roles written here.
void StiffenerMaker::AddAttributesToSweptBody(const QG_TRACK_r_t& tracking) {
    const bool showLabels = RDEBUG_ask_check_level() >= 1 && RDEBUG_is_token_on("Ship_StiffenerLabel");
    // The definition is looked up once for the whole transfer, and each
    // source and sketch curve read once.
    tag_t def = NULL_TAG;
    // If nothing was ever marked, the definition is absent, each source reads as empty and no
    // attribute is written.
    QG_ATTDEF_find(kConstructionData, &def);
    std::unordered_map<tag_t, SourceFields> sources;
    std::unordered_map<int, std::pair<bool, std::string>> sketchTypes;  // sketch curve -> its "MK_TYPE", if any
    // Returns a reference into the map. References to elements of an unordered_map stay valid when
    // it grows, so later sources can be added while one is in use.
    auto fieldsOf = [&](tag_t source) -> const SourceFields& {
        auto it = sources.find(source);
        if (it == sources.end()) it = sources.emplace(source, ReadSource(source, def)).first;
        return it->second;
    };
    auto writeInt = [&](tag_t product, int field, int value) {
        if (!def) def = ConstructionDefinition();
        QG_ATTRIB_set_ints(FirstOrNew(product, def), field, 1, &value);
    };
    for (int r = 0; r < tracking.n_track_records; ++r) {
        const QG_TRACK_record_t& record = tracking.track_records[r];
        // Only entities newly created by the sweep are handled; other kinds of tracking record
        // carry no data over.
        if (record.track != QG_TRACK_create || record.n_product_topols < 1 || !record.product_topols) continue;
        tag_t product = record.product_topols[0];
        int productClass = 0;
        // The class stays 0 for an entity that is no longer alive, and the test below then skips
        // the record.
        if (Alive(product)) QG_ENTITY_ask_class(product, &productClass);
        if (productClass != QG_CLASS_face && productClass != QG_CLASS_edge) continue;
        int sectionNumber = 0, pathNumber = 0, endMark = 0;
        for (int s = 0; s < record.n_original_topols; ++s) {
            const SourceFields& source = fieldsOf(record.original_topols[s]);
            // When several sources have a section number the last one wins, both on the product
            // and in the label.
            if (source.has[kSectionEdgeNumber]) {
                writeInt(product, kSectionEdgeNumber, source.value[kSectionEdgeNumber]);
                sectionNumber = source.value[kSectionEdgeNumber];
            }
            if (source.has[kPathEdgeNumber]) {
                const int value = source.value[kPathEdgeNumber];
                int current = 0;
                // The lowest path edge number is kept, whatever the order of the sources: 3 then 2
                // writes both and ends at 2, while 2 then 3 writes only the 2. The current number
                // is read from the product itself, so an earlier record for the same product
                // counts too.
                if (!GetStiffenerQgAttr(product, kPathEdgeNumber, current) || current > value) {
                    writeInt(product, kPathEdgeNumber, value);
                    pathNumber = value;
                }
            }
            if (source.has[kPathEndMark]) {
                writeInt(product, kPathEndMark, source.value[kPathEndMark]);
                endMark = source.value[kPathEndMark];
            }
            if (source.has[kSectionRole]) {
                const int role = source.value[kSectionRole];
                writeInt(product, kSectionRole, role);
                if (const char* name = RoleName(role)) SHIP_UTILS_set_qg_type_attr(product, kTypeAttribute, 0, name);
                // The thickness goes only to the two molding roles, even if another source also
                // carries one.
                if ((role == kMoldingLine || role == kOpposingMoldingLine) && source.hasThickness)
                    AddStiffenerQgThicknessAttr(product, source.thickness);
            }
            // A stored 0 stands for no sketch curve, so it is not looked up as a host object.
            if (source.has[kSketchCurve] && source.value[kSketchCurve] != 0) {
                const int curve = source.value[kSketchCurve];
                writeInt(product, kSketchCurve, curve);
                // The result is cached even when the curve has no type, so a curve shared by many
                // products is asked once.
                auto known = sketchTypes.find(curve);
                if (known == sketchTypes.end()) {
                    char* text = nullptr;
                    const bool found = SHIPZR_get_string_attribute(static_cast<tag_t>(curve), "MK_TYPE", &text);
                    known = sketchTypes.emplace(curve, std::make_pair(found, std::string(text ? text : ""))).first;
                    SM_free(text);
                }
                // Written after the role's text to the same attribute and index, so a type set on
                // the sketch curve takes precedence over the role's.
                if (known->second.first)
                    SHIP_UTILS_set_qg_type_attr(product, kTypeAttribute, 0, known->second.second.c_str());
            }
            if (source.has[kBaseLineEnd]) writeInt(product, kBaseLineEnd, source.value[kBaseLineEnd]);
        }
        // Packs both numbers into one label: section edge 3 on path edge 2 gives 3 + 10000 * 2 =
        // 20003. Section numbers must stay below 10000 to keep labels distinct, since 10003 on
        // path edge 1 would give 20003 as well.
        int label = sectionNumber != 0 && pathNumber != 0 ? sectionNumber + 10000 * pathNumber : 0;
        // An end mark replaces the packed label. Without a mark and without both numbers the label
        // is 0, and the product gets none.
        if (endMark != 0) label = endMark;
        if (label == 0) continue;
        writeInt(product, kLabel, label);
        if (showLabels) ERROR_lprintf("Label = %d (kernel entity %u)\n", label, static_cast<unsigned>(product));
    }
}

}  // namespace Ship
}  // namespace Vemo

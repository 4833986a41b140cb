// The base of the grid features: the construction geometry they own (datum
// planes and axes as slave features, points, lines and coordinate systems),
// layers and the grid reference set, and the frame records and look-ups by
// which every other feature reads the grid.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ship/no/ind/Ship_ConceptParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_LongitudinalYFrame_SchemaRegistrant.h"
#include "ship/no/ind/Ship_LongitudinalZFrame_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MainDimensions_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TransverseFrame_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_reference_sets.h"
#include "ship/no/ind/definition/ship_concept_conversion_checks.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/csys.h"
#include "vemo/datum.h"
#include "vemo/cformat.h"
#include "vemo/diagnostic.h"
#include "vemo/rule.h"
#include "vemo/modeling.h"
#include "vemo/display_state.h"
#include "vemo/feature_conversion.h"
#include "vemo/feature_slaves.h"
#include "vemo/klink.h"
#include "vemo/listwin.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

// Builds and edits the geometry a grid feature owns, and answers questions about grid frames by
// reading that geometry back. A look-up goes from a concept name to the matching records in the
// work part, then to their parameters, whose GetAllFrames override supplies plane tags, and then
// to frame records made from the planes' attributes and normals. The base versions of these
// overrides supply nothing, so the answers depend on the derived classes. Conversion is one pass
// over the work part that switches the rule features it recognises or, on failure, undoes its
// changes.
const char kConceptParmsSource[] = "src/ship/no/ind/Ship_ConceptParms";
const double kConceptTolerance = 1e-10;
// Frame identifiers and names keep at most this many bytes.
const std::size_t kTextLimit = 132;

// Ordered to match the direction codes, which start at 1: index 0 is code 1 (+X) and index 8 is
// code 9 (Z). GetFrameDirByStr and GetFrameDirStrByEnum convert by that offset, so reordering an
// entry changes the meaning of a code.
const char* const kDirTexts[] = {"+X", "-X", "X", "+Y", "-Y", "Y", "+Z", "-Z", "Z"};

// Copies at most 132 bytes of the text, cut before a character that would
// not fit whole, and terminates it.
void copyLimited(char* target, const UString& text) {
    const std::string& s = text.str();
    // If a two-byte character occupies bytes 131 and 132, n starts at 132 on its second byte and
    // steps back to 131, leaving the character out.
    std::size_t n = std::min(s.size(), kTextLimit);
    // Step back over continuation bytes so that no character is split.
    if (n < s.size())
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    std::memcpy(target, s.data(), n);
    // With a full 132 bytes of text this writes index 132, so the target must hold at least 133
    // bytes.
    target[n] = '\0';
}

bool equalsIgnoringCase(const UString& a, const UString& b) { return !strcasecmp(a.utf8_str(), b.utf8_str()); }

// The class whose features a concept name selects; 0 for no concept name.
int conceptClass(const UString& name) {
    struct Entry {
        const char* name;
        const char* cls;
    };
    // Several names share a class: the two bulkhead kinds, and the three insert kinds. The class
    // alone therefore does not identify a feature, and GetFeatureRecord also compares GetName.
    static const Entry kTable[] = {
        {"MainDimensions", "Vemo::Ship::MainDimensions"},
        {"Decks", "Vemo::Ship::Decks"},
        {"TransverseFrames", "Vemo::Ship::TransverseFrame"},
        {"Longitudinal_Y_Frames", "Vemo::Ship::LongitudinalYFrame"},
        {"Longitudinal_Z_Frames", "Vemo::Ship::LongitudinalZFrame"},
        {"InterTransverseFrames", "Vemo::Ship::InterTransverseFrame"},
        {"TransverseBulkHeads", "Vemo::Ship::Bulkheads"},
        {"LongitudinalBulkHeads", "Vemo::Ship::Bulkheads"},
        {"InsertTransverseFrames", "Vemo::Ship::InsertFrames"},
        {"InsertLongitudinal_Y_Frames", "Vemo::Ship::InsertFrames"},
        {"InsertLongitudinal_Z_Frames", "Vemo::Ship::InsertFrames"},
    };
    for (const Entry& e : kTable)
        if (!strcasecmp(e.name, name.utf8_str())) return OM::OM_ask_class_id(e.cls);
    return 0;
}

ConceptParms* conceptOf(FEATURE_RECORD* record) {
    return record ? dynamic_cast<ConceptParms*>(record->GetParms()) : nullptr;
}

// The datum plane of a datum-plane feature, or the plane itself.
tag_t conceptPlaneEntity(tag_t frame) {
    if (tag_t plane = DATUM_ask_plane_of_feature(frame)) return plane;
    // Callers pass either kind of tag. GetFrameInformationByTag, for one, resolves a feature to
    // its plane and passes that plane to GetFrameThroughPointAndDirection, which resolves it
    // again; the second step must give the same plane back, hence the DPLANE_ask test.
    double o[3], n[3];
    return DPLANE_ask(frame, o, n) ? frame : NULL_TAG;
}

void unit(double v[3]) {
    double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of being divided by zero.
    if (l > 0)
        for (int i = 0; i < 3; ++i) v[i] /= l;
}

// The records of a concept name as a vector (empty for none).
std::vector<FEATURE_RECORD*> featuresOf(const UString& conceptName) {
    FEATURE_RECORD** records = nullptr;
    int count = 0;
    std::vector<FEATURE_RECORD*> out;
    if (ConceptParms::GetFeatureRecord(conceptName, &records, &count) == 0) out.assign(records, records + count);
    SM_free(records);
    return out;
}

// The result is SM memory that the caller frees with SM_free. Callers make sure that the vector is
// not empty, and the raw copy requires SHIP_frame_s to stay free of members that need
// constructors, such as string objects.
SHIP_frame_s* copyFrames(const std::vector<SHIP_frame_s>& frames) {
    auto* out = static_cast<SHIP_frame_s*>(SM_alloc(sizeof(SHIP_frame_s) * frames.size()));
    std::memcpy(out, frames.data(), sizeof(SHIP_frame_s) * frames.size());
    return out;
}

// Turns the array result into a vector and frees the array. When nothing is found the pointer is
// null and the count 0, so the vector is empty and the code is nonzero.
std::vector<SHIP_frame_s> framesOfName(const UString& conceptName, SHIP_CSYS_s* csys, int* code) {
    SHIP_frame_s* frames = nullptr;
    int count = 0;
    *code = ConceptParms::GetFeatureDataInformation(conceptName, csys, &frames, &count);
    std::vector<SHIP_frame_s> out(frames, frames + count);
    SM_free(frames);
    return out;
}

}  // namespace

// --- Feature operations ------------------------------------------------------------

int ConceptParms::CreateBody(const FEATURE_RECORD* record, int, int* body) {
    if (body) *body = 0;
    return CreateGeometries(const_cast<FEATURE_RECORD*>(record));
}

int ConceptParms::CreateGeometries(FEATURE_RECORD*) { return 0; }
int ConceptParms::GetCSYSInformation(SHIP_CSYS_s&) { return 0; }
// A derived class that does not override this reports success with an empty list, which
// GetAllFramesInformation turns into return code 1.
int ConceptParms::GetAllFrames(std::vector<tag_t>&) { return 0; }

void ConceptParms::ImplementDeleteParms(const FEATURE_RECORD* record) {
    // The children are only logged for deletion here. The set that lists them is a separate object
    // which this method has to delete itself, on the normal path and on the error path.
    OM::Set* children = nullptr;
    try {
        int code = FMI_invoke_ask_rm_children(const_cast<FEATURE_RECORD*>(record), &children);
        if (code) ERROR_raise(kConceptParmsSource, __LINE__, code, nullptr);
        for (tag_t child : children ? children->Members() : std::vector<tag_t>{}) UPDATE_log_object_to_delete(child);
    } catch (Error::Exception& e) {
        if (children) OM_delete_object(children);
        e.SetLocation(kConceptParmsSource, __LINE__);
        throw;
    }
    if (children) OM_delete_object(children);
}

// --- Owned geometry -------------------------------------------------------------------

int ConceptParms::CreateDatumPlaneFeature(FEATURE_RECORD* record, const Math::Point3* origin,
                                          const Math::Vector3 axes[2], unsigned int* tag) {
    // The two axes need not be perpendicular or of unit length, but they must not be parallel. The
    // first is normalised, the second loses its component along the first, and their cross product
    // becomes the normal. Axes (2,0,0) and (1,1,0) give d = 1, so the rows become (1,0,0), (0,1,0)
    // and (0,0,1).
    double m[9] = {axes[0].x, axes[0].y, axes[0].z, axes[1].x, axes[1].y, axes[1].z, 0, 0, 0};
    unit(m);
    double d = m[0] * m[3] + m[1] * m[4] + m[2] * m[5];
    for (int i = 0; i < 3; ++i) m[3 + i] -= d * m[i];
    unit(m + 3);
    m[6] = m[1] * m[5] - m[2] * m[4];
    m[7] = m[2] * m[3] - m[0] * m[5];
    m[8] = m[0] * m[4] - m[1] * m[3];
    double o[3] = {origin->x, origin->y, origin->z};
    // A tag that still leads to a plane is edited in place, which keeps the feature and its tag
    // for whatever refers to them. Only a zero tag or one without a plane goes on to create a new
    // slave feature.
    if (tag_t plane = *tag ? DATUM_ask_plane_of_feature(*tag) : NULL_TAG) {
        DPLANE_edit(plane, o, m);
        return 0;
    }
    tag_t plane = DPLANE_create_fixed(o, m);
    FEATURE_RECORD* datum = nullptr;
    if (int code = CM_create_datum_plane_feature(plane, &datum)) return code;
    FREC_add_slave_feature(record, datum, false);
    // The planes are shown and picked as the grid feature's, not on their own.
    FREC_set_slave_flags(datum, 0);
    *tag = datum->ask_tag();
    return 0;
}

int ConceptParms::CreateDatumPlaneFeature(FEATURE_RECORD* record, SHIP_FrameDir_e direction, double distance,
                                          unsigned int* tag) {
    Math::Point3 o;
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    GetConceptCsys(&o, m);
    // The rows of the matrix are the ship's axes, so distances run along the ship's coordinate
    // system rather than the absolute one.
    Math::Vector3 x{m[0], m[1], m[2]}, y{m[3], m[4], m[5]}, z{m[6], m[7], m[8]};
    Math::Point3 origin;
    Math::Vector3 axes[2];
    auto along = [&](const Math::Vector3& v) { origin = {o.x + distance * v.x, o.y + distance * v.y, o.z + distance * v.z}; };
    // The axis pair is chosen so that the first crossed with the second points in the wanted
    // direction: y with z gives +X, z with y gives -X. The distance is measured along the positive
    // axis in both cases, so a minus direction turns the normal but does not move the plane: -X at
    // 5 still lies at +5 on x.
    switch (direction) {
        case SHIP_FRAME_DIR_PLUS_X: along(x), axes[0] = y, axes[1] = z; break;
        case SHIP_FRAME_DIR_MINUS_X: along(x), axes[0] = z, axes[1] = y; break;
        case SHIP_FRAME_DIR_PLUS_Y: along(y), axes[0] = z, axes[1] = x; break;
        case SHIP_FRAME_DIR_MINUS_Y: along(y), axes[0] = x, axes[1] = z; break;
        case SHIP_FRAME_DIR_PLUS_Z: along(z), axes[0] = x, axes[1] = y; break;
        // The undirected codes and anything else are placed as -Z.
        default: along(z), axes[0] = y, axes[1] = x; break;
    }
    return CreateDatumPlaneFeature(record, &origin, axes, tag);
}

int ConceptParms::CreateDatumAxisFeature(FEATURE_RECORD* record, const Math::Point3* start, const Math::Point3* end,
                                         unsigned int* tag) {
    double s[3] = {start->x, start->y, start->z}, e[3] = {end->x, end->y, end->z};
    // Same reuse as for planes: an axis that still exists gets new ends and keeps its tag;
    // otherwise a new feature is made and registered as a slave.
    if (tag_t axis = *tag ? DATUM_ask_axis_of_feature(*tag) : NULL_TAG) {
        DAXIS_set_ends(axis, s, e);
        return 0;
    }
    FEATURE_RECORD* datum = nullptr;
    if (int code = CM_create_datum_axis_feature(DAXIS_create(s, e), &datum)) return code;
    FREC_add_slave_feature(record, datum, false);
    FREC_set_slave_flags(datum, 0);
    *tag = datum->ask_tag();
    return 0;
}

int ConceptParms::CreateDatumPointFeature(FEATURE_RECORD*, const Math::Point3* point, unsigned int* tag) {
    double p[3] = {point->x, point->y, point->z};
    double old[3];
    // POINT_ask serves here as a test that the tag is still a point; the old position is not used.
    // A new point is neither made a slave nor associated with the feature, as the record goes
    // unused, so the owner must keep the tag.
    if (*tag && POINT_ask(*tag, old))
        POINT_set_position(*tag, p);
    else
        *tag = POINT_create(p);
    return 0;
}

int ConceptParms::CreateLine(FEATURE_RECORD* record, const Math::Point3* start, const Math::Point3* end,
                             unsigned int* tag) {
    double s[3] = {start->x, start->y, start->z}, e[3] = {end->x, end->y, end->z};
    double os[3], oe[3];
    if (*tag && CURVE_ask_line_ends(*tag, os, oe)) {
        CURVE_set_line_end(*tag, e);
        CURVE_set_line_start(*tag, s);
        return 0;
    }
    *tag = CURVE_create_line(s, e);
    // Unlike planes and axes, lines and coordinate systems are tied to the record as associated
    // curves, not as slave features.
    CM_associate_curve_with_feature(*tag, record);
    return 0;
}

int ConceptParms::CreateCSYS(FEATURE_RECORD* record, const double matrix[9], const Math::Point3* origin,
                             unsigned int* tag) {
    double o[3] = {origin->x, origin->y, origin->z};
    tag_t m = ES_create_matrix_in_part(CONTEXT_ask_work_part(), matrix);
    double oo[3], om[9];
    if (*tag && CSYS_ask(*tag, oo, om)) {
        CSYS_edit(*tag, o, m);
    } else {
        *tag = CSYS_create_from_matrix(m, o);
        CM_associate_curve_with_feature(*tag, record);
    }
    // The matrix only carries the axes over: kept, one would pile up per update.
    if (OM::Object* mo = TAG_ask_pointer_of_tag(m)) OM_delete_object(mo);
    return 0;
}

int ConceptParms::SetLayer(tag_t entity, const UString& category, int layer) const {
    PART_part* part = CONTEXT_ask_work_part();
    // Layers outside the user range skip the mask and the visibility handling, because both index
    // their arrays by layer - 1, yet the entity is still moved to the requested layer.
    bool user = layer >= PART_LAYER_FIRST && layer <= PART_LAYER_LAST_USER;
    if (!category.empty() && !LAYER_ask_category_tag(part, category.utf8_str())) {
        unsigned int mask[LAYER_MASK_WORDS] = {};
        // One bit per layer, 32 to a word: layer 40 is bit 7 of word 1, since 39 / 32 = 1 and 39 %
        // 32 = 7. An existing category keeps its mask, as this runs only when the category is
        // created.
        if (user) mask[(layer - 1) / 32] |= 1u << ((layer - 1) % 32);
        LAYER_create_category(part, category.utf8_str(), mask, "");
    }
    if (user) {
        int states[PART_LAYER_LAST_USER];
        LAYER_ask_all_states(part, states);
        if (states[layer - 1] == LAYER_STATE_HIDDEN) {
            states[layer - 1] = LAYER_STATE_VISIBLE;
            LAYER_set_all_states(part, states);
        }
    }
    PART_set_layer(entity, layer);
    return 0;
}

int ConceptParms::SetReferenceSet(const std::vector<tag_t>& entities) const {
    double origin[3] = {0, 0, 0};
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    SHIP_UpdateReferenceSet(entities, UString("GSD_GRID"), origin, matrix);
    return 0;
}

void ConceptParms::RemoveZRSlaveFeature(FEATURE_RECORD* record) {
    if (!record) return;
    // Slaves are released, not deleted, so that a conversion can add the same planes back to the
    // record as its own.
    for (FEATURE_RECORD* slave : FREC_ask_slave_features(record)) FREC_release_slave_feature(record, slave);
}

// --- Conversion of rule-language grid features ---------------------------------------

int ConceptParms::ConvertZR(FEATURE_RECORD*, IM::Instance*) { return 0; }

void ConceptParms::TakeOverRuleData(FEATURE_PARMS* oldParms, FEATURE_RECORD* record) {
    if (!oldParms || !OM::IsSubClass(oldParms->GetClassId(), ZR_feature_parmsClassId))
        ERROR_raisef(kConceptParmsSource, __LINE__, FEATURE_ERR_CONVERT, "Can't convert from type %s",
                     oldParms ? OM::OM_ask_class_name(oldParms->GetClassId()) : "(none)");
    if (!record) ERROR_raise(kConceptParmsSource, __LINE__, ERROR_NULL_PTR, "No feature to convert.");
    // With an instance, ConvertZR must itself put these parameters on the record, as Bulkheads
    // does with FREC_replace_parms. Without one there are no rules to read, and the parameters go
    // onto the record as they are. ConvertZrParms follows in both cases.
    if (IM::Instance* instance = ZR_ask_instance_of_object(record->ask_tag())) {
        if (int code = ConvertZR(record, instance)) ERROR_raise(kConceptParmsSource, __LINE__, code, nullptr);
    } else {
        FREC_replace_parms(record, this);
    }
    ConvertZrParms();
}

bool ConceptParms::AskInstanceTagByRules(KLINK* link, const UString& linkName, const UString& path, int linkClass,
                                         unsigned int* tag) {
    // False means that nothing was taken and that tag and link are untouched, so a caller can try
    // one path after another on the same link.
    if (!link || !tag || !equalsIgnoringCase(linkName, path)) return false;
    if (linkClass != KLINK_KIND_DATUM_PLANE && linkClass != KLINK_KIND_LINE && linkClass != KLINK_KIND_CSYS)
        return false;
    tag_t object = KLINK_ask_object(link);
    if (KLINK_ask_kind(link) != linkClass || !object) return false;
    *tag = object;
    // Emptying the link hands the object over: a second call on this link finds no object, and the
    // link no longer holds the geometry that the native feature now uses.
    KLINK_clear_object(link);
    return true;
}

bool ConceptParms::AskExpressionByRules(KLINK* link, const UString& path, EXP_expression** expression) {
    if (!link || !expression || !equalsIgnoringCase(UString(KLINK_ask_name(link)), path)) return false;
    tag_t object = KLINK_ask_object(link);
    // The tag is resolved and the class checked before the cast, because the link's kind alone
    // does not prove that a live expression stands behind it.
    OM::Object* o = object ? TAG_ask_pointer_of_tag(object) : nullptr;
    if (KLINK_ask_kind(link) != KLINK_KIND_EXPRESSION || !o || !OM::IsSubClass(o->GetClassId(), EXP_expressionClassId))
        return false;
    *expression = static_cast<EXP_expression*>(o);
    KLINK_clear_object(link);
    return true;
}

namespace {

// The native class of a rule class of the earlier grid features (letter
// case ignored, with or without the suffix "_01"); 0 for any other class
// and for a native class not registered.
int nativeClassOfRuleClass(const std::string& ruleClass) {
    struct Row {
        const char* ruleClass;
        const char* nativeClass;
    };
    static const Row kTable[] = {
        {"orvo_ship_maindimension", "Vemo::Ship::MainDimensions"},
        {"orvo_ship_transverseframes", "Vemo::Ship::TransverseFrame"},
        {"orvo_ship_longitudinalyframes", "Vemo::Ship::LongitudinalYFrame"},
        {"orvo_ship_longitudinalzframes", "Vemo::Ship::LongitudinalZFrame"},
        {"orvo_ship_bulkheads", "Vemo::Ship::Bulkheads"},
        {"orvo_ship_decks", "Vemo::Ship::Decks"},
        {"orvo_ship_intertransverseframes", "Vemo::Ship::InterTransverseFrame"},
        {"orvo_ship_inserttransverseframes", "Vemo::Ship::InsertFrames"},
        {"orvo_ship_insertlongitudinalyframes", "Vemo::Ship::InsertFrames"},
        {"orvo_ship_insertlongitudinalzframes", "Vemo::Ship::InsertFrames"},
    };
    std::string name = ruleClass;
    // Both spellings lead to one row: "Orvo_Ship_Decks_01" loses its last three characters and
    // then matches "orvo_ship_decks".
    if (name.size() > 3 && !strcasecmp(name.c_str() + name.size() - 3, "_01")) name.resize(name.size() - 3);
    for (const Row& row : kTable)
        if (!strcasecmp(row.ruleClass, name.c_str())) return OM::OM_ask_class_id(row.nativeClass);
    return 0;
}

// The rule class of the instance, "" when the engine knows none.
std::string ruleClassOf(IM::Instance* instance) {
    TEXT_p_t chain = TEXT_create(instance->AskNameChain().c_str());
    TEXT_s* cls = SHIPZR_ask_instance_class(chain);
    TEXT_free(chain);
    std::string out = cls ? TEXT_ask_utf8(cls) : "";
    if (cls) TEXT_free(cls);
    return out;
}

// Writes the lines in the listing window, opening it when it is closed.
void writeConversionLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    if (!BASE_LISTWIN_is_open()) BASE_LISTWIN_open_device();
    for (const std::string& line : lines) base_ListWin_AddLine(line.c_str());
}

std::vector<std::string> failedConversionReport() {
    const std::string rule(104, '-');
    return {std::string(), rule,
            std::string("Error detected in ship concept feature conversion. None of the ZR ship concept features will be "
                        "converted."),
            rule, std::string()};
}

// What the conversion logged on the record: one line per diagnostic, named
// after the rule instance, and the text of the first error; `code` stands for
// a failure that logged nothing.
struct ConversionDiagnostics {
    std::vector<std::string> lines;
    std::string error;
};
ConversionDiagnostics conversionDiagnostics(FEATURE_RECORD* record, const std::string& instance, int code) {
    ConversionDiagnostics out;
    for (const Diagnostic::Entry& d : Diagnostic::AskDiagnostics(record->ask_tag())) {
        bool error = d.type == Diagnostic::TYPE_ERROR;
        out.lines.push_back(
            FormatC("%s %s %d: %s", instance.c_str(), error ? "error" : "warning", d.code, d.text.c_str()));
        if (error && out.error.empty()) out.error = instance + " " + d.text;
    }
    // A record that logged only warnings still gets an error line here, so a nonzero code never
    // goes unexplained.
    if (code && out.error.empty()) {
        out.error = instance + " " + ERROR_decode(code);
        out.lines.push_back(FormatC("%s error %d: %s", instance.c_str(), code, ERROR_decode(code)));
    }
    return out;
}

bool g_conversionRegistered = false;

const char kConversionMark[] = "Ship::ConceptParms::ConvertConceptZRFeatures";

}  // namespace

void ConceptParms::InitMethods() {
    if (g_conversionRegistered) return;
    // Only the main dimension classes are registered, but the one function converts the whole
    // grid: it ignores the record passed to it and walks every record of the work part.
    KBL_register_conversion_function("orvo_ship_maindimension_01", &ConvertConceptZRFeatures);
    KBL_register_conversion_function("orvo_ship_maindimension", &ConvertConceptZRFeatures);
    g_conversionRegistered = true;
}

int ConceptParms::ConvertConceptZRFeatures(FEATURE_RECORD*, int) {
    PART_part* work = CONTEXT_ask_work_part();
    CM_part* cm = work ? PART_ask_cm_part_of_part_p(work) : nullptr;
    if (!cm) return 0;
    // All or none: a failure takes back what the pass did before it, so that
    // the report below, which says none is converted, is true.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, kConversionMark);
    int result = 0;
    // The diagnostics of the converted records, and the first failure's.
    std::vector<std::string> said;
    std::string failure;
    // Adds the lines of each failure to the report but keeps just the first code and text. A
    // nonzero result closes the later stages, though the current walk over the records runs on.
    auto fail = [&](int code, const ConversionDiagnostics& why) {
        said.insert(said.end(), why.lines.begin(), why.lines.end());
        if (!result) {
            result = code;
            failure = why.error;
        }
    };
    try {
        // The converted records with the name chains of their instances.
        std::vector<std::pair<FEATURE_RECORD*, std::string>> converted;
        // Insert frames find their start frame, bulkheads the frame they
        // stand on, by the identifier the frame system gives its planes when
        // it is built, and inter-transverse frames are checked against those.
        // Systems converted in this pass have not been built yet, so those
        // come after them and an update.
        const int standOnFrames[] = {OM::OM_ask_class_id("Vemo::Ship::InsertFrames"),
                                     OM::OM_ask_class_id("Vemo::Ship::Bulkheads"),
                                     OM::OM_ask_class_id("Vemo::Ship::InterTransverseFrame")};
        // Set by the first walk when it passes over a feature that stands on frames; if it stays
        // false, the update and the second walk are skipped.
        bool framesPending = false;
        auto convert = [&](bool standingOnFrames) {
            for (FEATURE_RECORD* record : FREC_ask_all_frecs_of_part(cm)) {
                if (!ZR_is_rule_feature(record)) continue;
                KLINK* link = KLINK_ask_klink_of_object(OM_ask_object_tag(record));
                IM::Instance* instance = link ? KLINK_ask_instance(link) : nullptr;
                // Records without a rule instance, or with a rule class outside the table, are
                // passed over silently and do not count as failures.
                if (!instance) continue;
                int classId = nativeClassOfRuleClass(ruleClassOf(instance));
                // This also keeps an unregistered class, whose id is 0, from matching an equally 0
                // entry in standOnFrames.
                if (!classId) continue;
                bool onFrames = std::find(std::begin(standOnFrames), std::end(standOnFrames), classId) !=
                                std::end(standOnFrames);
                if (onFrames != standingOnFrames) {
                    framesPending = framesPending || !standingOnFrames;
                    continue;
                }
                std::string chain = instance->AskNameChain();
                Diagnostic::ClearDiagnostics(record->ask_tag());
                OM::PartitionScope scope(OM_ask_object_partition(record));
                auto* parms = static_cast<ConceptParms*>(
                    OM::ObjectFactory::CreateObject(classId, OM_MEMORY_PERSISTENT, nullptr));
                FEATURE_PARMS* ruleParms = record->GetParms();
                // The tag is taken before the conversion because the old parameters may be gone
                // after it; from then on the pointer is used only if the tag still resolves.
                tag_t ruleParmsTag = OM_ask_object_tag(ruleParms);
                int code = parms->ConvertZR(record, instance);
                // The rule-language parameters the record let go of go now; a
                // record that kept them drops the native ones it did not take.
                if (record->GetParms() == parms) {
                    if (TAG_ask_pointer_of_tag(ruleParmsTag) && !ruleParms->AskOwningRecord())
                        OM_delete_object(ruleParms);
                } else if (!parms->AskOwningRecord()) {
                    OM_delete_object(parms);
                }
                if (!code) {
                    converted.emplace_back(record, chain);
                    // Built as a rule feature (by the update above, or before
                    // the part was saved), it is yet to be built as a native
                    // one: its planes, axes and coordinate system come then.
                    FREC_mark_out_of_date(record);
                } else {
                    fail(code, conversionDiagnostics(record, chain, code));
                }
            }
        };
        convert(false);
        if (framesPending && !result) {
            // With nothing converted in the first walk there is nothing new to build, and the
            // second walk runs straight away.
            if (!converted.empty())
                if (int code = UPDATE_do_update()) {
                    std::string text =
                        FormatC("The converted frame systems cannot be built: %s", ERROR_decode(code));
                    fail(code, {{FormatC("error %d: %s", code, text.c_str())}, text});
                }
            if (!result) convert(true);
        }
        // What the converted features hold must be what their builders would
        // make: a grid the builders refuse is not made by converting either.
        if (!result)
            for (const auto& [record, chain] : converted) {
                int code = ConceptCheckConvertedFeature(record);
                ConversionDiagnostics why = conversionDiagnostics(record, chain, code);
                if (code)
                    fail(code, why);
                else
                    said.insert(said.end(), why.lines.begin(), why.lines.end());
            }
        // The links are cut last and only if every check passed, because they lead from a record
        // to its rule instance.
        if (!result)
            for (auto it = converted.rbegin(); it != converted.rend(); ++it)
                KLINK_detach_object(OM_ask_object_tag(it->first));
    } catch (Error::Exception& e) {
        e.SetLocation(kConceptParmsSource, __LINE__);
        fail(e.askCode(), {{FormatC("error %d: %s", e.askCode(), e.askText().c_str())}, e.askText()});
    }
    if (result) {
        // A mark of 0 or less is taken as no mark, so the undo here and the deletion below are
        // both skipped.
        if (mark > 0) UNDO_ZAN_undo_to_mark(mark, kConversionMark);
        std::vector<std::string> report = failedConversionReport();
        said.insert(said.end(), report.begin(), report.end());
        // The caller of the conversion reports the first failure as its own.
        KBL_set_error(result, failure.c_str());
    }
    writeConversionLines(said);
    if (mark > 0) UNDO_ZAN_delete_mark(mark, kConversionMark);
    return result;
}

// --- Directions and frame records -----------------------------------------------------

int ConceptParms::GetFrameDirByStr(const UString& text, SHIP_FrameDir_e& code) {
    // The match ignores case, so "-y" is found at index 4 and gives code 5. Unknown text returns 1
    // and leaves the code untouched.
    for (int i = 0; i < 9; ++i)
        if (!strcasecmp(kDirTexts[i], text.utf8_str())) {
            code = static_cast<SHIP_FrameDir_e>(i + 1);
            return 0;
        }
    return 1;
}

int ConceptParms::GetFrameDirStrByEnum(SHIP_FrameDir_e code, UString& text) {
    // The range is checked before the table is read: 0 and 10 both return 1 and leave the text
    // alone.
    if (code < 1 || code > 9) return 1;
    text = kDirTexts[code - 1];
    return 0;
}

int ConceptParms::GetFrameThroughPointAndDirection(tag_t plane, Math::Point3* origin, Math::Vector3* normal) {
    tag_t entity = conceptPlaneEntity(plane);
    double o[3] = {0, 0, 0}, n[3] = {0, 0, 0};
    // The plane may belong to a part other than the work part, so its position and normal are
    // mapped to work coordinates. Without a plane both outputs are zero and the return code is
    // still 0.
    if (entity) {
        DPLANE_ask(entity, o, n);
        CONTEXT_map_position_to_work(entity, o);
        CONTEXT_map_direction_to_work(entity, n);
    }
    if (origin) *origin = {o[0], o[1], o[2]};
    if (normal) *normal = {n[0], n[1], n[2]};
    return 0;
}

int ConceptParms::RetrieveDirectionAndPosition(const Math::Point3* origin, const Math::Vector3* normal,
                                               SHIP_FrameDir_e& direction, double& position) const {
    // This suits planes square to an axis: the first component beyond the tolerance decides,
    // tested x, then y, then z, not the largest one. A normal of (0, -1, 0) gives -Y with the
    // origin's y as the position. A zero normal changes neither output, so callers need defaults
    // in place.
    if (std::fabs(normal->x) > kConceptTolerance) {
        direction = normal->x > 0 ? SHIP_FRAME_DIR_PLUS_X : SHIP_FRAME_DIR_MINUS_X;
        position = origin->x;
    } else if (std::fabs(normal->y) > kConceptTolerance) {
        direction = normal->y > 0 ? SHIP_FRAME_DIR_PLUS_Y : SHIP_FRAME_DIR_MINUS_Y;
        position = origin->y;
    } else if (std::fabs(normal->z) > kConceptTolerance) {
        direction = normal->z > 0 ? SHIP_FRAME_DIR_PLUS_Z : SHIP_FRAME_DIR_MINUS_Z;
        position = origin->z;
    }
    return 0;
}

int ConceptParms::GetFrameInformationByTag(tag_t frameFeature, SHIP_frame_s& frame) const {
    // A null tag leaves the frame as it was and still returns 0, so the code does not tell whether
    // the record was filled.
    if (!frameFeature) return 0;
    std::memset(&frame, 0, sizeof frame);
    tag_t entity = conceptPlaneEntity(frameFeature);
    UString text;
    SHIP_UTILS_GetAttributeValue(entity, "GSDNUMBER", &text);
    copyLimited(frame.identifier, text);
    if (!SHIP_UTILS_GetAttributeValue(entity, "GSDNAME", &text)) text = OBJ_ask_name(entity);
    copyLimited(frame.name, text);
    Math::Point3 o;
    Math::Vector3 n;
    GetFrameThroughPointAndDirection(entity, &o, &n);
    RetrieveDirectionAndPosition(&o, &n, frame.direction, frame.position);
    SHIP_FrameDir_e code;
    // A stored direction overrides the one from the normal, while the position stays the geometric
    // one. It can also hold an undirected code, such as "X" for 3, which a normal never yields.
    if (SHIP_UTILS_GetAttributeValue(entity, "GSDDIR", &text) && !text.empty() && !GetFrameDirByStr(text, code))
        frame.direction = code;
    frame.layer = PART_ask_layer(entity);
    frame.colour = DISPLAY_ask_color(entity);
    return 0;
}

int ConceptParms::GetFrameByIdentifier(const UString& identifier, tag_t* frame) {
    *frame = NULL_TAG;
    std::vector<tag_t> frames;
    if (int code = GetAllFrames(frames)) return code;
    for (tag_t f : frames) {
        UString id;
        // The identifier is read from the plane behind the tag, but the tag handed back is the one
        // GetAllFrames gave, which may be a feature. The first match wins.
        SHIP_UTILS_GetAttributeValue(conceptPlaneEntity(f), "GSDNUMBER", &id);
        if (equalsIgnoringCase(id, identifier)) {
            *frame = f;
            return 0;
        }
    }
    return 1;
}

int ConceptParms::GetFrameIndexByIdentifier(const UString& identifier, int* index) {
    *index = 0;
    std::vector<tag_t> frames;
    if (int code = GetAllFrames(frames)) return code;
    // The index is the position in GetAllFrames order counted from 1, so that 0 can mean not
    // found.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        UString id;
        SHIP_UTILS_GetAttributeValue(conceptPlaneEntity(frames[i]), "GSDNUMBER", &id);
        if (equalsIgnoringCase(id, identifier)) {
            *index = static_cast<int>(i) + 1;
            return 0;
        }
    }
    return 1;
}

int ConceptParms::GetFrameInformationByIdentifier(const UString& identifier, SHIP_frame_s& frame) {
    tag_t f = NULL_TAG;
    if (int code = GetFrameByIdentifier(identifier, &f)) return code;
    return GetFrameInformationByTag(f, frame);
}

int ConceptParms::GetFrameNameByIdentifier(const UString& identifier, UString& name) {
    tag_t f = NULL_TAG;
    if (int code = GetFrameByIdentifier(identifier, &f)) return code;
    name = OBJ_ask_name(conceptPlaneEntity(f));
    return 0;
}

int ConceptParms::GetFrameIdentifierByName(const UString& name, UString& identifier) {
    std::vector<tag_t> frames;
    if (int code = GetAllFrames(frames)) return code;
    for (tag_t f : frames)
        if (equalsIgnoringCase(OBJ_ask_name(conceptPlaneEntity(f)), name)) {
            SHIP_UTILS_GetAttributeValue(conceptPlaneEntity(f), "GSDNUMBER", &identifier);
            return 0;
        }
    return 1;
}

int ConceptParms::GetAllFramesInformation(SHIP_frame_s** frames, int* count) {
    *frames = nullptr;
    *count = 0;
    std::vector<tag_t> tags;
    if (int code = GetAllFrames(tags)) return code;
    // Having no frames counts as a failure here, with a null array and count 0, so a zero return
    // guarantees at least one record.
    if (tags.empty()) return 1;
    std::vector<SHIP_frame_s> records(tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i) GetFrameInformationByTag(tags[i], records[i]);
    *frames = copyFrames(records);
    *count = static_cast<int>(records.size());
    return 0;
}

int ConceptParms::GetAllFrameIdentifiers(std::vector<UString>& identifiers) {
    std::vector<tag_t> frames;
    if (int code = GetAllFrames(frames)) return code;
    if (frames.empty()) return 1;
    // The vector is appended to, not cleared, so a caller can gather identifiers from several
    // features.
    for (tag_t f : frames) {
        UString id;
        SHIP_UTILS_GetAttributeValue(conceptPlaneEntity(f), "GSDNUMBER", &id);
        identifiers.push_back(id);
    }
    return 0;
}

int ConceptParms::GetAllFrameNames(std::vector<UString>& names) {
    std::vector<tag_t> frames;
    if (int code = GetAllFrames(frames)) return code;
    if (frames.empty()) return 1;
    for (tag_t f : frames) names.push_back(OBJ_ask_name(conceptPlaneEntity(f)));
    return 0;
}

// --- Look-ups by concept name ------------------------------------------------------------

int ConceptParms::GetFeatureRecord(const UString& conceptName, FEATURE_RECORD*** records, int* count) {
    *records = nullptr;
    *count = 0;
    int cls = conceptClass(conceptName);
    PART_part* work = CONTEXT_ask_work_part();
    std::vector<FEATURE_RECORD*> kept;
    if (cls && work)
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(work))) {
            FEATURE_PARMS* p = r->GetParms();
            // The class id must match exactly, not by inheritance, and suppressed features do not
            // count as present in the grid.
            if (!p || p->GetClassId() != cls || FREC_is_suppressed(r)) continue;
            if (equalsIgnoringCase(static_cast<FeatureParms*>(p)->GetName(), conceptName)) kept.push_back(r);
        }
    if (kept.empty()) return 1;
    *records = static_cast<FEATURE_RECORD**>(SM_alloc(sizeof(FEATURE_RECORD*) * kept.size()));
    // Only the array is the caller's to free with SM_free; the records it points to stay with the
    // part.
    std::memcpy(*records, kept.data(), sizeof(FEATURE_RECORD*) * kept.size());
    *count = static_cast<int>(kept.size());
    return 0;
}

bool ConceptParms::IsFeatureExist(const UString& conceptName) { return !featuresOf(conceptName).empty(); }

namespace {
// The first feature of the name holding a frame of the identifier, with the
// frame's position among the feature's frames and the feature's frames.
bool findFrame(const UString& conceptName, const UString& identifier, FEATURE_RECORD** record, int* position,
               std::vector<SHIP_frame_s>* frames) {
    for (FEATURE_RECORD* r : featuresOf(conceptName)) {
        ConceptParms* c = conceptOf(r);
        SHIP_frame_s* all = nullptr;
        int n = 0;
        // A feature without frames makes GetAllFramesInformation return 1 and is passed over, so
        // the search goes on with the next one.
        if (!c || c->GetAllFramesInformation(&all, &n)) continue;
        std::vector<SHIP_frame_s> mine(all, all + n);
        SM_free(all);
        for (int i = 0; i < n; ++i)
            if (!strcasecmp(mine[i].identifier, identifier.utf8_str())) {
                *record = r;
                *position = i;
                if (frames) *frames = mine;
                return true;
            }
    }
    return false;
}
}  // namespace

int ConceptParms::GetFeatureRecordByIdentifier(const UString& conceptName, const UString& identifier,
                                               FEATURE_RECORD** record) {
    int position = 0;
    *record = nullptr;
    return findFrame(conceptName, identifier, record, &position, nullptr) ? 0 : 1;
}

int ConceptParms::GetFeatureFrameInformation(const UString& conceptName, const UString& identifier, int offset,
                                             SHIP_frame_s& frame) {
    FEATURE_RECORD* record = nullptr;
    int position = 0;
    std::vector<SHIP_frame_s> frames;
    if (!findFrame(conceptName, identifier, &record, &position, &frames)) return 1;
    // The offset counts frames within the one feature that holds the identifier: with frames 10,
    // 11, 12, identifier 11 and offset 1 give 12, while offset 2 is out of range and returns 1. It
    // does not run on into the next feature.
    int wanted = position + offset;
    if (wanted < 0 || wanted >= static_cast<int>(frames.size())) return 1;
    frame = frames[wanted];
    return 0;
}

int ConceptParms::GetFeatureFrameTag(const UString& conceptName, const UString& identifier, tag_t* frame) {
    FEATURE_RECORD* record = nullptr;
    *frame = NULL_TAG;
    if (int code = GetFeatureRecordByIdentifier(conceptName, identifier, &record)) return code;
    // conceptOf cannot give null here, as findFrame accepts only records for which it succeeded.
    return conceptOf(record)->GetFrameByIdentifier(identifier, frame);
}

int ConceptParms::GetFeatureFrameIndex(const UString& conceptName, const UString& identifier, int* index) {
    // The index restarts at 1 in each feature, so with several features of one name it is not a
    // position in the joined list that GetFeatureDataInformation returns.
    for (FEATURE_RECORD* r : featuresOf(conceptName))
        if (ConceptParms* c = conceptOf(r); c && c->GetFrameIndexByIdentifier(identifier, index) == 0) return 0;
    return 1;
}

int ConceptParms::GetFeatureDataInformation(const UString& conceptName, SHIP_CSYS_s* csys, SHIP_frame_s** frames,
                                            int* count) {
    *frames = nullptr;
    *count = 0;
    std::vector<SHIP_frame_s> all;
    for (FEATURE_RECORD* r : featuresOf(conceptName)) {
        ConceptParms* c = conceptOf(r);
        if (!c) continue;
        // The coordinate system is filled only from a main dimensions feature; for other concept
        // names the caller's structure is left unchanged.
        if (csys && OM::IsSubClass(c->GetClassId(), MainDimensionsClassId)) {
            std::memset(csys, 0, sizeof *csys);
            c->GetCSYSInformation(*csys);
        }
        SHIP_frame_s* mine = nullptr;
        int n = 0;
        // The frames of all features of the name are joined in record order; a feature without
        // frames adds nothing but does not end the loop.
        if (c->GetAllFramesInformation(&mine, &n) == 0) all.insert(all.end(), mine, mine + n);
        SM_free(mine);
    }
    if (all.empty()) return 1;
    *frames = copyFrames(all);
    *count = static_cast<int>(all.size());
    return 0;
}

int ConceptParms::GetFeatureFrameNameByIdentifier(const UString& conceptName, const UString& identifier,
                                                  UString& name) {
    int code = 0;
    for (const SHIP_frame_s& f : framesOfName(conceptName, nullptr, &code))
        if (!strcasecmp(f.identifier, identifier.utf8_str())) {
            name = f.name;
            return 0;
        }
    return 1;
}

int ConceptParms::GetFeatureFrameIdentifierByName(const UString& conceptName, const UString& name,
                                                  UString& identifier) {
    int code = 0;
    for (const SHIP_frame_s& f : framesOfName(conceptName, nullptr, &code))
        if (!strcasecmp(f.name, name.utf8_str())) {
            identifier = f.identifier;
            return 0;
        }
    return 1;
}

int ConceptParms::GetFeatureFrameIdentifiers(const UString& conceptName, std::vector<UString>& identifiers) {
    int code = 0;
    std::vector<SHIP_frame_s> frames = framesOfName(conceptName, nullptr, &code);
    // Joins the identifiers of all features of the name. GetFeatureFrameNames walks the same list,
    // so the two results line up by position.
    for (const SHIP_frame_s& f : frames) identifiers.push_back(f.identifier);
    return frames.empty() ? 1 : 0;
}

int ConceptParms::GetFeatureFrameNames(const UString& conceptName, std::vector<UString>& names) {
    int code = 0;
    std::vector<SHIP_frame_s> frames = framesOfName(conceptName, nullptr, &code);
    for (const SHIP_frame_s& f : frames) names.push_back(f.name);
    return frames.empty() ? 1 : 0;
}

int ConceptParms::GetFeaturesDataInformation(tag_t part, const std::vector<UString>& conceptNames, SHIP_CSYS_s* csys,
                                             SHIP_frame_s** frames, int* count) {
    *frames = nullptr;
    *count = 0;
    PART_part* previous = CONTEXT_ask_work_part();
    OM::Object* o = part ? TAG_ask_pointer_of_tag(part) : nullptr;
    auto* grid = o && OM::IsSubClass(o->GetClassId(), PART_partClassId) ? static_cast<PART_part*>(o) : nullptr;
    if (!grid) return 1;
    std::vector<SHIP_frame_s> all;
    // The look-ups take the work part from the context, so the grid's part becomes the work part
    // while they run, and the previous one is restored both after the loop and when an exception
    // passes through.
    CONTEXT_set_work_part_quiet(grid);
    try {
        for (const UString& name : conceptNames) {
            int code = 0;
            std::vector<SHIP_frame_s> mine = framesOfName(name, csys, &code);
            all.insert(all.end(), mine.begin(), mine.end());
        }
    } catch (...) {
        CONTEXT_set_work_part_quiet(previous);
        throw;
    }
    CONTEXT_set_work_part_quiet(previous);
    if (all.empty()) return 1;
    *frames = copyFrames(all);
    *count = static_cast<int>(all.size());
    return 0;
}

// --- The ship's extents and coordinate system ----------------------------------------------

int ConceptParms::GetShipBoundary(SHIP_Boundary_s& boundary) {
    FEATURE_RECORD** records = nullptr;
    int count = 0;
    int code = GetFeatureRecord("MainDimensions", &records, &count);
    if (code) return code;
    // The cast relies on GetFeatureRecord: its zero return means that there is at least one record
    // and that its class is the MainDimensions one. If there are several, the first is used.
    auto* md = static_cast<MainDimensions*>(records[0]->GetParms());
    SM_free(records);
    return md->GetBoundary(boundary);
}

int ConceptParms::GetShipLimitation(int axis, double& min, double& max) {
    SHIP_Boundary_s b;
    if (int code = GetShipBoundary(b)) return code;
    // The axis codes are not in x, y, z order: 0 gives x, 1 gives z, and any other value gives y.
    if (axis == 0) {
        min = b.x_min;
        max = b.x_max;
    } else if (axis == 1) {
        min = b.z_min;
        max = b.z_max;
    } else {
        min = b.y_min;
        max = b.y_max;
    }
    return 0;
}

int ConceptParms::CreateDummyPoint(FEATURE_RECORD* record, unsigned int* tag) {
    double o[3];
    CONTEXT_ask_wcs_origin(o);
    Math::Point3 origin{o[0], o[1], o[2]};
    return CreateDatumPointFeature(record, &origin, tag);
}

void ConceptParms::CommitConversionBuilder(JAX_BASE_BUILDER* builder) {
    try {
        // The builder is destroyed here on success and on failure, so the caller must not use it
        // after the call, even when an exception comes through.
        builder->commit();
    } catch (...) {
        JAX_destroy_builder(builder);
        throw;
    }
    JAX_destroy_builder(builder);
}

int ConceptParms::GetConceptCsys(Math::Point3* origin, double matrix[9]) {
    std::vector<FEATURE_RECORD*> md = featuresOf("MainDimensions");
    double o[3] = {0, 0, 0};
    // Without a main dimensions feature the work coordinate system takes its place and the call
    // succeeds. A feature whose coordinate system is missing or cannot be read makes the call
    // return 1 with the origin not written.
    if (md.empty()) {
        CONTEXT_ask_wcs_origin(o);
        CONTEXT_ask_wcs_orientation(matrix);
    } else {
        tag_t csys = static_cast<MainDimensions*>(md[0]->GetParms())->GetOriginFeature();
        if (!csys || !CSYS_ask(csys, o, matrix)) return 1;
    }
    *origin = {o[0], o[1], o[2]};
    return 0;
}

}  // namespace Ship
}  // namespace Vemo

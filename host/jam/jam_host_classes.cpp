// The host's own automation classes: the roots module classes derive from
// and the members every builder has (Commit, GetCommittedObjects, Destroy).
#include <exception>
#include <string>

#include "jam_internal.h"
#include "vemo/attr.h"
#include "vemo/builder.h"
#include "vemo/error_convert.h"
#include "vemo/om.h"
#include "vemo/part.h"

namespace Vemo {
namespace JAM {
namespace Internal {

namespace {
// The last error a host body turned into its code, for RaiseBodyFailure.
struct BodyFailure {
    int code = 0;
    std::string text;
};
BodyFailure& lastBodyFailure() {
    static BodyFailure f;
    return f;
}
}  // namespace

void RaiseBodyFailure(int code) {
    const BodyFailure& f = lastBodyFailure();
    if (f.code == code && !f.text.empty()) ERROR_raise("host/jam", 0, code, f.text.c_str());
    ERROR_raise("host/jam", 0, code, nullptr);
}

int RunHostBody(JAM_type_class_s* cls, int type, const char* member, CallAdapter adapter,
                const std::function<void()>& declare, const std::function<void()>& work) {
    if (type == 0)
        JAM_start_call(cls, member, adapter);
    else
        JAM_start_property_call(cls, type, member, adapter);
    int code = 0;
    try {
        declare();
        JAM_end_of_arguments();
        work();
    } catch (...) {
        // A host error converts to a copy of itself; what leaves the body is
        // a copy again. A library's own exception (an Open CASCADE failure
        // in a computation) becomes the host error of its service.
        Vemo::Error::Exception error = Vemo::Error::ConvertCurrent();
        error.SetLocation("host/jam", 0, 2);
        code = error.askCode();
        lastBodyFailure() = BodyFailure{code, error.askText()};
        if (JAM_had_exception(code)) error.Rethrow();
        if (code > 65) error.Acknowledge();
        error.SetLevel(2);
    }
    JAM_end_call(code);
    return code;
}

PART_part* PartOfObject(const void* object, const char* what) {
    auto* o = static_cast<const OM::Object*>(object);
    if (!o || o->GetClassId() != PART_partClassId) Raise(PART_ERR_INVALID_PART, "the %s is no part", what);
    return const_cast<PART_part*>(static_cast<const PART_part*>(o));
}

void InWorkPart(PART_part* part, const std::function<void()>& work) {
    PART_part* before = CONTEXT_ask_work_part();
    CONTEXT_set_work_part_quiet(part);
    try {
        work();
    } catch (...) {
        CONTEXT_set_work_part_quiet(before);
        throw;
    }
    CONTEXT_set_work_part_quiet(before);
}

namespace {

struct HostClass {
    const char* name;
    const char* super;
    const char* objects;  // the object-manager class of its objects; "" takes the superclass's
};

// The host classes module classes name as superclasses, templates or
// element classes. A collection is addressed by its part: the ship
// collection of a part is the part itself.
const HostClass kHostClasses[] = {
    {"TaggedObject", "", "Vemo::OM::Object"},
    {"OrvoObject", "TaggedObject", ""},
    {"Builder", "TaggedObject", "Vemo::JAX_BASE_BUILDER"},
    {"Features.FeatureBuilder", "Builder", "Vemo::JAX_FEAT_BUILDER"},
    {"TaggedObjectCollection", "TaggedObject", "Vemo::PART_part"},
    {"Features.FeatureCollection", "TaggedObjectCollection", ""},
    {"Features.Feature", "OrvoObject", "Vemo::FEATURE_RECORD"},
    {"Features.BodyFeature", "Features.Feature", ""},
    {"Features.CurveFeature", "Features.Feature", ""},
    {"SelectObject", "TaggedObject", "Vemo::SELECT_OBJECT"},
    {"SelectObjectList", "TaggedObject", "Vemo::SELECT_OBJECT_list"},
    {"ObjectList", "TaggedObject", "Vemo::UICOMPJA_list"},
    {"Expression", "TaggedObject", "Vemo::EXP_expression"},
    {"ExpressionCollectorSet", "TaggedObject", "Vemo::UICOMPJA_expression_collector_set"},
    {"GeometricUtilities.ProjectionOptions", "TaggedObject", "Vemo::PROJDIR_DATA"},
    {"GeometricUtilities.OnPathDimensionBuilder", "TaggedObject", "Vemo::OnPathDimBuilder"},
    // The Dupin analysis a surface-line builder shows with its dialog.
    {"GeometricAnalysis.DupinBuilder", "TaggedObject", "Vemo::ModlAO::DupinBuilder"},
    {"Point", "OrvoObject", ""},
    {"Plane", "OrvoObject", ""},
    {"Assemblies.Component", "OrvoObject", ""},
    {"BasePart", "TaggedObject", "Vemo::PART_part"},
    {"Part", "BasePart", ""},
    {"PartLoadStatus", "TaggedObject", "Vemo::JAM_part_load_status"},
    {"Session", "", ""},
};

JAM_type_class_s* g_builder = nullptr;
JAM_type_class_s* g_taggedObject = nullptr;
JAM_type_class_s* g_orvoObject = nullptr;

int commitBody(void* builder, tag_t* made);
int committedBody(void* builder, int* count, tag_t** objects);
int destroyBody(void* builder);

void commitAdapter(Call& call) { call.SetResult(commitBody(call.Object(), call.Out<tag_t>(0))); }
void committedAdapter(Call& call) {
    call.SetResult(committedBody(call.Object(), call.OutCount(0), call.Out<tag_t*>(0)));
}
void destroyAdapter(Call& call) { call.SetResult(destroyBody(call.Object())); }

JAM_type_class_s* g_attributedPart = nullptr;

int setUserAttributeBody(JAM_type_class_s* cls, CallAdapter adapter, tag_t object, const TEXT_s* title,
                         const TEXT_s* value);
void setUserAttributeAdapter(Call& call) {
    call.SetResult(
        setUserAttributeBody(g_orvoObject, setUserAttributeAdapter, call.ObjectTag(), call.InText(0), call.InText(1)));
}
// Parts carry attributes as objects do (the name of a ship component, say).
void setPartAttributeAdapter(Call& call) {
    call.SetResult(
        setUserAttributeBody(g_attributedPart, setPartAttributeAdapter, call.ObjectTag(), call.InText(0), call.InText(1)));
}

int createReferenceSetBody(tag_t part, const TEXT_s* name, int count, const tag_t* members, tag_t* made);
void createReferenceSetAdapter(Call& call) {
    call.SetResult(createReferenceSetBody(call.ObjectTag(), call.InText(0), call.InArrayCount(1), call.InTagArray(1),
                                          call.Out<tag_t>(2)));
}

// A reference set of the part named `name`, at the part's origin and axes,
// holding the objects (each of the part).
int createReferenceSetBody(tag_t part, const TEXT_s* name, int count, const tag_t* members, tag_t* made) {
    return RunHostBody(
        g_attributedPart, 0, "CreateReferenceSet", createReferenceSetAdapter,
        [&] {
            JAM_this(part);
            JAM_in_utf8_string(name, "name");
            JAM_in_tag_array(g_taggedObject, count, members, "objects");
            JAM_result_tag(g_taggedObject, made, "referenceset");
        },
        [&] {
            if (!name || !made || count < 0 || (count > 0 && !members))
                ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            PART_part* p = PartOfObject(OM::TAG_ask_pointer_of_tag(part), "part");
            for (int i = 0; i < count; ++i)
                if (PART_ask_part_of_object(members[i]) != p)
                    Raise(PART_ERR_NOT_IN_PART, "object %d of %d (#%u) is not of the part", i + 1, count,
                          static_cast<unsigned>(members[i]));
            const double origin[3] = {0, 0, 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            *made = PART_create_ref_set(p, TEXT_ask_utf8(name), origin, axes);
            if (count > 0) REFSET_add_members(*made, count, members);
        });
}

// A string attribute of the object or part (without category), written as
// its user would write it.
int setUserAttributeBody(JAM_type_class_s* cls, CallAdapter adapter, tag_t object, const TEXT_s* title,
                         const TEXT_s* value) {
    return RunHostBody(
        cls, 0, "SetUserAttribute", adapter,
        [&] {
            JAM_this(object);
            JAM_in_utf8_string(title, "title");
            JAM_in_utf8_string(value, "value");
        },
        [&] {
            if (!title || !value) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            Attr::SetUserAttribute(object, "", TEXT_ask_utf8(title), Attr::Value(UString(value)));
        });
}

int commitBody(void* builder, tag_t* made) {
    return RunHostBody(
        g_builder, 0, "Commit", commitAdapter,
        [&] {
            JAM_this_ptr(builder);
            JAM_result_tag(g_taggedObject, made, "object");
        },
        [&] {
            if (!made) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            *made = JAX_commit_builder(JAX_ask_builder(builder));
        });
}

int committedBody(void* builder, int* count, tag_t** objects) {
    return RunHostBody(
        g_builder, 0, "GetCommittedObjects", committedAdapter,
        [&] {
            JAM_this_ptr(builder);
            JAM_result_tag_array(g_taggedObject, count, objects, "objects");
        },
        [&] {
            if (!count || !objects) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            *objects = JAX_ask_builder(builder)->GetCommittedObjects(count);
        });
}

int destroyBody(void* builder) {
    return RunHostBody(
        g_builder, 0, "Destroy", destroyAdapter, [&] { JAM_this_ptr(builder); },
        [&] { DestroyBuilderLeavingNothing(JAX_ask_builder(builder)); });
}

void taggedObjectPrint(const tag_t* tag, const char* label, int flags) {
    if (label) JAM_test_print_tag_start(tag ? *tag : NULL_TAG, label, flags);
    if (label) JAM_test_print_tag_end();
}

// The host's display settings of part objects as automation names them,
// numbered from 1 (1 is the part's default). Classes that expose a line font
// or width look these up and add nothing, so journals name the members.
const struct {
    const char* name;
    int value;
} kLineFonts[] = {{"PartDefault", 1}, {"Solid", 2},  {"Dashed", 3},     {"Phantom", 4},
                  {"Centerline", 5},  {"Dotted", 6}, {"LongDashed", 7}, {"DottedDashed", 8}},
  kLineWidths[] = {{"PartDefault", 1}, {"ThinWidth", 2}, {"NormalWidth", 3}, {"ThickWidth", 4}};

struct HostClassRegistration {
    HostClassRegistration() {
        JAM_type_enum_s* fonts = JAM_lookup_or_create_enum("Preferences.PartObject.LineFontType", 4);
        for (const auto& m : kLineFonts) JAM_add_enum_member(fonts, m.name, m.value);
        JAM_type_enum_s* widths = JAM_lookup_or_create_enum("Preferences.PartObject.WidthType", 4);
        for (const auto& m : kLineWidths) JAM_add_enum_member(widths, m.name, m.value);
        for (const HostClass& h : kHostClasses) JAM_declare_object_class(JAM_create_class(h.name, h.super), h.objects);
        g_builder = JAM_lookup_or_create_class("Builder");
        g_taggedObject = JAM_lookup_or_create_class("TaggedObject");
        g_orvoObject = JAM_lookup_or_create_class("OrvoObject");
        // With the kinds of the values each body declares, for listings.
        JAM_declare_call_adapter(g_orvoObject, 0, "SetUserAttribute", setUserAttributeAdapter, "title:text;value:text",
                                 "");
        g_attributedPart = JAM_lookup_or_create_class("BasePart");
        JAM_declare_call_adapter(g_attributedPart, 0, "SetUserAttribute", setPartAttributeAdapter,
                                 "title:text;value:text", "");
        JAM_declare_call_adapter(g_attributedPart, 0, "CreateReferenceSet", createReferenceSetAdapter,
                                 "name:text;objects:tag[] TaggedObject", "referenceset:tag TaggedObject");
        JAM_declare_call_adapter(g_builder, 0, "Commit", commitAdapter, "", "object:tag TaggedObject");
        JAM_declare_call_adapter(g_builder, 0, "GetCommittedObjects", committedAdapter, "",
                                 "objects:tag[] TaggedObject");
        JAM_declare_call_adapter(g_builder, 0, "Destroy", destroyAdapter, "", "");
        JAM_test_register_print_fn("TaggedObject", taggedObjectPrint);
    }
} g_hostClasses;

}  // namespace
}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo

// Host exports of the builder members, for programs that commit builders.
int XJA_BUILDER_commit(void* builder, tag_t* made) { return Vemo::JAM::Internal::commitBody(builder, made); }
int XJA_BUILDER_get_committed_objects(void* builder, int* count, tag_t** objects) {
    return Vemo::JAM::Internal::committedBody(builder, count, objects);
}
int XJA_BUILDER_destroy(void* builder) { return Vemo::JAM::Internal::destroyBody(builder); }

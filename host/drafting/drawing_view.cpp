// Drawing views and layouts, stored as objects of their part.
#include "vemo/drawing_view.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {

// Keeps drawing views and the layouts that group them as named objects in a part's partition, and
// tracks which objects a view shows and which view it was imported from. The public functions are
// thin calls into one access struct, which resolves tags, validates input and writes through the
// object model's setters. Relations are lists of tags: a layout lists its views, a view lists its
// shown objects, and the opposite direction is found by searching. A static registrar must have
// filled the class and attribute ids before any of this runs. The session's work view is separate,
// held in file variables and checked again on each request.
int DRAW_viewClassId = 0;
int DRAW_layoutClassId = 0;

DRAW_view::~DRAW_view() = default;
// Constructs in storage supplied by the caller and passes null through; the layout version below
// works the same way.
OM::Object* DRAW_view::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) DRAW_view(classId, context) : nullptr;
}
DRAW_layout::~DRAW_layout() = default;
OM::Object* DRAW_layout::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) DRAW_layout(classId, context) : nullptr;
}

// Reads may take a field directly, but writes go through an object model call with the attribute's
// id. Keep to that when adding a member.
struct DrawingViewAccess {
    static OM::AttributeId nameId, originId, matrixId, clipId, scaleId, specialtyId, ownerId, sourceId, referenceId,
        shownId;
    static OM::AttributeId layoutNameId, displayedId, viewsId;
    static void registerClasses();

    // Compares the class id exactly, so an object of a derived class is not accepted. Tag 0 and
    // other classes give null, which the yes-or-no queries use directly and view() and layout()
    // turn into an error.
    static OM::Object* of(tag_t tag, int classId) {
        OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
        return o && o->GetClassId() == classId ? o : nullptr;
    }
    static DRAW_view* view(tag_t tag) {
        if (OM::Object* o = of(tag, DRAW_viewClassId)) return static_cast<DRAW_view*>(o);
        ERROR_raisef(__FILE__, __LINE__, DRAW_ERR_NOT_VIEW, "tag %u is no drawing view", tag);
    }
    static DRAW_layout* layout(tag_t tag) {
        if (OM::Object* o = of(tag, DRAW_layoutClassId)) return static_cast<DRAW_layout*>(o);
        ERROR_raisef(__FILE__, __LINE__, DRAW_ERR_NOT_LAYOUT, "tag %u is no layout", tag);
    }
    // A null part stands for the work part. The result can still be null when there is no work
    // part, so each caller tests it again.
    static const PART_part* partOr(const PART_part* part) { return part ? part : CONTEXT_ask_work_part(); }
    // For creation, where a missing part is an error. The queries all() and find() treat the same
    // case as an empty result instead.
    static std::uint32_t partition(const PART_part* part) {
        const PART_part* p = partOr(part);
        if (!p) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "no part for a drawing view");
        return PART_ask_partition(p);
    }
    static std::vector<tag_t> all(const PART_part* part, int classId) {
        std::vector<tag_t> out;
        const PART_part* p = partOr(part);
        if (!p) return out;
        for (OM::Object* o : OM::OM_ask_partition_objects_of_class(PART_ask_partition(p), classId))
            out.push_back(OM_ask_object_tag(o));
        return out;
    }
    // Copies the list and skips slots holding 0, so 5, 0, 7 reads as 5, 7. Positions in the result
    // therefore need not match those in the stored list. A null list reads as empty.
    static std::vector<tag_t> tags(const OM::TagVla* list) {
        std::vector<tag_t> out;
        if (!list) return out;
        for (int i = 0; i < list->GetCount(); ++i)
            if (tag_t t = list->GetValue(i)) out.push_back(t);
        return out;
    }
    // Replaces the whole list. The list parameter refers to the object's own pointer, so the loop
    // uses that pointer as it stands after the length was set. The object is logged before the
    // first change, and with no tags the loop never touches the list. Callers edit a copy from
    // tags() and pass that, not the stored list itself.
    static void setTags(OM::Object* o, const OM::AttributeId& id, OM::TagVla*& list, const std::vector<tag_t>& t) {
        OM__log(o);
        OM_set_array_length(o, id, static_cast<int>(t.size()));
        for (std::size_t i = 0; i < t.size(); ++i) list->SetTwoWayTagValue(id, static_cast<int>(i), t[i]);
    }
    static std::string name(const OM::Object* o, const OM::AttributeId& id) { return OM::OM_ask_string(o, id); }
    static void origin(tag_t tag, double out[3]) { std::copy(view(tag)->m_origin, view(tag)->m_origin + 3, out); }
    static void matrix(tag_t tag, double out[9]) { std::copy(view(tag)->m_matrix, view(tag)->m_matrix + 9, out); }
    static void clip(tag_t tag, double out[4]) { std::copy(view(tag)->m_clip, view(tag)->m_clip + 4, out); }
    static std::vector<tag_t> shown(tag_t tag) { return tags(view(tag)->m_shown); }
    // Only empties the view's list; the objects that were shown are not deleted.
    static void clearShown(tag_t tag) {
        DRAW_view* v = view(tag);
        setTags(v, shownId, v->m_shown, {});
    }
    // An object that is not listed leaves the view unwritten. Erasing one entry is enough because
    // addShown keeps the list free of duplicates.
    static void removeShown(tag_t tag, tag_t object) {
        DRAW_view* v = view(tag);
        std::vector<tag_t> t = tags(v->m_shown);
        const auto at = std::find(t.begin(), t.end(), object);
        if (at == t.end()) return;
        t.erase(at);
        setTags(v, shownId, v->m_shown, t);
    }
    static std::vector<tag_t> layoutViews(tag_t tag) { return tags(layout(tag)->m_views); }
    static void addToLayout(tag_t layoutTag, tag_t viewTag) {
        DRAW_layout* l = layout(layoutTag);
        // Called only for its check: it raises when the tag is no view, before the layout is
        // changed.
        view(viewTag);
        std::vector<tag_t> t = tags(l->m_views);
        // A view stands in a layout at most once; adding it again changes nothing.
        if (std::find(t.begin(), t.end(), viewTag) != t.end()) return;
        t.push_back(viewTag);
        setTags(l, viewsId, l->m_views, t);
    }
    // Names are unique per class and partition, so a view and a layout may share one. The
    // comparison is exact, including case. Passing the object itself as self lets a rename to its
    // present name succeed; creation passes null.
    static void checkName(std::uint32_t partition, int classId, const OM::AttributeId& id, const std::string& n,
                          const OM::Object* self) {
        if (n.empty()) ERROR_raise(__FILE__, __LINE__, DRAW_ERR_BAD_NAME, "a drawing view or layout needs a name");
        for (OM::Object* o : OM::OM_ask_partition_objects_of_class(partition, classId))
            if (o != self && name(o, id) == n)
                ERROR_raisef(__FILE__, __LINE__, DRAW_ERR_NAME_TAKEN, "the name %s is taken", n.c_str());
    }
    static void setName(OM::Object* o, const OM::AttributeId& id, const std::string& n) {
        // The text borrows the string's buffer, so it is valid only while that string lives. The
        // cast is there because the pointer in TEXT_s is not const.
        TEXT_s t{const_cast<char*>(n.c_str()), n.size()};
        OM_set_text(o, id, &t);
    }

    // A new view or layout of the part under a name no other of its class
    // there has.
    static tag_t createNamed(PART_part* part, int classId, const OM::AttributeId& id, const std::string& n) {
        const std::uint32_t p = partition(part);
        // Checked before the object exists, so an empty or taken name raises with nothing created.
        checkName(p, classId, id, n, nullptr);
        // Set before the object is created, so that it is made in the partition whose names were
        // just checked, which need not be that of the work part.
        OM::PartitionScope scope(p);
        OM::Object* o = OM_create_object(classId);
        setName(o, id, n);
        return OM_ask_object_tag(o);
    }
    static tag_t createView(PART_part* part, const std::string& n) {
        return createNamed(part, DRAW_viewClassId, nameId, n);
    }
    static tag_t createLayout(PART_part* part, const std::string& n) {
        return createNamed(part, DRAW_layoutClassId, layoutNameId, n);
    }
    // Returns 0 both for an unknown name and when there is no part. Since names are unique within
    // the partition, the first match is the only one.
    static tag_t find(const PART_part* part, const std::string& n) {
        const PART_part* p = partOr(part);
        if (!p) return 0;
        for (OM::Object* o : OM::OM_ask_partition_objects_of_class(PART_ask_partition(p), DRAW_viewClassId))
            if (name(o, nameId) == n) return OM_ask_object_tag(o);
        return 0;
    }
    static void rename(tag_t tag, const std::string& n) {
        DRAW_view* v = view(tag);
        // Looks in the view's own partition, not that of the work part, so a view of any part can
        // be renamed.
        checkName(OM::OM_ask_object_partition(v), DRAW_viewClassId, nameId, n, v);
        setName(v, nameId, n);
    }
    // The text only names the value in the error message. Infinities and NaN are both refused.
    static void checkFinite(const double* values, int n, const char* what) {
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(values[i])) ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "view %s", what);
    }
    // The rows must be orthonormal: each has length 1 and is at right angles to the others.
    // Nothing is written unless all products pass.
    static void setMatrix(tag_t tag, const double m[9]) {
        DRAW_view* v = view(tag);
        checkFinite(m, 9, "matrix");
        for (int r = 0; r < 3; ++r)
            for (int s = r; s < 3; ++s) {
                // Starting s at r covers the six distinct pairs of rows. A row 1, 0, 0.0001 gives
                // 1.00000001 with itself, which is 1e-8 off and beyond the 1e-9 allowed, so it
                // raises.
                const double dot = m[3 * r] * m[3 * s] + m[3 * r + 1] * m[3 * s + 1] + m[3 * r + 2] * m[3 * s + 2];
                if (!(std::fabs(dot - (r == s ? 1.0 : 0.0)) <= 1e-9))
                    ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "view matrix rows");
            }
        OM::OM_set_reals(v, matrixId, 9, m);
    }
    static void setClip(tag_t tag, const double c[4]) {
        DRAW_view* v = view(tag);
        checkFinite(c, 4, "clip");
        // The bounds are two pairs, each with the lower value first. Equal bounds pass: 0, 10, 5,
        // 5 is accepted, while 3, 2, 0, 1 raises.
        if (c[0] > c[1] || c[2] > c[3]) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "view clip bounds");
        OM::OM_set_reals(v, clipId, 4, c);
    }
    static void setScale(tag_t tag, double s) {
        DRAW_view* v = view(tag);
        if (!std::isfinite(s) || !(s > 0.0)) ERROR_raisef(__FILE__, __LINE__, DRAW_ERR_BAD_SCALE, "scale %g", s);
        OM::OM_set_double(v, scaleId, s);
    }
    // Also serves removal, which passes DRAW_SPECIALTY_NONE. That kind stores owner 0 whatever was
    // given, so a view without a specialty keeps no owner. A kind other than the two named here
    // raises before anything is written.
    static void attach(tag_t tag, DRAW_specialty_t kind, tag_t owner) {
        DRAW_view* v = view(tag);
        if (kind != DRAW_SPECIALTY_NONE && kind != DRAW_SPECIALTY_EXPORT_FLAT_PATTERN)
            ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "view specialty %d", static_cast<int>(kind));
        OM_set_int(v, specialtyId, kind);
        OM::OM_set_tag(v, ownerId, kind == DRAW_SPECIALTY_NONE ? 0 : owner);
    }
    // The owner is optional output; pass null when only the kind matters.
    static DRAW_specialty_t specialty(tag_t tag, tag_t* owner) {
        const DRAW_view* v = view(tag);
        if (owner) *owner = v->m_specialtyOwner;
        return static_cast<DRAW_specialty_t>(v->m_specialty);
    }
    // Objects are kept in the order they were added. One that is already listed is left in place,
    // without an error and without a write.
    static void addShown(tag_t tag, tag_t object) {
        DRAW_view* v = view(tag);
        if (!object) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "no object for the view");
        std::vector<tag_t> t = tags(v->m_shown);
        if (std::find(t.begin(), t.end(), object) != t.end()) return;
        t.push_back(object);
        setTags(v, shownId, v->m_shown, t);
    }
    // A view does not store its layouts, so the layouts in the view's own partition are searched
    // for its tag. The cost grows with the number of layouts and their views.
    static std::vector<tag_t> layoutsOf(tag_t tag) {
        DRAW_view* v = view(tag);
        std::vector<tag_t> out;
        for (OM::Object* o : OM::OM_ask_partition_objects_of_class(OM::OM_ask_object_partition(v), DRAW_layoutClassId)) {
            const std::vector<tag_t> t = tags(static_cast<DRAW_layout*>(o)->m_views);
            if (std::find(t.begin(), t.end(), tag) != t.end()) out.push_back(OM_ask_object_tag(o));
        }
        return out;
    }
    // The call to view() only checks that the source is a view.
    static std::vector<tag_t> imports(tag_t source) {
        view(source);
        std::vector<tag_t> out;
        for (OM::Object* o : OM::OM_ask_holders(source, DRAW_viewClassId)) {
            auto* v = static_cast<DRAW_view*>(o);
            // A view can also hold the source's tag as an owner or shown object, so being a holder
            // is not enough and the import field is compared as well. Views turned into references
            // are left out.
            if (v->m_importedFrom == source && !v->m_reference) out.push_back(OM_ask_object_tag(v));
        }
        // Sorted by tag, so the result does not depend on the order in which holders are reported.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Cuts the tie to the source and marks the view. From then on its source reads as 0 and it no
    // longer counts among the source's imports; its geometry and shown objects stay as they are.
    static void makeReference(tag_t tag) {
        DRAW_view* v = view(tag);
        OM::OM_set_tag(v, sourceId, 0);
        OM_set_logical(v, referenceId, true);
    }
    static void removeFromLayout(tag_t layoutTag, tag_t viewTag) {
        DRAW_layout* l = layout(layoutTag);
        std::vector<tag_t> t = tags(l->m_views);
        const auto at = std::find(t.begin(), t.end(), viewTag);
        if (at == t.end()) return;
        t.erase(at);
        setTags(l, viewsId, l->m_views, t);
    }
    // The links are undone while the tag still resolves, since layoutsOf and removeFromLayout
    // depend on it; the object goes last. Views imported from this one survive with source 0, but
    // unlike makeReference this does not set their reference flag.
    static void deleteView(tag_t tag) {
        DRAW_view* v = view(tag);
        // The loop runs over a separate list of layout tags, so taking the view out of a layout
        // does not disturb it.
        for (tag_t l : layoutsOf(tag)) removeFromLayout(l, tag);
        for (OM::Object* o : OM::OM_ask_holders(tag, DRAW_viewClassId))
            if (static_cast<DRAW_view*>(o)->m_importedFrom == tag) OM::OM_set_tag(o, sourceId, 0);
        OM_delete_object(v);
    }
    // Makes a snapshot: later changes to the source are not carried over. The source is resolved
    // first, so a bad tag raises before a view is created, and the name must be free in the
    // receiving part. The reference flag is not copied. Importing an imported view records that
    // view as the source, not the one it came from.
    static tag_t import(PART_part* part, tag_t sourceTag, const std::string& n) {
        const DRAW_view* s = view(sourceTag);
        const tag_t tag = createView(part, n);
        DRAW_view* v = view(tag);
        OM::OM_set_reals(v, originId, 3, s->m_origin);
        OM::OM_set_reals(v, matrixId, 9, s->m_matrix);
        OM::OM_set_reals(v, clipId, 4, s->m_clip);
        OM::OM_set_double(v, scaleId, s->m_scale);
        OM_set_int(v, specialtyId, s->m_specialty);
        OM::OM_set_tag(v, ownerId, s->m_specialtyOwner);
        OM::OM_set_tag(v, sourceId, sourceTag);
        // Copies tags, not objects, so both views list the same objects.
        setTags(v, shownId, v->m_shown, tags(s->m_shown));
        return tag;
    }
};

// Defined before the registrar at the end of the namespace, because registering passes the
// addresses of these ids and statics initialize in order of definition.
OM::AttributeId DrawingViewAccess::nameId, DrawingViewAccess::originId, DrawingViewAccess::matrixId,
    DrawingViewAccess::clipId, DrawingViewAccess::scaleId, DrawingViewAccess::specialtyId, DrawingViewAccess::ownerId,
    DrawingViewAccess::sourceId, DrawingViewAccess::referenceId, DrawingViewAccess::shownId,
    DrawingViewAccess::layoutNameId, DrawingViewAccess::displayedId, DrawingViewAccess::viewsId;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Both tables and registrations are function statics, so they stay alive after the call and are
// set up once. The counts 10 and 3 passed below must match the number of entries in each table.
void DrawingViewAccess::registerClasses() {
    using OM::HostAttribute;
    const unsigned int list = (OM::OM_SHAPE_LIST << 16) | OM::OM_TYPE_TAG;
    // Both tag lists carry the two-way flag, in keeping with setTags, which stores their entries
    // through SetTwoWayTagValue.
    const unsigned int twoWayList = OM::OM_ATTR_VARIABLE | OM::OM_ATTR_TWO_WAY;
    static OM::ClassAttributeStruct viewAttributes[] = {
        HostAttribute(&DRAW_viewClassId, &nameId, "m_name", offsetof(DRAW_view, m_name), OM::OM_TYPE_TEXT, 1),
        HostAttribute(&DRAW_viewClassId, &originId, "m_origin", offsetof(DRAW_view, m_origin),
                      (3u << 16) | OM::OM_TYPE_REAL, 1),
        HostAttribute(&DRAW_viewClassId, &matrixId, "m_matrix", offsetof(DRAW_view, m_matrix),
                      (9u << 16) | OM::OM_TYPE_REAL, 1),
        HostAttribute(&DRAW_viewClassId, &clipId, "m_clip", offsetof(DRAW_view, m_clip),
                      (4u << 16) | OM::OM_TYPE_REAL, 1),
        HostAttribute(&DRAW_viewClassId, &scaleId, "m_scale", offsetof(DRAW_view, m_scale), OM::OM_TYPE_REAL, 1),
        HostAttribute(&DRAW_viewClassId, &specialtyId, "m_specialty", offsetof(DRAW_view, m_specialty),
                      OM::OM_TYPE_INTEGER, 1),
        HostAttribute(&DRAW_viewClassId, &ownerId, "m_specialtyOwner", offsetof(DRAW_view, m_specialtyOwner),
                      OM::OM_TYPE_TAG, 1, OM::OM_ATTR_TWO_WAY),
        HostAttribute(&DRAW_viewClassId, &sourceId, "m_importedFrom", offsetof(DRAW_view, m_importedFrom),
                      OM::OM_TYPE_TAG, 1, OM::OM_ATTR_TWO_WAY),
        HostAttribute(&DRAW_viewClassId, &referenceId, "m_reference", offsetof(DRAW_view, m_reference),
                      OM::OM_TYPE_LOGICAL, 1),
        HostAttribute(&DRAW_viewClassId, &shownId, "m_shown", offsetof(DRAW_view, m_shown), list, 1, twoWayList),
    };
    static OM::ClassAttributeStruct layoutAttributes[] = {
        HostAttribute(&DRAW_layoutClassId, &layoutNameId, "m_name", offsetof(DRAW_layout, m_name), OM::OM_TYPE_TEXT,
                      1),
        HostAttribute(&DRAW_layoutClassId, &displayedId, "m_displayed", offsetof(DRAW_layout, m_displayed),
                      OM::OM_TYPE_LOGICAL, 1),
        HostAttribute(&DRAW_layoutClassId, &viewsId, "m_views", offsetof(DRAW_layout, m_views), list, 1, twoWayList),
    };
    static OM::HostClassRegistration v("Vemo::DRAW_view", "Vemo::OM::TaggedObject", &DRAW_viewClassId, 0,
                                       viewAttributes, 10, &DRAW_view::Create,
                                       [](void*) -> unsigned int { return sizeof(DRAW_view); });
    static OM::HostClassRegistration l("Vemo::DRAW_layout", "Vemo::OM::TaggedObject", &DRAW_layoutClassId, 0,
                                       layoutAttributes, 3, &DRAW_layout::Create,
                                       [](void*) -> unsigned int { return sizeof(DRAW_layout); });
}
#pragma GCC diagnostic pop

namespace {
// The global instance runs the registration during static initialization; until then the class ids
// are 0.
struct DrawingViewRegistrar {
    DrawingViewRegistrar() { DrawingViewAccess::registerClasses(); }
} g_drawingViewRegistrar;
}  // namespace

}  // namespace Vemo

using Vemo::DrawingViewAccess;

tag_t DRAW_create_view(Vemo::PART_part* part, const std::string& name) {
    return DrawingViewAccess::createView(part, name);
}
// Answers false for 0 and for objects of other classes, where the other view functions raise.
bool DRAW_is_view(tag_t object) { return DrawingViewAccess::of(object, Vemo::DRAW_viewClassId) != nullptr; }
tag_t DRAW_find_view(const Vemo::PART_part* part, const std::string& name) {
    return DrawingViewAccess::find(part, name);
}
std::vector<tag_t> DRAW_ask_views(const Vemo::PART_part* part) {
    return DrawingViewAccess::all(part, Vemo::DRAW_viewClassId);
}
std::string DRAW_ask_view_name(tag_t view) {
    return DrawingViewAccess::name(DrawingViewAccess::view(view), DrawingViewAccess::nameId);
}
void DRAW_rename_view(tag_t view, const std::string& name) { DrawingViewAccess::rename(view, name); }
// The view is resolved before the pointer is tested, so when both are bad the error is about the
// view.
void DRAW_set_view_origin(tag_t view, const double origin[3]) {
    Vemo::DRAW_view* v = DrawingViewAccess::view(view);
    if (!origin) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "DRAW_set_view_origin");
    DrawingViewAccess::checkFinite(origin, 3, "origin");
    Vemo::OM::OM_set_reals(v, DrawingViewAccess::originId, 3, origin);
}
void DRAW_ask_view_origin(tag_t view, double origin[3]) {
    DrawingViewAccess::origin(view, origin);
}
void DRAW_set_view_matrix(tag_t view, const double matrix[9]) {
    if (!matrix) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "DRAW_set_view_matrix");
    DrawingViewAccess::setMatrix(view, matrix);
}
void DRAW_ask_view_matrix(tag_t view, double matrix[9]) {
    DrawingViewAccess::matrix(view, matrix);
}
void DRAW_set_view_clip(tag_t view, const double clip[4]) {
    if (!clip) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "DRAW_set_view_clip");
    DrawingViewAccess::setClip(view, clip);
}
void DRAW_ask_view_clip(tag_t view, double clip[4]) {
    DrawingViewAccess::clip(view, clip);
}
void DRAW_set_view_scale(tag_t view, double scale) { DrawingViewAccess::setScale(view, scale); }
double DRAW_ask_view_scale(tag_t view) {
    return Vemo::OM::OM_ask_double(DrawingViewAccess::view(view), DrawingViewAccess::scaleId);
}
void DRAW_attach_view_specialty(tag_t view, DRAW_specialty_t specialty, tag_t owner) {
    DrawingViewAccess::attach(view, specialty, owner);
}
DRAW_specialty_t DRAW_ask_view_specialty(tag_t view, tag_t* owner) { return DrawingViewAccess::specialty(view, owner); }
// Goes through attach, which clears the kind and the owner together.
void DRAW_remove_view_specialty(tag_t view) { DrawingViewAccess::attach(view, DRAW_SPECIALTY_NONE, 0); }
void DRAW_add_view_object(tag_t view, tag_t object) { DrawingViewAccess::addShown(view, object); }
std::vector<tag_t> DRAW_ask_view_objects(tag_t view) {
    return DrawingViewAccess::shown(view);
}
void DRAW_remove_view_objects(tag_t view) {
    DrawingViewAccess::clearShown(view);
}
void DRAW_delete_view(tag_t view) { DrawingViewAccess::deleteView(view); }

tag_t DRAW_import_view(Vemo::PART_part* part, tag_t source, const std::string& name) {
    return DrawingViewAccess::import(part, source, name);
}
tag_t DRAW_ask_view_source(tag_t view) {
    return Vemo::OM::OM_ask_tag(DrawingViewAccess::view(view), DrawingViewAccess::sourceId);
}
std::vector<tag_t> DRAW_ask_view_imports(tag_t source) { return DrawingViewAccess::imports(source); }
void DRAW_make_view_reference(tag_t view) { DrawingViewAccess::makeReference(view); }
bool DRAW_is_view_reference(tag_t view) {
    return Vemo::OM::OM_ask_logical(DrawingViewAccess::view(view), DrawingViewAccess::referenceId);
}

tag_t DRAW_create_layout(Vemo::PART_part* part, const std::string& name) {
    return DrawingViewAccess::createLayout(part, name);
}
bool DRAW_is_layout(tag_t object) { return DrawingViewAccess::of(object, Vemo::DRAW_layoutClassId) != nullptr; }
std::vector<tag_t> DRAW_ask_layouts(const Vemo::PART_part* part) {
    return DrawingViewAccess::all(part, Vemo::DRAW_layoutClassId);
}
std::string DRAW_ask_layout_name(tag_t layout) {
    return DrawingViewAccess::name(DrawingViewAccess::layout(layout), DrawingViewAccess::layoutNameId);
}
void DRAW_add_view_to_layout(tag_t layout, tag_t view) { DrawingViewAccess::addToLayout(layout, view); }
void DRAW_remove_view_from_layout(tag_t layout, tag_t view) { DrawingViewAccess::removeFromLayout(layout, view); }
std::vector<tag_t> DRAW_ask_layout_views(tag_t layout) {
    return DrawingViewAccess::layoutViews(layout);
}
std::vector<tag_t> DRAW_ask_layouts_of_view(tag_t view) { return DrawingViewAccess::layoutsOf(view); }
// Sets the flag of this layout alone; other layouts keep theirs, so several can be displayed at
// once.
void DRAW_set_layout_displayed(tag_t layout, bool displayed) {
    Vemo::OM::OM_set_logical(DrawingViewAccess::layout(layout), DrawingViewAccess::displayedId, displayed);
}
bool DRAW_is_layout_displayed(tag_t layout) {
    return Vemo::OM::OM_ask_logical(DrawingViewAccess::layout(layout), DrawingViewAccess::displayedId);
}

namespace {
// The session's work drawing view and the part it was set in.
tag_t g_workView = NULL_TAG;
// Only compared with the current work part, never followed.
const Vemo::PART_part* g_workViewPart = nullptr;
}  // namespace

// Accepts a view of the current work part, or 0 to clear the setting. Rejected input raises before
// either variable changes, so the two always belong together.
void DRAW_set_work_view(tag_t view) {
    if (view && (!DRAW_is_view(view) || PART_ask_part_of_object(view) != CONTEXT_ask_work_part()))
        ERROR_raisef(__FILE__, __LINE__, DRAW_ERR_NOT_VIEW, "tag %u is no drawing view of the work part", view);
    g_workView = view;
    g_workViewPart = view ? CONTEXT_ask_work_part() : nullptr;
}
// The stored view is tested again each time, because it may have been deleted or the work part
// switched since. A mismatch gives NULL_TAG but does not clear the setting: a view set in one part
// is hidden while another is the work part and comes back on return.
tag_t DRAW_ask_work_view() {
    if (!g_workView) return NULL_TAG;
    if (!DRAW_is_view(g_workView) || g_workViewPart != CONTEXT_ask_work_part()) return NULL_TAG;
    return g_workView;
}
// True only when the object is listed in the current work view. Being shown in some other view
// does not count.
bool VDE_convert_to_model_filter(tag_t object) {
    const tag_t view = DRAW_ask_work_view();
    if (!view || !object) return false;
    const std::vector<tag_t> shown = DrawingViewAccess::shown(view);
    return std::find(shown.begin(), shown.end(), object) != shown.end();
}
// Takes the object out of every view of its own part, not just the work view, which is all the
// filter looks at.
void VDE_convert_to_model(tag_t object) {
    if (!object) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "VDE_convert_to_model");
    Vemo::PART_part* part = PART_ask_part_of_object(object);
    // Needed because all() reads a null part as the work part, and the loop would then search
    // views of a part the object does not belong to.
    if (!part) return;
    for (tag_t view : DrawingViewAccess::all(part, Vemo::DRAW_viewClassId))
        DrawingViewAccess::removeShown(view, object);
}

/*
 * Keeps what the session shows beside the model: highlighted objects, objects marked for
 * attention, temporarily displayed kernel bodies and preview bodies. The code draws nothing; it
 * records requests, and the ask functions hand out copies of the lists. The first three live in
 * function-local containers, while a preview body is an object of the object manager, addressed by
 * its tag and also listed in previews(). Creating a preview hands it the kernel body, and deleting
 * the preview deletes that body too.
 */
#include "vemo/display.h"

#include <map>
#include <new>
#include <set>

#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/sm.h"

namespace {
// A set, so highlighting an object twice counts once and a single unhighlight removes it. The list
// handed out is in ascending order of tags.
std::set<tag_t>& highlighted() {
    static std::set<tag_t> h;
    return h;
}
std::set<tag_t>& attention() {
    static std::set<tag_t> a;
    return a;
}
std::vector<DSS_TEMP_display_s>& shown() {
    static std::vector<DSS_TEMP_display_s> s;
    return s;
}
}  // namespace

void DSS_HILT_highlight_object(tag_t object) { highlighted().insert(object); }
void DSS_HILT_unhighlight_object(tag_t object) { highlighted().erase(object); }
bool DSS_HILT_is_highlighted(tag_t object) { return highlighted().count(object) != 0; }
std::vector<tag_t> DSS_HILT_ask_highlighted() { return {highlighted().begin(), highlighted().end()}; }

void DSS_ATTENTION_highlight_object(tag_t object) { attention().insert(object); }
std::vector<tag_t> DSS_ATTENTION_ask_highlighted() { return {attention().begin(), attention().end()}; }
void DSS_ATTENTION_clear() { attention().clear(); }

// A null or dead body is passed over without an error. Each call adds an entry, so a body
// displayed twice is listed twice until DSS_TEMP_clear.
void DSS_TEMP_display_lithon(tag_t kernelBody, int viewSpec, int viewIndex, int colour, int font, int width) {
    int edges = 0;
    logical alive = 0;
    if (kernelBody) QG_ENTITY_is(kernelBody, &alive);
    if (!alive) return;  // nothing to draw
    // The null third argument asks for the number of edges without the edges themselves.
    QG_BODY_ask_edges(kernelBody, &edges, nullptr);
    shown().push_back({kernelBody, edges, viewSpec, viewIndex, colour, font, width});
}
std::vector<DSS_TEMP_display_s> DSS_TEMP_ask_displayed() { return shown(); }
void DSS_TEMP_clear() { shown().clear(); }

// ---- preview bodies -------------------------------------------------------

namespace Vemo {

int DSS_preview_bodyClassId = 0;

// A new preview is invisible, has colour 0 and is opaque until the setters change that.
class DSS_preview_body : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) DSS_preview_body(classId, context) : nullptr;
    }
    tag_t kernelBody = NULL_TAG;
    int colour = 0;
    std::map<tag_t, int> translucency;
    bool showThrough = false;
    bool visible = false;

protected:
    DSS_preview_body(int classId, void* context) : TaggedObject(classId, context) {}
    ~DSS_preview_body() override = default;
};

namespace {
// The class is registered without attributes, so the object manager knows nothing of the fields;
// they are written directly and not through its setters.
const OM::HostClassRegistration kPreviewBody("Vemo::DSS_preview_body", "Vemo::OM::TaggedObject",
                                             &DSS_preview_bodyClassId, OM::OM_CLASS_TRANSIENT, nullptr, 0,
                                             &DSS_preview_body::Create,
                                             [](void*) -> unsigned int { return sizeof(DSS_preview_body); });
}  // namespace
}  // namespace Vemo

namespace {
const char kPreviewSource[] = "host/part/display";

// The cast gives null both for a null pointer and for an object of another class, so this also
// serves as the test for a preview.
Vemo::DSS_preview_body* previewOf(tag_t preview) {
    return dynamic_cast<Vemo::DSS_preview_body*>(Vemo::OM::TAG_ask_pointer_of_tag(preview));
}
// For callers that cannot go on without a preview: it raises instead of returning null, so they
// use the result unchecked.
Vemo::DSS_preview_body* checkedPreview(tag_t preview) {
    Vemo::DSS_preview_body* p = previewOf(preview);
    if (!p) ERROR_raisef(kPreviewSource, __LINE__, ERROR_INVALID_ARGUMENT, "Tag %u is no preview body", preview);
    return p;
}
std::vector<tag_t>& previews() {
    static std::vector<tag_t> p;
    return p;
}
}  // namespace

// Gives a null tag, without raising, if the body is null, dead or of no type the kernel can tell.
// These checks come before the object is created, so a refusal leaves nothing to remove.
tag_t DSS_PREVIEW_create_body(tag_t kernelBody) {
    logical alive = 0;
    int type = 0;
    if (!kernelBody || QG_ENTITY_is(kernelBody, &alive) != 0 || !alive) return NULL_TAG;
    if (QG_BODY_ask_type(kernelBody, &type) != 0) return NULL_TAG;
    // The preview goes to partition 0, whichever partition is current at the call.
    Vemo::OM::PartitionScope session(0);
    auto* p = static_cast<Vemo::DSS_preview_body*>(Vemo::OM::OM_create_object(Vemo::DSS_preview_bodyClassId));
    p->kernelBody = kernelBody;
    tag_t tag = p->ask_tag();
    previews().push_back(tag);
    return tag;
}

bool DSS_PREVIEW_is_body(tag_t preview) { return previewOf(preview) != nullptr; }
tag_t DSS_PREVIEW_ask_kernel_body(tag_t preview) {
    Vemo::DSS_preview_body* p = previewOf(preview);
    return p ? p->kernelBody : NULL_TAG;
}

void DSS_PREVIEW_set_colour(tag_t preview, int colour) {
    if (colour < 0 || colour > 216)
        ERROR_raisef(kPreviewSource, __LINE__, ERROR_INVALID_ARGUMENT, "Colour %d does not exist", colour);
    checkedPreview(preview)->colour = colour;
}
int DSS_PREVIEW_ask_colour(tag_t preview) { return checkedPreview(preview)->colour; }

void DSS_PREVIEW_set_translucency(tag_t preview, tag_t entity, int percent) {
    Vemo::DSS_preview_body* p = checkedPreview(preview);
    if (percent < 0 || percent > 100)
        ERROR_raisef(kPreviewSource, __LINE__, ERROR_INVALID_ARGUMENT, "Translucency %d is not a percentage", percent);
    // A null entity means the whole body and is stored under the kernel body's own tag, so naming
    // the body and passing null reach the same entry.
    p->translucency[entity == NULL_TAG ? p->kernelBody : entity] = percent;
}
// An entity without an entry of its own gives 0 and does not take over the body's value: with the
// body at 40, a face that was not set still answers 0.
int DSS_PREVIEW_ask_translucency(tag_t preview, tag_t entity) {
    Vemo::DSS_preview_body* p = checkedPreview(preview);
    auto it = p->translucency.find(entity == NULL_TAG ? p->kernelBody : entity);
    return it == p->translucency.end() ? 0 : it->second;
}

void DSS_PREVIEW_set_show_through(tag_t preview, bool on) { checkedPreview(preview)->showThrough = on; }
bool DSS_PREVIEW_ask_show_through(tag_t preview) { return checkedPreview(preview)->showThrough; }
void DSS_PREVIEW_set_visible(tag_t preview, bool visible) { checkedPreview(preview)->visible = visible; }
bool DSS_PREVIEW_is_visible(tag_t preview) { return checkedPreview(preview)->visible; }

// Tags that are no previews are skipped, and a null array deletes nothing.
void DSS_PREVIEW_delete_bodies(int count, const tag_t* tags) {
    for (int i = 0; i < count && tags; ++i) {
        Vemo::DSS_preview_body* p = previewOf(tags[i]);
        if (!p) continue;
        logical alive = 0;
        // The kernel body may have been deleted by other means, so it is deleted only if the
        // kernel still reports it alive.
        if (p->kernelBody && QG_ENTITY_is(p->kernelBody, &alive) == 0 && alive) QG_ENTITY_delete(1, &p->kernelBody);
        auto& list = previews();
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == tags[i]) {
                // Erasing invalidates the iterator, so the loop must stop here. One removal is
                // enough, as a tag is listed once, at its creation.
                list.erase(it);
                break;
            }
        Vemo::OM::OM_delete_object(p);
    }
}

// A preview object can go without DSS_PREVIEW_delete_bodies, so tags that lead to no preview are
// left out of the answer; they stay in the list.
std::vector<tag_t> DSS_PREVIEW_ask_bodies() {
    std::vector<tag_t> out;
    for (tag_t t : previews())
        if (previewOf(t)) out.push_back(t);
    return out;
}

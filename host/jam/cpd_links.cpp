// Links of the collaborative-design utilities and the parts of design
// elements (cpd_links.h).
#include "cpd_links.h"

#include <sys/stat.h>

#include <vector>

#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/link.h"
#include "vemo/link_objects.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

// Copies objects into the work part as links, maps copies back to their sources, and finds or
// makes the part files of design elements. LinkIntoWorkPart reduces an occurrence to its
// prototype, asks AskLinkedCopy for a copy made earlier, and creates a link record only when there
// is none. ResolveLinkedEntity goes the other way, from copy to source. The element functions form
// a separate chain: ElementPart looks in the caller's list, and on a miss passes a path from
// ElementPartPath to ElementPartAt.
const char kSource[] = "host/jam/cpd_links";

// Links are compared by prototype tag, so each occurrence of an object leads to the same link. A
// null tag comes back unchanged.
tag_t prototypeOf(tag_t tag) { return tag && OCC_is_occurrence(tag) ? OCC_ask_prototype(tag) : tag; }

// An object of another class gives null through the cast; AskLinkedCopy and ElementPart test for
// that.
PART_part* partOfTag(tag_t tag) { return dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(tag)); }

bool isSolid(tag_t object, int subtype) {
    int type = 0, sub = 0;
    OBJ_ask_type_and_subtype(object, &type, &sub);
    return type == OBJ_TYPE_SOLID_BODY && sub == subtype;
}

// The one face of a face link's sheet.
tag_t sheetFace(const FEATURE_RECORD* record) {
    tag_t body = FREC_ask_body(record);
    std::vector<tag_t> faces = body ? BODY_ask_faces(body) : std::vector<tag_t>();
    // With no face or several there is no single answer, so the result is NULL_TAG and
    // LinkIntoWorkPart raises FERREL_ERR_NO_GEOMETRY.
    return faces.size() == 1 ? faces.front() : NULL_TAG;
}

// What a link record of any kind gives the work part for its source.
tag_t linkedObjectOf(const FEATURE_RECORD* record) {
    // Object links are tested before the linking kinds, in the same order as in sourceOfLink, so
    // both functions read a record as the same sort of link.
    if (FERREL_ask_object_link_kind(record)) return FERREL_ask_linked_object(record);
    switch (FERREL_ask_linking_kind(record)) {
        case FERREL_LINK_BODY: return FREC_ask_body(record);
        case FERREL_LINK_FACE: return sheetFace(record);
        case FERREL_LINK_PLANE: return FERREL_ask_linked_datum_plane(record);
        default: return NULL_TAG;
    }
}

// Records that are no link give NULL_TAG, so the scan in AskLinkedCopy, which looks for a non-null
// source, passes over them.
tag_t sourceOfLink(const FEATURE_RECORD* record) {
    if (FERREL_ask_object_link_kind(record)) return FERREL_ask_object_link_source(record);
    return FERREL_ask_linking_kind(record) ? FERREL_ask_link_source(record) : NULL_TAG;
}

// The record of a face, body or plane link that made the object, and
// whether the object is a face of that link's body.
FEATURE_RECORD* linkOfSolidOrPlane(tag_t object, bool* isFaceOfBody) {
    *isFaceOfBody = false;
    if (isSolid(object, OBJ_SUBTYPE_BODY)) {
        FEATURE_RECORD* r = FREC_ask_frec_of_object(object);
        const int kind = r ? FERREL_ask_linking_kind(r) : 0;
        // The link must also name this very body as its own; a record that merely leads to a link
        // is not enough.
        return (kind == FERREL_LINK_BODY || kind == FERREL_LINK_FACE) && FREC_ask_body(r) == object ? r : nullptr;
    }
    if (isSolid(object, OBJ_SUBTYPE_FACE)) {
        tag_t body = TOPOL_ask_body(object);
        FEATURE_RECORD* r = body ? FREC_ask_frec_of_object(body) : nullptr;
        const int kind = r ? FERREL_ask_linking_kind(r) : 0;
        // A face is traced through its body. The flag is set for body links only: a face link has
        // one source face, while a face of a linked body must be looked up in the extract map.
        if ((kind != FERREL_LINK_BODY && kind != FERREL_LINK_FACE) || FREC_ask_body(r) != body) return nullptr;
        *isFaceOfBody = kind == FERREL_LINK_BODY;
        return r;
    }
    if (OBJ_ask_type(object) == OBJ_TYPE_DATUM_PLANE) {
        tag_t datum = DATUM_ask_feature_of_entity(object);
        FEATURE_RECORD* d = datum ? FREC_ask_frec_of_object(datum) : nullptr;
        // The link kind sits on the master of the datum's feature, not on the datum feature
        // itself, hence the extra step.
        FEATURE_RECORD* master = d ? FREC_ask_master_feature(d) : nullptr;
        return master && FERREL_ask_linking_kind(master) == FERREL_LINK_PLANE &&
                       FERREL_ask_linked_datum_plane(master) == object
                   ? master
                   : nullptr;
    }
    return nullptr;
}

bool fileExists(const std::string& path) {
    struct stat st;
    // A directory of that name, or a stat that fails, counts as no file.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

namespace Vemo {
namespace CPD {
namespace Links {

tag_t LinkIntoWorkPart(tag_t object) {
    const tag_t own = prototypeOf(object);
    PART_part* part = own && OBJ_is_alive(own) ? PART_ask_part_of_object(own) : nullptr;
    if (!part) ERROR_raise(kSource, __LINE__, FERREL_ERR_SOURCE_LOST, "The object to link is not loaded.");
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) ERROR_raise(kSource, __LINE__, FERREL_ERR_NO_TARGET, "There is no work part to link into.");
    // An object that already lives in the work part needs no link; its prototype is returned.
    if (part == work) return own;
    // Linking the same source twice returns the first copy instead of adding a second link.
    if (tag_t existing = AskLinkedCopy(own, OM_ask_object_tag(work))) return existing;
    FEATURE_RECORD* record = nullptr;
    // Starts as a failure, so an object that fits none of the branches below raises
    // FERREL_ERR_BAD_SOURCE.
    int code = FERREL_ERR_BAD_SOURCE;
    if (isSolid(own, OBJ_SUBTYPE_BODY))
        code = FERREL_create_linked_body(work, own, NULL_TAG, &record);
    else if (isSolid(own, OBJ_SUBTYPE_FACE))
        code = FERREL_create_linked_face(work, own, NULL_TAG, &record);
    else if (OBJ_ask_type(own) == OBJ_TYPE_DATUM_PLANE)
        code = FERREL_create_linked_datum_plane(work, own, &record);
    else if (FERREL_ask_object_link_kind_of(own))
        code = FERREL_create_linked_object(work, own, &record);
    if (code) ERROR_raise(kSource, __LINE__, code, nullptr);
    const tag_t linked = linkedObjectOf(record);
    if (!linked) ERROR_raise(kSource, __LINE__, FERREL_ERR_NO_GEOMETRY, nullptr);
    return linked;
}

tag_t ResolveLinkedEntity(tag_t entity) {
    if (!entity || !OBJ_is_alive(entity)) return NULL_TAG;
    const tag_t own = prototypeOf(entity);
    if (FEATURE_RECORD* r = FERREL_ask_object_link_of(own)) return FERREL_ask_object_link_source(r);
    bool faceOfBody = false;
    FEATURE_RECORD* r = linkOfSolidOrPlane(own, &faceOfBody);
    // What is not a link's result is returned as it was given, so an occurrence stays an
    // occurrence. Only one link is followed: a source that is itself a copy is not resolved
    // further.
    if (!r) return entity;
    if (!faceOfBody) return FERREL_ask_link_source(r);
    // A face of a linked body stands for the source's face it copies.
    std::vector<tag_t> sources, extracted;
    if (FERREL_ask_extract_map(r, &sources, &extracted)) return NULL_TAG;
    // The two lists run in parallel: if the face is extracted[2], its source is sources[2]. A face
    // without an entry gives NULL_TAG, not the face itself.
    for (std::size_t i = 0; i < extracted.size(); ++i)
        if (extracted[i] == own) return sources[i];
    return NULL_TAG;
}

tag_t AskLinkedCopy(tag_t source, tag_t part) {
    const tag_t own = prototypeOf(source);
    PART_part* in = part ? partOfTag(part) : CONTEXT_ask_work_part();
    if (!own || !OBJ_is_alive(own) || !in) return NULL_TAG;
    // The first matching link that still yields an object wins; one whose object cannot be found
    // is passed over and the search goes on.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(in)))
        if (sourceOfLink(r) == own)
            if (tag_t linked = linkedObjectOf(r)) return linked;
    return NULL_TAG;
}

std::string ElementPartPath(tag_t containerPart, const char* systemName, const char* kind, int index) {
    std::string base = PART_ask_filename_of_part(partOfTag(containerPart));
    const std::string::size_type dot = base.rfind('.');
    const std::string::size_type slash = base.rfind('/');
    // A dot counts as the start of an extension only after the last slash: "/v1.2/frame" keeps its
    // dot, while "/v1.2/frame.prt" with system "S", kind "K" and index 2 becomes
    // "/v1.2/frame_S_K_2.prt".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
    return base + "_" + systemName + "_" + kind + "_" + std::to_string(index) + ".prt";
}

tag_t ElementPartAt(const std::string& path, tag_t containerPart, bool create) {
    if (PART_part* loaded = PART_ask_part_of_filename(path.c_str())) return OM_ask_object_tag(loaded);
    // Remembered before the open or create, and put back on both the normal and the failing way
    // out.
    PART_part* work = CONTEXT_ask_work_part();
    PART_part* made = nullptr;
    try {
        if (fileExists(path)) {
            // A saved element is the element: it is loaded, never made anew
            // over its file.
            PART_load_status_s status;
            made = PART_open_quiet(path.c_str(), &status);
            PART_free_load_status(&status);
        } else if (create) {
            made = PART_create_part(path, PART_ask_units(partOfTag(containerPart)));
        }
    } catch (...) {
        if (work) CONTEXT_set_work_part_quiet(work);
        throw;
    }
    if (work) CONTEXT_set_work_part_quiet(work);
    return made ? OM_ask_object_tag(made) : NULL_TAG;
}

tag_t ElementPart(std::vector<tag_t>& parts, int index, tag_t containerPart, const char* systemName,
                  const char* kind, bool create) {
    const auto at = static_cast<std::size_t>(index);
    // A listed tag counts only while it still resolves to a part; otherwise the element is sought
    // again by its path.
    if (at < parts.size() && partOfTag(parts[at])) return parts[at];
    // The list counts from 0 and the files from 1, so index 0 belongs to the file ending in
    // "_1.prt".
    const tag_t part = ElementPartAt(ElementPartPath(containerPart, systemName, kind, index + 1), containerPart, create);
    if (!part) return NULL_TAG;
    // Skipped places are filled with NULL_TAG: storing index 3 in an empty list makes four
    // entries, three of them null. When no part is found the list is left untouched.
    if (parts.size() <= at) parts.resize(at + 1, NULL_TAG);
    parts[at] = part;
    return part;
}

}  // namespace Links
}  // namespace CPD
}  // namespace Vemo

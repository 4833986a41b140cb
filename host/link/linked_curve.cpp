// Linked curves: a curve of one part kept where a curve of another part lies.
#include "vemo/link_curve.h"

#include <cstddef>
#include <new>
#include <string>
#include <unordered_map>

#include "../modeling/link_record.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/kernel_develop.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/text.h"
#include "vemo/update.h"

namespace Vemo {
namespace {

// The source is held as a part name and a number, not as a tag, so findSource can look the curve
// up again among the part's curves. The static attribute ids are the handles for OM_ask_string and
// the OM_set calls that read and write these fields.
class CurveLinkParms : public FEATURE_PARMS {
public:
    OM::String m_sourcePart;   // the source curve's part, by name
    // Numbers given out by numberCurve start at 1, so 0 stands for a link with no source and
    // findSource turns it away.
    int m_sourceNumber = 0;    // the number the source curve carries
    tag_t m_xform = NULL_TAG;  // link transform of the part, or none
    tag_t m_curve = NULL_TAG;  // the curve the link keeps
    static OM::AttributeId m_sourcePartAttId, m_sourceNumberAttId, m_xformAttId, m_curveAttId;
    // Builds the object in memory the caller supplies and allocates nothing; null memory gives
    // null back.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) CurveLinkParms(classId, context) : nullptr;
    }

protected:
    CurveLinkParms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
};
OM::AttributeId CurveLinkParms::m_sourcePartAttId, CurveLinkParms::m_sourceNumberAttId, CurveLinkParms::m_xformAttId,
    CurveLinkParms::m_curveAttId;
int CurveLinkParmsClassId = 0;

// The class id is compared before the cast, so a null record, or one whose parameters are of
// another class, gives null. The other functions use that null as their test for "not a linked
// curve".
CurveLinkParms* parmsOf(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && p->GetClassId() == CurveLinkParmsClassId ? static_cast<CurveLinkParms*>(p) : nullptr;
}

// A missing string becomes an empty one, because a std::string must not be built from a null
// pointer.
std::string sourcePartOf(const CurveLinkParms* p) {
    const char* name = OM_ask_string(p, CurveLinkParms::m_sourcePartAttId);
    return name ? name : "";
}

// Numbering and searching both walk this one list. A curve type left out would be neither counted
// by numberCurve nor found by findSource.
const int kCurveTypes[] = {OBJ_TYPE_LINE, OBJ_TYPE_CIRCLE, OBJ_TYPE_CONIC, OBJ_TYPE_SPLINE};

// The number a curve carries as a link source; 0 for none.
int numberOf(tag_t curve) {
    Attr::UserAttribute a;
    return Attr::GetUserAttribute(curve, FERREL_CURVE_SOURCE_TITLE, Attr::TYPE_INTEGER, &a) ? a.value.GetInteger()
                                                                                            : 0;
}

// The curve's number, given to it when it has none: one above every number
// its part's curves carry.
int numberCurve(tag_t curve) {
    // A curve already numbered keeps its number, so several links can share one source and earlier
    // links still match it.
    if (int n = numberOf(curve)) return n;
    int highest = 0;
    // With 1, 2 and 5 in use the new number is 6, as gaps are not filled; in a part without
    // numbered curves it is 1.
    for (int type : kCurveTypes)
        for (tag_t c : OBJ_ask_objects_of_type(PART_ask_part_of_object(curve), type))
            if (int n = numberOf(c); n > highest) highest = n;
    Attr::SetUserAttribute(curve, FERREL_CURVE_SOURCE_CATEGORY, FERREL_CURVE_SOURCE_TITLE, Attr::Value(highest + 1));
    return highest + 1;
}

// What each link found last in this session; checked before use.
std::unordered_map<tag_t, tag_t>& foundSources() {
    // A local static is built on the first call, so the map does not depend on the order in which
    // globals are initialized.
    static std::unordered_map<tag_t, tag_t> map;
    return map;
}

// Tries the remembered tag first and scans the part's curves only when that tag no longer fits. An
// unknown part name or a number no curve carries gives NULL_TAG.
tag_t findSource(const FEATURE_RECORD* record) {
    const CurveLinkParms* p = parmsOf(record);
    if (!p || p->m_sourceNumber <= 0) return NULL_TAG;
    PART_part* part = PART_ask_part_of_name(sourcePartOf(p).c_str());
    if (!part) return NULL_TAG;
    const tag_t key = OM_ask_object_tag(record);
    auto at = foundSources().find(key);
    // The remembered tag counts only while it is still a curve, lies in the named part and carries
    // the link's number. Otherwise the scan below decides.
    if (at != foundSources().end() && CURVE_is_curve(at->second) && PART_ask_part_of_object(at->second) == part &&
        numberOf(at->second) == p->m_sourceNumber)
        return at->second;
    // The first curve with the number wins and is remembered under the record's tag, so the next
    // call can skip the scan.
    for (int type : kCurveTypes)
        for (tag_t c : OBJ_ask_objects_of_type(part, type))
            if (numberOf(c) == p->m_sourceNumber) return foundSources()[key] = c;
    // Drops the outdated entry, so the map holds nothing for a link whose source was not found.
    foundSources().erase(key);
    return NULL_TAG;
}

// The source's geometry, placed by the link's transform, onto the link's
// curve (made in the link's part the first time).
int copySource(FEATURE_RECORD* record) {
    CurveLinkParms* p = parmsOf(record);
    if (!p) return FERREL_ERR_NOT_A_LINK;
    const tag_t source = findSource(record);
    // A source that is not found and one without a kernel curve end the same way, before anything
    // in the link's part has changed.
    const tag_t kernel = source ? CURVE_ask_kernel_curve(source) : NULL_TAG;
    if (!kernel) return FERREL_ERR_SOURCE_LOST;
    double interval[2];
    CURVE_ask_interval(source, interval);
    tag_t placed = NULL_TAG;
    double m[16];
    if (p->m_xform && FERREL_ask_link_xform_matrix(p->m_xform, m)) {
        // The sixteen numbers are read row by row: m[4 * i + j] becomes rows[i][j], so m[7] lands
        // in rows[1][3].
        const double rows[4][4] = {{m[0], m[1], m[2], m[3]},
                                   {m[4], m[5], m[6], m[7]},
                                   {m[8], m[9], m[10], m[11]},
                                   {m[12], m[13], m[14], m[15]}};
        tag_t transf = NULL_TAG;
        QG_TRANSF_create(rows, &transf);
        const int code = QG_CURVE_make_transformed(kernel, transf, &placed);
        // The transform serves only this one call and is deleted before the result is checked, so
        // the error return releases it too.
        QG_ENTITY_delete(1, &transf);
        if (code || !placed) return code ? code : FERREL_ERR_NO_GEOMETRY;
    } else {
        // Copying gives the link a kernel curve of its own instead of handing on the source's.
        QG_ENTITY_copy(kernel, &placed);
    }
    // The copy is made in the link's part: the work part for the moment.
    PART_part* own = CM_ask_part(record->GetPart());
    PART_part* work = CONTEXT_ask_work_part();
    if (work != own) CONTEXT_set_work_part_quiet(own);
    tag_t curve = NULL_TAG;
    // The work part is switched back on an exception as well, which then travels on to the caller.
    try {
        curve = CURVE_create_from_kernel(placed, interval);
    } catch (...) {
        if (work != own) CONTEXT_set_work_part_quiet(work);
        throw;
    }
    if (work != own) CONTEXT_set_work_part_quiet(work);
    if (p->m_curve && CURVE_is_curve(p->m_curve)) {
        // The kept curve takes the new geometry and keeps its tag.
        CURVE_edit_geometry(p->m_curve, curve);
        // After the edit the new curve has served as carrier of the geometry; it is logged for
        // deletion so that only the kept curve remains.
        UPDATE_log_object_to_delete(curve);
    } else {
        // Reached on the first run, and again when the kept tag no longer names a curve; the new
        // tag then replaces it.
        OM::OM_set_tag(p, CurveLinkParms::m_curveAttId, curve);
    }
    return 0;
}

// The body is reported as 0 because the link yields a curve. A code from copySource is passed on
// unchanged.
int createLinkedCurve(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    return copySource(record);
}

// The kept curve and the transform go with the link.
int deleteLinkedCurve(FEATURE_RECORD* record) {
    CurveLinkParms* p = parmsOf(record);
    if (!p) return 0;
    foundSources().erase(OM_ask_object_tag(record));
    // Either tag may be null or already gone, so each is resolved before its object is logged for
    // deletion.
    for (tag_t t : {p->m_curve, p->m_xform})
        if (t && OM::TAG_ask_pointer_of_tag(t)) UPDATE_log_object_to_delete(t);
    return 0;
}

int askLinkedCurveName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Linked Curve");
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Its one global instance registers the class while globals are initialized. The class
// registration has to come first, since the FMI calls below take CurveLinkParmsClassId by value.
struct LinkedCurveRegistrar {
    LinkedCurveRegistrar() {
        using L = CurveLinkParms;
        int* id = &CurveLinkParmsClassId;
        static OM::ClassAttributeStruct attrs[] = {
            OM::HostAttribute(id, &L::m_sourcePartAttId, "m_sourcePart", offsetof(L, m_sourcePart),
                              OM::OM_TYPE_STRING, 1, OM::OM_ATTR_VARIABLE),
            OM::HostAttribute(id, &L::m_sourceNumberAttId, "m_sourceNumber", offsetof(L, m_sourceNumber),
                              OM::OM_TYPE_INTEGER, 1),
            OM::HostAttribute(id, &L::m_xformAttId, "m_xform", offsetof(L, m_xform), OM::OM_TYPE_TAG, 1),
            OM::HostAttribute(id, &L::m_curveAttId, "m_curve", offsetof(L, m_curve), OM::OM_TYPE_TAG, 1),
        };
        // The 4 is the length of attrs and has to change with it when an attribute is added or
        // removed.
        static OM::HostClassRegistration r("Vemo::FERREL_curve_link_parms", "Vemo::FEATURE_PARMS", id,
                                           OM::OM_CLASS_SUB_OBJECT, attrs, 4, &L::Create,
                                           [](void*) -> unsigned int { return sizeof(L); });
        FMI_set_create_body(CurveLinkParmsClassId, &createLinkedCurve);
        FMI_set_delete(CurveLinkParmsClassId, &deleteLinkedCurve);
        FMI_set_ask_name(CurveLinkParmsClassId, &askLinkedCurveName);
    }
} g_linkedCurveRegistrar;
#pragma GCC diagnostic pop

}  // namespace
}  // namespace Vemo

using namespace Vemo;

// Checks all arguments before touching either part, then passes FERREL_make_link_record one
// function that fills the new record and one that drops its entry from foundSources. On the early
// returns the caller's record is already null.
int FERREL_create_linked_curve(PART_part* target, tag_t curve, tag_t xform, FEATURE_RECORD** record) {
    if (record) *record = nullptr;
    if (!CURVE_is_curve(curve)) return FERREL_ERR_BAD_SOURCE;
    PART_part* sourcePart = PART_ask_part_of_object(curve);
    if (!target || target == sourcePart) return FERREL_ERR_NO_TARGET;
    // A transform is optional, but one that is given must be a link transform belonging to the
    // target part.
    if (xform && (!FERREL_is_link_xform(xform) || PART_ask_part_of_object(xform) != target))
        return FERREL_ERR_NO_TARGET;
    if (!CURVE_ask_kernel_curve(curve)) return FERREL_ERR_NO_GEOMETRY;
    // The source's number is written under the record's undo mark too:
    // nothing of a link that cannot be built stays in either part.
    return FERREL_make_link_record(
        target, CurveLinkParmsClassId,
        [&](FEATURE_RECORD* r) {
            const int number = numberCurve(curve);
            auto* p = static_cast<CurveLinkParms*>(r->GetParms());
            OM_set_string(p, CurveLinkParms::m_sourcePartAttId, PART_ask_name(sourcePart).utf8_str());
            OM::OM_set_int(p, CurveLinkParms::m_sourceNumberAttId, number);
            OM::OM_set_tag(p, CurveLinkParms::m_xformAttId, xform);
            // Remembering the curve here lets the first findSource for this record confirm it
            // without a scan.
            foundSources()[OM_ask_object_tag(r)] = curve;
        },
        [](FEATURE_RECORD* r) { foundSources().erase(OM_ask_object_tag(r)); }, record);
}

bool FERREL_is_linked_curve(const FEATURE_RECORD* record) { return parmsOf(record) != nullptr; }

// Gives NULL_TAG also when the stored tag no longer names a curve, so callers need not test that
// themselves.
tag_t FERREL_ask_linked_curve(const FEATURE_RECORD* record) {
    const CurveLinkParms* p = parmsOf(record);
    return p && p->m_curve && CURVE_is_curve(p->m_curve) ? p->m_curve : NULL_TAG;
}

tag_t FERREL_ask_linked_curve_source(const FEATURE_RECORD* record) { return findSource(record); }

std::vector<FEATURE_RECORD*> FERREL_ask_links_of_curve(tag_t curve) {
    std::vector<FEATURE_RECORD*> out;
    // A curve without a number has never been made a source, so the loaded parts need not be
    // searched.
    const int number = CURVE_is_curve(curve) ? numberOf(curve) : 0;
    if (!number) return out;
    const std::string sourcePart = PART_ask_name(PART_ask_part_of_object(curve)).utf8_str();
    for (PART_part* part : PART_ask_loaded_parts())
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
            const CurveLinkParms* p = parmsOf(r);
            // Numbers are counted per part, so two parts can each have a curve 3; the part name
            // has to match as well.
            if (p && p->m_sourceNumber == number && sourcePartOf(p) == sourcePart) out.push_back(r);
        }
    return out;
}

// When copySource returns an error code the kept curve still has its former geometry, because it
// is edited only as the last step.
int FERREL_refresh_linked_curve(FEATURE_RECORD* record) {
    if (!parmsOf(record)) return FERREL_ERR_NOT_A_LINK;
    return copySource(record);
}

// Datum features, datum axes, matrices, lines and coordinate systems moved in
// place, curve-to-feature links and coordinate contexts.
#include "vemo/datum.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

#include "datum_internal.h"
#include "modeling_internal.h"
#include "vemo/csys.h"
#include "vemo/error.h"
#include "vemo/om_class_index.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace Vemo {

// These ids start at 0. registerClasses hands their addresses to the class registrations and then
// reads them by value to attach the feature callbacks. The OM::IsSubClass and GetClassId tests
// below compare against them, so they mean nothing before registration has run.
int DATUM_PLANE_parmsClassId = 0;
int DATUM_AXIS_parmsClassId = 0;
int DAXISClassId = 0;
int MATRIX_objectClassId = 0;
int CURVE_FEATURE_LINKClassId = 0;

// Create builds the object by placement new in memory the caller provides, allocates nothing
// itself, and answers null for null memory. The caller learns how much memory is needed from the
// sizeof callback given at registration.
#define VEMO_DATUM_CLASS(C)                                                    \
    C::~C() = default;                                                         \
    OM::Object* C::Create(void* memory, int classId, void* context) {          \
        return memory ? new (memory) C(classId, context) : nullptr;            \
    }
VEMO_DATUM_CLASS(DATUM_PLANE_parms)
VEMO_DATUM_CLASS(DATUM_AXIS_parms)
VEMO_DATUM_CLASS(DAXIS)
VEMO_DATUM_CLASS(MATRIX_object)
VEMO_DATUM_CLASS(CURVE_FEATURE_LINK)
#undef VEMO_DATUM_CLASS

struct DatumAccess {
    // Attribute ids serve the writes, which go through OM_set_tag and OM_set_reals. Reads take the
    // members directly through the small accessors below.
    static OM::AttributeId planeAttId, axisAttId, startAttId, endAttId, matrixAttId, linkCurveAttId,
        linkFeatureAttId;
    static tag_t plane(const DATUM_PLANE_parms* p) { return p->m_plane; }
    static tag_t axis(const DATUM_AXIS_parms* p) { return p->m_axis; }
    // The pointer leads into the object itself, so it is good only while the object lives; callers
    // copy the values out.
    static const double* start(const DAXIS* a) { return a->m_start; }
    static const double* end(const DAXIS* a) { return a->m_end; }
    static const double* matrix(const MATRIX_object* m) { return m->m_matrix; }
    static tag_t curve(const CURVE_FEATURE_LINK* l) { return l->m_curve; }
    static tag_t feature(const CURVE_FEATURE_LINK* l) { return l->m_feature; }
    static void registerClasses();
};

OM::AttributeId DatumAccess::planeAttId, DatumAccess::axisAttId, DatumAccess::startAttId, DatumAccess::endAttId,
    DatumAccess::matrixAttId, DatumAccess::linkCurveAttId, DatumAccess::linkFeatureAttId;

namespace {

// The entity goes with its datum feature.
int deleteEntity(FEATURE_RECORD* record) {
    // A null record, a record without parameters, or parameters of neither datum class all leave
    // the entity null, and then nothing is deleted.
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    tag_t entity = NULL_TAG;
    if (p && OM::IsSubClass(p->GetClassId(), DATUM_PLANE_parmsClassId))
        entity = DatumAccess::plane(static_cast<DATUM_PLANE_parms*>(p));
    else if (p && OM::IsSubClass(p->GetClassId(), DATUM_AXIS_parmsClassId))
        entity = DatumAccess::axis(static_cast<DATUM_AXIS_parms*>(p));
    // The tag is resolved afresh, so an entity that no longer has an object is passed over and the
    // feature's deletion still reports 0.
    if (OM::Object* o = entity ? TAG_ask_pointer_of_tag(entity) : nullptr) OM_delete_object(o);
    return 0;
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DatumAccess::registerClasses() {
    using OM::HostAttribute;
    using OM::HostClassRegistration;
    // The element count sits in the upper 16 bits and the element type in the lower ones: 3 << 16
    // gives three reals for a point, 9 << 16 nine reals for a matrix. The counts must match the
    // array sizes of the members they describe.
    const unsigned int point = (3u << 16) | OM::OM_TYPE_REAL;
    const unsigned int matrix = (9u << 16) | OM::OM_TYPE_REAL;
    // The attribute tables and registrations are function statics, so they are built once and stay
    // alive after this call returns. Offsets come from offsetof and follow any reordering of the
    // members.
    static OM::ClassAttributeStruct dplane[] = {HostAttribute(&DATUM_PLANE_parmsClassId, &planeAttId, "m_plane",
                                                              offsetof(DATUM_PLANE_parms, m_plane), 9, 1)};
    static OM::ClassAttributeStruct daxis[] = {
        HostAttribute(&DATUM_AXIS_parmsClassId, &axisAttId, "m_axis", offsetof(DATUM_AXIS_parms, m_axis), 9, 1)};
    static OM::ClassAttributeStruct axis[] = {
        HostAttribute(&DAXISClassId, &startAttId, "m_start", offsetof(DAXIS, m_start), point, 1),
        HostAttribute(&DAXISClassId, &endAttId, "m_end", offsetof(DAXIS, m_end), point, 2),
    };
    static OM::ClassAttributeStruct mtx[] = {
        HostAttribute(&MATRIX_objectClassId, &matrixAttId, "m_matrix", offsetof(MATRIX_object, m_matrix), matrix, 1)};
    static OM::ClassAttributeStruct link[] = {
        HostAttribute(&CURVE_FEATURE_LINKClassId, &linkCurveAttId, "m_curve", offsetof(CURVE_FEATURE_LINK, m_curve),
                      9, 1, 0x4000),
        HostAttribute(&CURVE_FEATURE_LINKClassId, &linkFeatureAttId, "m_feature",
                      offsetof(CURVE_FEATURE_LINK, m_feature), 9, 2, 0x4000),
    };
    // Both parameter classes are registered as sub-objects under FEATURE_PARMS, while axis, matrix
    // and link are tagged objects in their own right and pass 0 here.
    const unsigned int sub = OM::OM_CLASS_SUB_OBJECT;
    // The number after each attribute table is its length, 1 here and 2 for the axis and the link.
    // Adding an entry to a table means raising that number too.
    static HostClassRegistration r1("Vemo::DATUM_PLANE_parms", "Vemo::FEATURE_PARMS", &DATUM_PLANE_parmsClassId, sub,
                                    dplane, 1, &DATUM_PLANE_parms::Create,
                                    [](void*) -> unsigned int { return sizeof(DATUM_PLANE_parms); });
    static HostClassRegistration r2("Vemo::DATUM_AXIS_parms", "Vemo::FEATURE_PARMS", &DATUM_AXIS_parmsClassId, sub,
                                    daxis, 1, &DATUM_AXIS_parms::Create,
                                    [](void*) -> unsigned int { return sizeof(DATUM_AXIS_parms); });
    static HostClassRegistration r3("Vemo::DAXIS", "Vemo::OM::TaggedObject", &DAXISClassId, 0, axis, 2,
                                    &DAXIS::Create, [](void*) -> unsigned int { return sizeof(DAXIS); });
    static HostClassRegistration r4("Vemo::MATRIX_object", "Vemo::OM::TaggedObject", &MATRIX_objectClassId, 0, mtx,
                                    1, &MATRIX_object::Create,
                                    [](void*) -> unsigned int { return sizeof(MATRIX_object); });
    static HostClassRegistration r5("Vemo::CURVE_FEATURE_LINK", "Vemo::OM::TaggedObject",
                                    &CURVE_FEATURE_LINKClassId, 0, link, 2, &CURVE_FEATURE_LINK::Create,
                                    [](void*) -> unsigned int { return sizeof(CURVE_FEATURE_LINK); });
    // The ids are copied into this list by value, so the loop has to stay below the registrations
    // that fill them.
    for (int id : {DATUM_PLANE_parmsClassId, DATUM_AXIS_parmsClassId}) {
        // A datum feature builds nothing: its entity is placed by the feature
        // that owns it.
        FMI_set_create_body(id, &Modeling::CreateNoBody);
        FMI_set_delete(id, &deleteEntity);
    }
}
#pragma GCC diagnostic pop

namespace {

// The constructor runs during static initialisation. The object has to stand below the attribute
// id definitions, because within one source file statics are initialised in order of definition.
struct DatumFeaturesRegistrar {
    DatumFeaturesRegistrar() { DatumAccess::registerClasses(); }
} g_datumFeaturesRegistrar;

// The bound applies to dot products of rows, not to lengths or angles. A row of length 1 + 4e-10
// gives a product off by about 8e-10 and passes; one of length 1 + 1e-8 is off by about 2e-8 and
// is refused.
const double kOrthoTolerance = 1e-9;

// Multiplies every row with every row: a row with itself must give 1, two different rows 0.
// Callers run this before they create or write anything, so a refused matrix leaves no half-made
// object.
void checkMatrix(const char* fn, const double m[9]) {
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            double d = Modeling::Dot(m + 3 * i, m + 3 * k);
            // The finite test is needed because a NaN makes the comparison false and would
            // otherwise pass as orthonormal.
            if (!std::isfinite(d) || std::fabs(d - (i == k ? 1.0 : 0.0)) > kOrthoTolerance)
                Modeling::Raise(DATUM_ERR_BAD_MATRIX, "%s: the matrix rows are not orthonormal", fn);
        }
}

// Callers use the result without a null test, so they depend on Raise not returning for a tag that
// is no plane.
DPLANE* planeOf(const char* fn, tag_t plane) {
    auto* p = static_cast<DPLANE*>(Modeling::ObjectOfClass(plane, DPLANEClassId));
    if (!p) Modeling::Raise(DATUM_ERR_NOT_A_DATUM, "%s: %u is no datum plane", fn, plane);
    return p;
}

DAXIS* axisOf(const char* fn, tag_t axis) {
    auto* a = static_cast<DAXIS*>(Modeling::ObjectOfClass(axis, DAXISClassId));
    if (!a) Modeling::Raise(DATUM_ERR_NOT_A_DATUM, "%s: %u is no datum axis", fn, axis);
    return a;
}

// The normal is stored apart from the matrix but is its third row, elements 6 to 8; the identity
// matrix gives (0, 0, 1). Writing all three attributes together here keeps normal and matrix in
// agreement.
void setPlane(DPLANE* p, const double origin[3], const double matrix[9]) {
    OM::OM_set_reals(p, ModelingAccess::dplaneOriginAttId, 3, origin);
    OM::OM_set_reals(p, ModelingAccess::dplaneNormalAttId, 3, matrix + 6);
    OM::OM_set_reals(p, ModelingAccess::dplaneMatrixAttId, 9, matrix);
}

void checkEnds(const char* fn, const double start[3], const double end[3]) {
    double d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    // Written as "not greater than 0" so that a NaN length is refused as well. No tolerance
    // applies: ends 1e-6 apart are accepted, while ends so close that the squares underflow to 0
    // count as coinciding.
    if (!(std::sqrt(Modeling::Dot(d, d)) > 0)) Modeling::Raise(MODL_ERR_BAD_VECTOR, "%s: the two ends coincide", fn);
}

// P has to be the class that classId stands for, since the cast relies on that test alone. A null
// tag, an object that is no feature record, a record without parameters and parameters of another
// class all give null.
template <typename P>
P* datumParmsOf(tag_t feature, int classId) {
    OM::Object* o = feature ? TAG_ask_pointer_of_tag(feature) : nullptr;
    if (!o || !OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId)) return nullptr;
    FEATURE_PARMS* p = static_cast<FEATURE_RECORD*>(o)->GetParms();
    return p && OM::IsSubClass(p->GetClassId(), classId) ? static_cast<P*>(p) : nullptr;
}

// Turns the false of CURVE_ask_line_ends into an error, for callers that cannot go on without both
// ends.
void lineEnds(const char* fn, tag_t line, double start[3], double end[3]) {
    if (!CURVE_ask_line_ends(line, start, end))
        Modeling::Raise(MODL_ERR_NOT_A_CURVE, "%s: %u is no line", fn, line);
}

// The line keeps its tag: a scratch line is made with the new ends, handed to the geometry edit
// and then deleted. The ends are checked first, so coinciding ends raise before the scratch line
// exists.
void replaceLine(const char* fn, tag_t line, const double start[3], const double end[3]) {
    checkEnds(fn, start, end);
    tag_t fresh = CURVE_create_line(start, end);
    CURVE_edit_geometry(line, fresh);
    if (OM::Object* o = TAG_ask_pointer_of_tag(fresh)) OM_delete_object(o);
}

}  // namespace
}  // namespace Vemo

using namespace Vemo;

namespace {

// The datum features of a partition by the plane or axis each wraps, so that
// asking for an entity's datum feature costs that entity's features, not a
// walk of the partition: every record asks it for its parents at every
// update. The index reads the parameters of datum features through the object
// manager's index by class; new parameters take tags above every other, so it
// reads only what lies above the last tag it read, and starts again when
// parameters come back by undo or the classes change. Parameters that wrapped
// nothing when read are kept aside and asked each time; parameters given
// another entity are filed under it too (an undo may give the old one back, so
// an entry stays while its parameters live). Every answer is checked against
// the objects as they are. Datum parameters are made with their record
// (CM_create_frec), in its partition.
struct DatumIndex {
    // classes, rebinds and read run in parallel: entry k of each belongs to the same class.
    std::vector<int> classes;
    std::vector<std::uint64_t> rebinds;  // by class
    // The highest tag read so far for the class, NULL_TAG before the first read. Whatever lies
    // above it is still unknown to the index.
    std::vector<tag_t> read;             // by class
    std::unordered_map<tag_t, std::vector<tag_t>> byEntity;  // parameters
    std::vector<tag_t> aside;                                 // parameters
    // An upper bound, because filing adds to it while the erasures in this code do not subtract.
    // Parameters moved from aside to an entity are counted twice.
    std::size_t held = 0;      // the entries held, at most
    std::size_t sweepAt = 64;  // the count of entries held that starts a sweep
};

// The map is keyed by partition. It is allocated once and not destroyed at exit, so code running
// during static destruction can still use it. References to its elements survive the insertion of
// other partitions.
std::unordered_map<std::uint32_t, DatumIndex>& datumIndexes() {
    static auto* indexes = new std::unordered_map<std::uint32_t, DatumIndex>;
    return *indexes;
}

// Plane classes come first, then axis classes. datumIndexOf compares this list with the stored one
// element by element, so a change of order alone would also make it rebuild.
std::vector<int> datumParmsClasses() {
    std::vector<int> out = OM::OM_ask_subclass_ids(DATUM_PLANE_parmsClassId);
    const std::vector<int>& axes = OM::OM_ask_subclass_ids(DATUM_AXIS_parmsClassId);
    out.insert(out.end(), axes.begin(), axes.end());
    return out;
}

// The live datum parameters of the tag and the plane or axis they wrap.
FEATURE_PARMS* liveDatumParms(tag_t t, tag_t* wrapped) {
    *wrapped = NULL_TAG;
    // A null entity has two meanings that the return value tells apart: null parameters mean the
    // tag is dead or of another class, non-null ones mean live parameters that wrap nothing.
    OM::Object* o = t ? TAG_ask_pointer_of_tag(t) : nullptr;
    if (!o) return nullptr;
    if (OM::IsSubClass(o->GetClassId(), DATUM_PLANE_parmsClassId))
        *wrapped = DatumAccess::plane(static_cast<DATUM_PLANE_parms*>(o));
    else if (OM::IsSubClass(o->GetClassId(), DATUM_AXIS_parmsClassId))
        *wrapped = DatumAccess::axis(static_cast<DATUM_AXIS_parms*>(o));
    else
        return nullptr;
    // Safe to reach only after one of the two class tests has passed, as both classes derive from
    // FEATURE_PARMS.
    return static_cast<FEATURE_PARMS*>(o);
}

// The same parameters can arrive both from reading the partition and from noteDatumEntity, so a
// repeat is dropped and not counted.
void fileDatum(DatumIndex& index, tag_t entity, tag_t parms) {
    std::vector<tag_t>& list = index.byEntity[entity];
    if (std::find(list.begin(), list.end(), parms) != list.end()) return;
    list.push_back(parms);
    ++index.held;
}

// Brings the partition's index up to date and returns it. It first decides whether the old
// contents still hold, then reads new parameters, then looks again at those set aside, and last
// lets the sweep drop dead entries.
DatumIndex& datumIndexOf(std::uint32_t partition) {
    // A partition not asked about before gets an empty index here. Its empty class list differs
    // from the real one, which sends it through the rebuild below and gives it its read marks.
    DatumIndex& index = datumIndexes()[partition];
    std::vector<int> classes = datumParmsClasses();
    bool fresh = classes != index.classes;
    std::vector<std::uint64_t> rebinds;
    for (int c : classes) rebinds.push_back(OM::OM_ask_partition_class_rebinds(partition, c));
    if (fresh || rebinds != index.rebinds) {
        // Replacing the whole index also resets the counters, and the marks go back to NULL_TAG,
        // so the loop below reads every object of each class again.
        index = DatumIndex();
        index.classes = std::move(classes);
        index.rebinds = std::move(rebinds);
        index.read.assign(index.classes.size(), NULL_TAG);
    }
    // With a mark of 120 and parameters 100, 130 and 145, only 130 and 145 are read and the mark
    // ends at 145. The last object read sets the mark, so the loop depends on rising tag order.
    for (std::size_t k = 0; k < index.classes.size(); ++k)
        for (OM::Object* o : OM::OM_ask_partition_objects_of_class_after(partition, index.classes[k], index.read[k])) {
            const tag_t t = OM_ask_object_tag(o);
            tag_t wrapped = NULL_TAG;
            liveDatumParms(t, &wrapped);
            if (wrapped) {
                fileDatum(index, wrapped, t);
            } else {
                // The mark moves past these parameters too, so without this list they would not be
                // looked at again once they are given an entity.
                index.aside.push_back(t);
                ++index.held;
            }
            index.read[k] = t;
        }
    // Parameters that have since been given an entity are filed under it.
    for (auto it = index.aside.begin(); it != index.aside.end();) {
        tag_t wrapped = NULL_TAG;
        // Dead parameters leave the list, those that now wrap something move to that entity's
        // list, and the rest wait for the next call. The iterator advances only when nothing is
        // erased.
        if (!liveDatumParms(*it, &wrapped)) {
            it = index.aside.erase(it);
        } else if (wrapped) {
            fileDatum(index, wrapped, *it);
            it = index.aside.erase(it);
        } else {
            ++it;
        }
    }
    // Parameters gone are dropped once the entries held have doubled.
    tag_t wrapped = NULL_TAG;
    // The test looks at life only, not at the entity, so entries filed under a former entity
    // survive the sweep. The wrapped variable is a mere scratch output.
    Modeling::SweepTagIndex(index, [&](tag_t t) { return !liveDatumParms(t, &wrapped); });
    return index;
}

// The parameters were given the entity: an index that has read them files
// them under it.
void noteDatumEntity(const FEATURE_PARMS* parms, tag_t entity) {
    // Has to be called after the entity attribute is set on existing parameters; otherwise the
    // index knows them only under what they wrapped when read.
    if (!parms || !entity) return;
    auto found = datumIndexes().find(OM::OM_ask_object_partition(parms));
    // With no index yet there is nothing to correct: the first question about the partition reads
    // all its parameters with their current entities.
    if (found == datumIndexes().end()) return;
    DatumIndex& index = found->second;
    const tag_t t = OM_ask_object_tag(parms);
    // Only parameters at or below the mark of their class need filing now. With a mark of 145, tag
    // 130 was read already and is filed here, while tag 150 is left to the next read.
    for (std::size_t k = 0; k < index.classes.size(); ++k)
        if (index.classes[k] == parms->GetClassId() && t <= index.read[k]) fileDatum(index, entity, t);
}

}  // namespace

// DPLANE_create receives only the origin and the normal, the matrix's third row. setPlane then
// stores the full matrix, so the two in-plane directions are the caller's own.
tag_t DPLANE_create_fixed(const double origin[3], const double matrix[9]) {
    checkMatrix(__func__, matrix);
    tag_t plane = DPLANE_create(origin, matrix + 6);
    setPlane(planeOf(__func__, plane), origin, matrix);
    return plane;
}

// Matrix and tag are both checked before the first write, so an error leaves the plane as it was.
void DPLANE_edit(tag_t plane, const double origin[3], const double matrix[9]) {
    checkMatrix(__func__, matrix);
    setPlane(planeOf(__func__, plane), origin, matrix);
    // A plane of no feature tells nobody it moved unless the update hears
    // of it: what is bounded, cut or divided by it must follow.
    UPDATE_log_object_changed(plane);
}

// Answers false for a tag that is no plane and then leaves the caller's array untouched, where the
// editing calls raise an error.
bool DPLANE_ask_matrix(tag_t plane, double matrix[9]) {
    auto* p = static_cast<DPLANE*>(Modeling::ObjectOfClass(plane, DPLANEClassId));
    if (!p) return false;
    for (int i = 0; i < 9; ++i) matrix[i] = ModelingAccess::matrix(p)[i];
    return true;
}

// A wrong tag raises, while a failure to make the record comes back as the code of CM_create_frec
// with *record null.
int CM_create_datum_plane_feature(tag_t plane, FEATURE_RECORD** record) {
    planeOf(__func__, plane);
    *record = nullptr;
    FEATURE_RECORD* r = nullptr;
    // The record is made in the part that owns the plane, whichever part is the work part.
    // DATUM_ask_feature_of_entity depends on this, since it accepts only records in the entity's
    // own partition.
    int code = CM_create_frec(PART_ask_cm_part_of_part_p(PART_ask_part_of_object(plane)), DATUM_PLANE_parmsClassId, &r);
    if (code) return code;
    OM_set_tag(r->GetParms(), DatumAccess::planeAttId, plane);
    // Fresh parameters normally lie above the index's mark, and then this does nothing and the
    // next read finds the plane already set. It matters if the index was read in between.
    noteDatumEntity(r->GetParms(), plane);
    *record = r;
    return 0;
}

// Works as the plane version does, with the record made in the axis's part.
int CM_create_datum_axis_feature(tag_t axis, FEATURE_RECORD** record) {
    axisOf(__func__, axis);
    *record = nullptr;
    FEATURE_RECORD* r = nullptr;
    int code = CM_create_frec(PART_ask_cm_part_of_part_p(PART_ask_part_of_object(axis)), DATUM_AXIS_parmsClassId, &r);
    if (code) return code;
    OM_set_tag(r->GetParms(), DatumAccess::axisAttId, axis);
    noteDatumEntity(r->GetParms(), axis);
    *record = r;
    return 0;
}

namespace Vemo {
namespace Modeling {
// Here the parameters may long have been indexed under another plane, so the note is what lets a
// question about the new plane find them. The entry under the old plane remains and is passed over
// when asked.
void SetDatumPlaneOfParms(FEATURE_PARMS* parms, tag_t plane) {
    if (!parms || !OM::IsSubClass(parms->GetClassId(), DATUM_PLANE_parmsClassId))
        Raise(DATUM_ERR_NOT_A_DATUM, "%s: the parameters are no datum plane's", __func__);
    OM_set_tag(parms, DatumAccess::planeAttId, plane);
    noteDatumEntity(parms, plane);
}
}  // namespace Modeling
}  // namespace Vemo

// Gives NULL_TAG for any feature whose parameters are not a datum plane's, an axis feature
// included.
tag_t DATUM_ask_plane_of_feature(tag_t feature) {
    auto* p = datumParmsOf<DATUM_PLANE_parms>(feature, DATUM_PLANE_parmsClassId);
    return p ? DatumAccess::plane(p) : NULL_TAG;
}

tag_t DATUM_ask_axis_of_feature(tag_t feature) {
    auto* p = datumParmsOf<DATUM_AXIS_parms>(feature, DATUM_AXIS_parmsClassId);
    return p ? DatumAccess::axis(p) : NULL_TAG;
}

// The index only proposes candidates; each one is checked against the live objects before its
// record may be the answer. An entity that belongs to no part has no datum feature.
tag_t DATUM_ask_feature_of_entity(tag_t entity) {
    PART_part* part = entity ? PART_ask_part_of_object(entity) : nullptr;
    if (!part) return NULL_TAG;
    const std::uint32_t partition = PART_ask_partition(part);
    DatumIndex& index = datumIndexOf(partition);
    auto found = index.byEntity.find(entity);
    if (found == index.byEntity.end()) return NULL_TAG;
    // The oldest record in the partition whose parameters wrap the entity.
    tag_t oldest = NULL_TAG;
    std::vector<tag_t>& list = found->second;
    for (auto it = list.begin(); it != list.end();) {
        tag_t wrapped = NULL_TAG;
        FEATURE_PARMS* parms = liveDatumParms(*it, &wrapped);
        // Entries of dead parameters are removed on the way, so a list asked about often stays
        // short without waiting for a sweep.
        if (!parms) {
            it = list.erase(it);
            continue;
        }
        ++it;
        // Parameters that now wrap another entity are skipped but stay listed, because an undo can
        // give them this entity back.
        FEATURE_RECORD* record = wrapped == entity ? parms->AskOwningRecord() : nullptr;
        // The link must hold both ways: the owning record has to name these same parameters, and
        // it must lie in the entity's partition.
        if (!record || record->GetParms() != parms || OM::OM_ask_object_partition(record) != partition) continue;
        const tag_t t = OM_ask_object_tag(record);
        // Tags rise with creation, so the lowest is the oldest: of records 210 and 175 the answer
        // is 175. The null test lets the first candidate in, as no tag is below NULL_TAG.
        if (!oldest || t < oldest) oldest = t;
    }
    // The erase ends the life of both the list reference and the iterator, so it has to come after
    // their last use.
    if (list.empty()) index.byEntity.erase(found);
    return oldest;
}

tag_t DAXIS_create(const double start[3], const double end[3]) {
    checkEnds(__func__, start, end);
    OM::Object* a = OM_create_object(DAXISClassId);
    OM::OM_set_reals(a, DatumAccess::startAttId, 3, start);
    OM::OM_set_reals(a, DatumAccess::endAttId, 3, end);
    return OM_ask_object_tag(a);
}

// The ends are checked before either is written, so an axis cannot be left with one new end and
// one old one.
void DAXIS_set_ends(tag_t axis, const double start[3], const double end[3]) {
    DAXIS* a = axisOf(__func__, axis);
    checkEnds(__func__, start, end);
    OM::OM_set_reals(a, DatumAccess::startAttId, 3, start);
    OM::OM_set_reals(a, DatumAccess::endAttId, 3, end);
}

bool DAXIS_ask(tag_t axis, double start[3], double end[3]) {
    auto* a = static_cast<DAXIS*>(Modeling::ObjectOfClass(axis, DAXISClassId));
    if (!a) return false;
    for (int i = 0; i < 3; ++i) {
        start[i] = DatumAccess::start(a)[i];
        end[i] = DatumAccess::end(a)[i];
    }
    return true;
}

// False means the curve has no kernel curve or that curve is not a line; in both cases start and
// end have not been written.
bool CURVE_ask_line_ends(tag_t line, double start[3], double end[3]) {
    tag_t kernel = CURVE_ask_kernel_curve(line);
    if (!kernel) return false;
    int cls = Modeling::KernelClassOf(kernel);
    if (cls != QG_CLASS_line) return false;
    double interval[2];
    CURVE_ask_interval(line, interval);
    double s = PART_ask_kernel_scale(CONTEXT_ask_work_part());
    QG_CURVE_eval(kernel, interval[0], 0, start);
    QG_CURVE_eval(kernel, interval[1], 0, end);
    // Kernel coordinates are divided by the kernel scale to give the part's own: with a scale of
    // 0.001, a kernel value of 0.05 becomes 50.
    for (int i = 0; i < 3; ++i) {
        start[i] /= s;
        end[i] /= s;
    }
    return true;
}

// Reads both present ends so that the other end can be passed back unchanged. A new start equal to
// the present end raises an error and the line stays as it was.
void CURVE_set_line_start(tag_t line, const double start[3]) {
    double s[3], e[3];
    lineEnds(__func__, line, s, e);
    replaceLine(__func__, line, start, e);
}

void CURVE_set_line_end(tag_t line, const double end[3]) {
    double s[3], e[3];
    lineEnds(__func__, line, s, e);
    replaceLine(__func__, line, s, end);
}

void POINT_set_position(tag_t point, const double position[3]) {
    OM::Object* p = Modeling::ObjectOfClass(point, POINTClassId);
    if (!p) Modeling::Raise(DATUM_ERR_NOT_A_DATUM, "%s: %u is no point", __func__, point);
    OM::OM_set_reals(p, ModelingAccess::pointAttId, 3, position);
    // As a plane edited in place: what is laid from the point must follow.
    UPDATE_log_object_changed(point);
}

tag_t ES_create_matrix_in_part(PART_part* part, const double matrix[9]) {
    checkMatrix(__func__, matrix);
    // The scope must be open before the object is created, as it selects the partition the matrix
    // goes into. A null part means the current partition.
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    OM::Object* m = OM_create_object(MATRIX_objectClassId);
    OM::OM_set_reals(m, DatumAccess::matrixAttId, 9, matrix);
    return OM_ask_object_tag(m);
}

bool MATRIX_ask(tag_t matrix, double values[9]) {
    auto* m = static_cast<MATRIX_object*>(Modeling::ObjectOfClass(matrix, MATRIX_objectClassId));
    if (!m) return false;
    for (int i = 0; i < 9; ++i) values[i] = DatumAccess::matrix(m)[i];
    return true;
}

tag_t CSYS_create_from_matrix(tag_t matrix, const double origin[3]) {
    double m[9];
    if (!MATRIX_ask(matrix, m)) Modeling::Raise(DATUM_ERR_NOT_A_DATUM, "%s: %u is no matrix", __func__, matrix);
    // The coordinate system lives beside its matrix, so the matrix's part
    // saves and undoes both, whichever part is the work part.
    PART_part* part = PART_ask_part_of_object(matrix);
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    // Rows begin at m, m + 3 and m + 6. Only the first two directions are passed on; the third row
    // is not.
    return CSYS_create(origin, m, m + 3);
}

void CSYS_edit(tag_t csys, const double origin[3], tag_t matrix) {
    double o[3], m[9];
    // This also loads the present orientation into m, which is what makes a null matrix mean "move
    // only". The old origin in o is not used.
    if (!CSYS_ask(csys, o, m)) Modeling::Raise(DATUM_ERR_NOT_A_DATUM, "%s: %u is no coordinate system", __func__, csys);
    // A given matrix overwrites the orientation just read. Both checks come before CSYS_set, so an
    // error changes nothing.
    if (matrix && !MATRIX_ask(matrix, m))
        Modeling::Raise(DATUM_ERR_NOT_A_DATUM, "%s: %u is no matrix", __func__, matrix);
    CSYS_set(csys, origin, m);
    UPDATE_log_object_changed(csys);
}

void CM_associate_curve_with_feature(tag_t curve, FEATURE_RECORD* record) {
    if (!curve || !TAG_ask_pointer_of_tag(curve) || !record)
        Modeling::Raise(ERROR_INVALID_ARGUMENT, "%s: no curve or no feature", __func__);
    // Repeating a call is harmless: a curve already found to belong to this record gets no second
    // link.
    if (CM_ask_feature_of_curve(curve) == record) return;
    PART_part* part = PART_ask_part_of_object(curve);
    // The link is created in the curve's partition, or in the current one when the curve belongs
    // to no part.
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    OM::Object* link = OM_create_object(CURVE_FEATURE_LINKClassId);
    OM_set_tag(link, DatumAccess::linkCurveAttId, curve);
    OM_set_tag(link, DatumAccess::linkFeatureAttId, OM_ask_object_tag(record));
}

namespace {
// Walks all objects of the partition that holds the given object, so the cost grows with the part.
// The exact class test is what justifies the cast, and an object of no part yields no calls.
template <typename F>
void eachLink(tag_t object, F f) {
    PART_part* part = object ? PART_ask_part_of_object(object) : nullptr;
    if (!part) return;
    for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(part)))
        if (o->GetClassId() == CURVE_FEATURE_LINKClassId) f(static_cast<CURVE_FEATURE_LINK*>(o));
}
}  // namespace

// Asked once per curve a feature makes: the links that hold the curve are
// found through the object manager's index of holders, not by a walk over
// the part.
FEATURE_RECORD* CM_ask_feature_of_curve(tag_t curve) {
    if (!curve || !PART_ask_part_of_object(curve)) return nullptr;
    for (OM::Object* o : OM::OM_ask_holders(curve, CURVE_FEATURE_LINKClassId)) {
        auto* l = static_cast<CURVE_FEATURE_LINK*>(o);
        // A link holds two tags, its curve and its feature, so being a holder does not prove that
        // the curve is in the curve slot.
        if (DatumAccess::curve(l) != curve) continue;
        // A link whose feature is gone or is no feature record does not end the search; the next
        // holder is tried.
        OM::Object* r = TAG_ask_pointer_of_tag(DatumAccess::feature(l));
        if (r && OM::IsSubClass(r->GetClassId(), FEATURE_RECORDClassId)) return static_cast<FEATURE_RECORD*>(r);
    }
    return nullptr;
}

// A null record gives NULL_TAG, for which eachLink makes no calls, so the result is empty. Links
// without a curve are left out, and the order is that of the partition walk.
std::vector<tag_t> CM_ask_curves_of_feature(const FEATURE_RECORD* record) {
    std::vector<tag_t> out;
    tag_t feature = record ? OM_ask_object_tag(record) : NULL_TAG;
    eachLink(feature, [&](CURVE_FEATURE_LINK* l) {
        if (DatumAccess::feature(l) == feature && DatumAccess::curve(l)) out.push_back(DatumAccess::curve(l));
    });
    return out;
}

// The coordinates are neither read nor changed. What the call does is raise an error when the
// object is null or belongs to no part.
void CONTEXT_map_position_to_work(tag_t object, double*) {
    if (!object || !PART_ask_part_of_object(object))
        Modeling::Raise(ERROR_INVALID_ARGUMENT, "%s: %u belongs to no part", __func__, object);
}

// Behaves as the position version does: the direction is left as it is and only the object is
// checked.
void CONTEXT_map_direction_to_work(tag_t object, double*) {
    if (!object || !PART_ask_part_of_object(object))
        Modeling::Raise(ERROR_INVALID_ARGUMENT, "%s: %u belongs to no part", __func__, object);
}

// The forming solver's region feature: develops its start faces onto the
// plane of its end region under its boundary condition and thickens them by
// the material's thickness. Its data and what its build made are stored and
// undone with the part.
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepTools.hxx>
#include <TopExp_Explorer.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Geom_Curve.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "../kernel/kernel_internal.h"
#include "modeling_internal.h"
#include "sheet_metal_internal.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/flatten.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/om_vla.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sheet_metal.h"
#include "vemo/sm.h"

namespace Vemo {

// Both class ids are 0 until the registration below is handed their addresses; the class checks
// and object creation in this file read them from here.
int SMREGION_parmsClassId = 0;
int SMREGION_pdataClassId = 0;
SMREGION_parms::~SMREGION_parms() = default;
SMREGION_pdata::~SMREGION_pdata() = default;
// Builds the object in place in memory the caller supplies, so nothing is allocated here, and null
// memory gives null instead of a construction at address 0.
OM::Object* SMREGION_parms::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) SMREGION_parms(classId, context) : nullptr;
}
OM::Object* SMREGION_pdata::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) SMREGION_pdata(classId, context) : nullptr;
}

// Holds the attribute ids and the helpers shared by the build and the SMREGION_ functions. Scalar
// fields are read straight from the object but written through the OM_set_ calls with their
// attribute id; a plain assignment to a field would bypass the object model.
struct SmRegionAccess {
    static OM::AttributeId startId, endId, facesId, curvesId, pointsId, namesId, layerIds[SMREGION_LAYERS],
        hasMaterialId, materialIds[SMREGION_MATERIAL_count], thicknessId, hasOptionsId,
        switchIds[SMREGION_OPTION_switches], valueIds[SMREGION_OPTION_values], widthIds[SMREGION_OPTION_widths];
    static OM::AttributeId pdataId, parentsId, childrenId, outputCurvesId;
    static void registerClasses();

    // Raises on null, so callers use the result without testing it. It drops const so that one
    // helper serves both the setters and the ask functions, which take const data.
    static SMREGION_pdata* data(const SMREGION_pdata* d) {
        if (!d) ERROR_raise(__FILE__, __LINE__, SM_ERR_NOT_REGION, "No region data.");
        return const_cast<SMREGION_pdata*>(d);
    }
    // Checks the class id before the static_cast, which would be undefined on another feature's
    // parameters. A null record and a record without parameters end in the same error.
    static SMREGION_parms* parms(const FEATURE_RECORD* record) {
        FEATURE_PARMS* p = record ? const_cast<FEATURE_RECORD*>(record)->GetParms() : nullptr;
        if (!p || p->GetClassId() != SMREGION_parmsClassId)
            ERROR_raise(__FILE__, __LINE__, SM_ERR_NOT_REGION, "The feature is no forming-solver region.");
        return static_cast<SMREGION_parms*>(p);
    }
    // A null list counts as 0 entries, so a list that was never filled reads like an empty one.
    template <typename V>
    static int count(const V* v) {
        return v ? v->GetCount() : 0;
    }
    // Returns a copy, so a caller may rewrite or delete what the list refers to while walking the
    // result, as the build does with its old output curves.
    static std::vector<tag_t> tags(const OM::TagVla* v) {
        std::vector<tag_t> out;
        for (int i = 0; i < count(v); ++i) out.push_back(v->GetValue(i));
        return out;
    }
    // The list comes in as a reference to the object's own pointer, because the field may be null
    // beforehand: it is read again only after the array length has been set. The new values
    // replace the whole list, and an empty vector leaves length 0.
    static void setTags(OM::Object* o, const OM::AttributeId& id, OM::TagVla*& list, const std::vector<tag_t>& values) {
        OM::OM_set_array_length(o, id, static_cast<int>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) list->SetOneWayTagValue(id, static_cast<int>(i), values[i]);
    }
    static void setInts(OM::Object* o, const OM::AttributeId& id, OM::IntVla*& list, const std::vector<int>& values) {
        OM::OM_set_array_length(o, id, static_cast<int>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) list->SetValue(static_cast<int>(i), values[i]);
    }
    // Sets the length to at + 1, so it can only append: with 2 names stored, at = 2 makes the
    // length 3 and fills the last entry. An index further down would cut off the entries after it.
    static void setString(OM::Object* o, const OM::AttributeId& id, OM::StringVla*& list, int at, const char* value) {
        OM::OM_set_array_length(o, id, at + 1);
        list->SetValue(at, value);
    }
    // Valid indexes run from 0 to size - 1: with size 3, index 3 raises and the message names the
    // range 0..2. The accessors call this before they index the fixed arrays.
    static void checkIndex(int index, int size, const char* what) {
        if (index < 0 || index >= size)
            ERROR_raisef(__FILE__, __LINE__, SM_ERR_BAD_VALUE, "The %s index %d is not within 0..%d.", what, index,
                         size - 1);
    }
};

OM::AttributeId SmRegionAccess::startId, SmRegionAccess::endId, SmRegionAccess::facesId, SmRegionAccess::curvesId,
    SmRegionAccess::pointsId, SmRegionAccess::namesId, SmRegionAccess::layerIds[SMREGION_LAYERS],
    SmRegionAccess::hasMaterialId, SmRegionAccess::materialIds[SMREGION_MATERIAL_count], SmRegionAccess::thicknessId,
    SmRegionAccess::hasOptionsId, SmRegionAccess::switchIds[SMREGION_OPTION_switches],
    SmRegionAccess::valueIds[SMREGION_OPTION_values], SmRegionAccess::widthIds[SMREGION_OPTION_widths];
OM::AttributeId SmRegionAccess::pdataId, SmRegionAccess::parentsId, SmRegionAccess::childrenId,
    SmRegionAccess::outputCurvesId;

namespace {
// Declared ahead of its definition because registerClasses hands its address to the feature
// module.
int createRegionBody(FEATURE_RECORD* record, int mode, int* body);
int askRegionName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Forming Region");
    return 0;
}
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void SmRegionAccess::registerClasses() {
    using OM::HostAttribute;
    const unsigned int ints = 0xffff0003, tags = 0xffff0009, strings = 0xffff000d;
    int* d = &SMREGION_pdataClassId;
    using P = SMREGION_pdata;
    // The length is added up from the entries below: six single ones, the layers, the material
    // flag, the material values, thickness and options flag, then switches, values and widths. A
    // new attribute needs a larger sum here, or n runs past the end.
    static OM::ClassAttributeStruct data[6 + SMREGION_LAYERS + 1 + SMREGION_MATERIAL_count + 2 +
                                         SMREGION_OPTION_switches + SMREGION_OPTION_values + SMREGION_OPTION_widths];
    // These name lists are indexed up to the matching SMREGION_ counts. Raising a count without
    // adding a name here would read past the end of its list.
    static const char* const layerNames[] = {"m_layer0", "m_layer1", "m_layer2"};
    static const char* const materialNames[] = {"m_yieldStress",  "m_elasticModulus", "m_tangentModulus",
                                                "m_poissonRatio", "m_rValue",         "m_neutralFactor",
                                                "m_minimumModulus"};
    static const char* const switchNames[] = {"m_switch0", "m_switch1", "m_switch2", "m_switch3"};
    static const char* const valueNames[] = {"m_optionValue0", "m_optionValue1"};
    static const char* const widthNames[] = {"m_width0", "m_width1", "m_width2"};
    int n = 0;
    data[n++] = HostAttribute(d, &startId, "m_startRegion", offsetof(P, m_startRegion), OM::OM_TYPE_TAG, 1);
    data[n++] = HostAttribute(d, &endId, "m_endRegion", offsetof(P, m_endRegion), OM::OM_TYPE_TAG, 1);
    data[n++] = HostAttribute(d, &facesId, "m_inputFaces", offsetof(P, m_inputFaces), tags, 1, 0x200);
    data[n++] = HostAttribute(d, &curvesId, "m_inputCurves", offsetof(P, m_inputCurves), tags, 1, 0x200);
    data[n++] = HostAttribute(d, &pointsId, "m_conditionPoints", offsetof(P, m_conditionPoints), tags, 1, 0x200);
    data[n++] = HostAttribute(d, &namesId, "m_conditionNames", offsetof(P, m_conditionNames), strings, 1, 0x200);
    // Each array element is registered as an attribute of its own, at the array's offset plus i
    // elements: with 4-byte ints, layer 2 lies 8 bytes behind the start of m_layers. The element
    // type in sizeof must stay that of the field.
    for (int i = 0; i < SMREGION_LAYERS; ++i)
        data[n++] = HostAttribute(d, &layerIds[i], layerNames[i], offsetof(P, m_layers) + i * sizeof(int),
                                  OM::OM_TYPE_INTEGER, 1);
    data[n++] = HostAttribute(d, &hasMaterialId, "m_hasMaterial", offsetof(P, m_hasMaterial), OM::OM_TYPE_LOGICAL, 1);
    for (int i = 0; i < SMREGION_MATERIAL_count; ++i)
        data[n++] = HostAttribute(d, &materialIds[i], materialNames[i], offsetof(P, m_material) + i * sizeof(tag_t),
                                  OM::OM_TYPE_TAG, 1);
    data[n++] = HostAttribute(d, &thicknessId, "m_thickness", offsetof(P, m_thickness), OM::OM_TYPE_REAL, 1);
    data[n++] = HostAttribute(d, &hasOptionsId, "m_hasOptions", offsetof(P, m_hasOptions), OM::OM_TYPE_LOGICAL, 1);
    for (int i = 0; i < SMREGION_OPTION_switches; ++i)
        data[n++] = HostAttribute(d, &switchIds[i], switchNames[i], offsetof(P, m_switches) + i * sizeof(int),
                                  OM::OM_TYPE_INTEGER, 1);
    for (int i = 0; i < SMREGION_OPTION_values; ++i)
        data[n++] = HostAttribute(d, &valueIds[i], valueNames[i], offsetof(P, m_optionValues) + i * sizeof(tag_t),
                                  OM::OM_TYPE_TAG, 1);
    for (int i = 0; i < SMREGION_OPTION_widths; ++i)
        data[n++] = HostAttribute(d, &widthIds[i], widthNames[i], offsetof(P, m_widths) + i * sizeof(double),
                                  OM::OM_TYPE_REAL, 1);
    // As function-local statics, the table and the registration are set up once, even if
    // registerClasses were called again.
    static OM::HostClassRegistration rd("Vemo::SMREGION_pdata", "Vemo::OM::TaggedObject", d, 0, data,
                                        static_cast<unsigned int>(n), &SMREGION_pdata::Create,
                                        [](void*) -> unsigned int { return sizeof(SMREGION_pdata); });
    int* p = &SMREGION_parmsClassId;
    using Q = SMREGION_parms;
    static OM::ClassAttributeStruct parms[] = {
        HostAttribute(p, &pdataId, "m_pdata", offsetof(Q, m_pdata), OM::OM_TYPE_TAG, 1),
        HostAttribute(p, &parentsId, "m_mapParents", offsetof(Q, m_mapParents), tags, 1, 0x200),
        HostAttribute(p, &childrenId, "m_mapChildren", offsetof(Q, m_mapChildren), ints, 1, 0x200),
        HostAttribute(p, &outputCurvesId, "m_outputCurves", offsetof(Q, m_outputCurves), tags, 1, 0x200),
    };
    static OM::HostClassRegistration rp("Vemo::SMREGION_parms", "Vemo::FEATURE_PARMS", p, OM::OM_CLASS_SUB_OBJECT,
                                        parms, 4, &SMREGION_parms::Create,
                                        [](void*) -> unsigned int { return sizeof(SMREGION_parms); });
    // The class id is passed by value here, so these calls have to follow the registration above,
    // which receives its address.
    FMI_set_create_body(*p, &createRegionBody);
    FMI_set_ask_name(*p, &askRegionName);
}
#pragma GCC diagnostic pop

namespace {

// Its constructor runs the registration during static initialisation. It stands below the
// definitions of the attribute ids because objects in one translation unit are initialised in the
// order they are defined.
struct SmRegionRegistrar {
    SmRegionRegistrar() { SmRegionAccess::registerClasses(); }
} g_smRegionRegistrar;

using A = SmRegionAccess;

// The start faces moved a depth into the plate (against their outward
// normals), each offset face the partner of the start face it came from;
// with no depth, the start faces themselves. The offset body lives as long
// as this record.
struct NeutralFibre {
    std::vector<tag_t> faces;  // kernel faces to develop, in the start faces' order
    std::vector<TopoDS_Face> shapes;
    // Stays NULL_TAG when no offset is needed or a check fails, so the destructor deletes only a
    // body made by this record.
    tag_t body = NULL_TAG;

    // Sews the start faces into one skin, offsets that skin as a whole so that neighbouring faces
    // stay joined, then finds the offset face belonging to each start face. On failure it empties
    // faces instead of raising, and the caller has to test Made().
    NeutralFibre(const std::vector<tag_t>& start, double depth, double tol) : faces(start) {
        // A depth within the tolerance, such as a neutral factor of 0 gives, keeps the start faces
        // and leaves shapes empty, which Below takes as its sign to return the point unchanged.
        // The negated comparison also catches a NaN depth.
        if (!(depth > tol)) return;
        std::vector<TopoDS_Face> skin;
        BRepBuilderAPI_Sewing sew(tol);
        for (tag_t f : start) {
            skin.push_back(TopoDS::Face(Kernel::Find(f)->shape));
            sew.Add(skin.back());
        }
        sew.Perform();
        BRepOffsetAPI_MakeOffsetShape offset;
        offset.PerformByJoin(sew.SewedShape(), -depth, Kernel::LinearPrecision());
        if (!offset.IsDone()) {
            faces.clear();
            return;
        }
        // Each offset face under the start face its middle lies the depth from.
        shapes.assign(skin.size(), TopoDS_Face());
        // The offset shape's faces need not come in the order of the start faces, so each is
        // matched by distance: the middle of its parameter box is measured against every start
        // face and the nearest one taken.
        for (TopExp_Explorer x(offset.Shape(), TopAbs_FACE); x.More(); x.Next()) {
            const TopoDS_Face& f = TopoDS::Face(x.Current());
            double u1, u2, v1, v2;
            BRepTools::UVBounds(f, u1, u2, v1, v2);
            const gp_Pnt middle = BRepAdaptor_Surface(f).Value(0.5 * (u1 + u2), 0.5 * (v1 + v2));
            const TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(middle);
            // skin.size() stands for no match, as it is one past the last valid index.
            std::size_t best = skin.size();
            double nearest = 1e300;
            for (std::size_t i = 0; i < skin.size(); ++i) {
                BRepExtrema_DistShapeShape dist(v, skin[i]);
                if (dist.IsDone() && dist.NbSolution() > 0 && dist.Value() < nearest) nearest = dist.Value(), best = i;
            }
            // Rejects the whole offset if a face has no match, if two offset faces claim the same
            // start face, or if the distance found is not the depth. For a depth of 2 the distance
            // may differ by 0.002 plus the tolerance.
            if (best == skin.size() || !shapes[best].IsNull() || std::fabs(nearest - depth) > 1e-3 * depth + tol) {
                faces.clear();
                return;
            }
            shapes[best] = f;
        }
        // A start face still without a partner would leave a gap in the list and break the shared
        // indexing, so the offset counts as failed.
        for (const TopoDS_Face& f : shapes)
            if (f.IsNull()) {
                faces.clear();
                return;
            }
        // The kernel body is made only after all the checks, so the failing returns above leave
        // nothing to delete.
        body = Kernel::CreateBody(offset.Shape());
        // Overwrites the tags in place, so index i means the same face in start, shapes and faces.
        // The build depends on this when it passes one index to both Below and the point map.
        for (std::size_t i = 0; i < shapes.size(); ++i) faces[i] = Kernel::TagOfSubShape(body, shapes[i]);
    }
    // Deletes the helper body unless it is already gone. A kernel error is acknowledged here,
    // since an exception leaving a destructor would end the program.
    ~NeutralFibre() {
        if (!body || !Kernel::Find(body)) return;
        try {
            QG_ENTITY_delete(1, &body);
        } catch (Error::Exception& e) {
            e.Acknowledge();
        }
    }
    // A copy would hold the same body tag, and both destructors would try to delete that body.
    NeutralFibre(const NeutralFibre&) = delete;
    NeutralFibre& operator=(const NeutralFibre&) = delete;

    bool Made() const { return !faces.empty(); }
    // The point of the fibre under a point of start face i (the point itself
    // without a depth).
    bool Below(std::size_t i, const double at[3], double below[3]) const {
        if (shapes.empty()) {
            for (int c = 0; c < 3; ++c) below[c] = at[c];
            return true;
        }
        // Takes the closest point on the partner face, which for an offset face is the point
        // reached along the start face's normal, as long as it lies inside that face.
        BRepExtrema_DistShapeShape dist(BRepBuilderAPI_MakeVertex(gp_Pnt(at[0], at[1], at[2])), shapes[i]);
        if (!dist.IsDone() || dist.NbSolution() < 1) return false;
        // Solutions are numbered from 1, and the second shape is the face. Coord counts from 1 as
        // well, hence c + 1.
        const gp_Pnt p = dist.PointOnShape2(1);
        for (int c = 0; c < 3; ++c) below[c] = p.Coord(c + 1);
        return true;
    }
};

// The build: the start faces unrolled onto the end region's face under the
// condition "bc1", the sheet thickened away from the end region's side.
int createRegionBody(FEATURE_RECORD* record, int, int* body) {
    SMREGION_parms* p = A::parms(record);
    auto* d = static_cast<SMREGION_pdata*>(Modeling::ObjectOfClass(p->m_pdata, SMREGION_pdataClassId));
    if (!d) ERROR_raise(__FILE__, __LINE__, SMREGION_ERR_NO_PDATA, "The region has no data.");
    // Raises and does not return, so the code after each call relies on the condition having been
    // ruled out.
    auto fail = [](const char* why) { ERROR_raisef(__FILE__, __LINE__, SM_ERR_REGION_FAILED, "The region %s.", why); };
    if (!d->m_startRegion || !d->m_endRegion) fail("has no start or no end region");
    // Written as a negated comparison so that a NaN thickness is refused along with 0 and negative
    // values.
    if (!d->m_hasMaterial || !(d->m_thickness > 0)) fail("has no material thickness");
    tag_t from = NULL_TAG, to = NULL_TAG;
    // The pair ties the two sides together: the first point belongs to the start faces, the second
    // to the end region, and both go to the flattening as coordinates.
    if (!SMREGION_ask_boundary_condition(d, "bc1", &from, &to)) fail("has no boundary condition \"bc1\"");
    double start[3], end[3];
    if (!POINT_ask(from, start) || !POINT_ask(to, end)) fail("condition's points are no points");
    std::vector<tag_t> startFaces, kernelFaces;
    // startFaces keeps the part's face tags for the stored parent map, and kernelFaces keeps the
    // geometry to work on. They are filled in step, so entry i of both is the same face.
    for (tag_t f : SC_ask_faces(d->m_startRegion)) {
        const tag_t k = TOPOL_ask_kernel_entity(f);
        if (!k) fail("has a start face without kernel geometry");
        startFaces.push_back(f);
        kernelFaces.push_back(k);
    }
    const std::vector<tag_t> ends = SC_ask_faces(d->m_endRegion);
    if (kernelFaces.empty() || ends.empty()) fail("has no start faces or no end face");
    // Only the first face of the end region serves as the target; further ones are ignored.
    const tag_t target = TOPOL_ask_kernel_entity(ends.front());
    if (!target) fail("has an end face without kernel geometry");

    // Brings the thickness into kernel units for the offset and the thickening: a thickness of 2
    // with a scale of 0.001 gives t = 0.002. The flattening parameters below get the unscaled
    // thickness.
    const double scale = PART_ask_kernel_scale(CM_ask_part(record->GetPart()));
    const double t = d->m_thickness * scale;
    // The larger of ten times the kernel's precision and a millionth of the thickness, so that
    // thick plates get a tolerance that grows with them: t = 0.002 contributes 2e-9.
    const double tol = std::max(Kernel::LinearPrecision() * 10, 1e-6 * t);
    // The plate is developed at its neutral fibre, the material's neutral
    // factor k of the thickness below the start faces: a rolled plate's
    // flat length is its neutral length, not the length of its cut side.
    const tag_t neutralFactor = d->m_material[SMREGION_MATERIAL_neutral_factor];
    if (!neutralFactor) fail("has no neutral factor");
    const double k = EXP_ask_value_of_exp_tag(neutralFactor);
    if (!(k >= 0 && k <= 1)) fail("has a neutral factor outside 0 to 1");
    // With t = 0.002 and k = 0.4 the fibre lies 0.0008 below the start faces. The object has to
    // live to the end of the function, as its faces are used by the flattening and its shapes by
    // Below; its body goes when it leaves scope.
    NeutralFibre neutral(kernelFaces, k * t, tol);
    if (!neutral.Made()) fail("could not offset its start faces to their neutral fibre");

    FLAT_parms_s fp;
    fp.thickness = d->m_thickness;
    fp.neutral_factor = k;
    fp.angular_tolerance = 0.0;
    std::vector<FLAT_face_result_s> results;
    FLAT_point_map_fn pointMap;
    // The results have to follow the order of neutral.faces, because the child index worked out
    // from result i is stored beside start face i.
    const tag_t flattening = FLAT_create_flattening(neutral.faces, target, start, end, fp, &results, &pointMap);
    const std::vector<tag_t> sheets = FLAT_ask_bodies(flattening);
    // The unrolled faces sewn and swept through the thickness, against the
    // normal they were given (the end region's side): flat, every layer of
    // the plate has the neutral fibre's outline.
    // The input curves carried onto the developed faces, where the end
    // region's side of the result lies: each must lie on the start faces.
    std::vector<Handle(Geom_Curve)> carried;
    for (tag_t input : A::tags(d->m_inputCurves)) {
        const tag_t k = CURVE_is_curve(input) ? CURVE_ask_kernel_curve(input) : NULL_TAG;
        if (!k) {
            // The flattening record is deleted first because fail does not return.
            OM_delete_object(Modeling::ObjectOfClass(flattening, FLAT_flatteningClassId));
            fail("has an input curve that is no curve");
        }
        double range[2];
        CURVE_ask_interval(input, range);
        // Samples the curve at 97 evenly spaced parameters; for a range of 0 to 1, i = 48 gives
        // 0.5. The carried curve passes through the images of these points, so between them it is
        // an interpolation.
        const int n = 96;
        std::vector<gp_Pnt> images;
        // The size test ends the loop at the first point that could not be carried: if point 5
        // fails, images stays at 5 while i moves on to 6. The count check after the loop then
        // refuses the curve.
        for (int i = 0; i <= n && images.size() == static_cast<std::size_t>(i); ++i) {
            double at[3], image[3];
            QG_CURVE_eval(k, range[0] + (range[1] - range[0]) * i / n, 0, at);
            const TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(gp_Pnt(at[0], at[1], at[2]));
            std::size_t nearest = kernelFaces.size();
            // Starting at the tolerance means a face qualifies only if the point lies on it. On an
            // edge shared by two faces, equal distances let the later face win.
            double distance = tol;
            for (std::size_t f = 0; f < kernelFaces.size(); ++f) {
                BRepExtrema_DistShapeShape dist(v, Kernel::Find(kernelFaces[f])->shape);
                if (dist.IsDone() && dist.NbSolution() > 0 && dist.Value() <= distance) {
                    distance = dist.Value();
                    nearest = f;
                }
            }
            double below[3];
            // The steps run left to right and stop at the first failure: find the start face, drop
            // to the fibre below it, then map that point into the flat. The fibre point is needed
            // because the faces developed are the fibre's, not the start faces.
            if (nearest < kernelFaces.size() && neutral.Below(nearest, at, below) && pointMap(nearest, below, image))
                images.push_back(gp_Pnt(image[0], image[1], image[2]));
        }
        if (images.size() != static_cast<std::size_t>(n) + 1) {
            OM_delete_object(Modeling::ObjectOfClass(flattening, FLAT_flatteningClassId));
            fail("has an input curve off its start faces");
        }
        carried.push_back(Modeling::CurveThroughPoints(images));
    }
    BRepBuilderAPI_Sewing join(tol);
    for (const FLAT_face_result_s& r : results) join.Add(Kernel::Find(r.flat)->shape);
    join.Perform();
    // One face is enough to give the direction of thickening, since the developed faces share a
    // plane.
    const TopoDS_Face& first = TopoDS::Face(Kernel::Find(results.front().flat)->shape);
    Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(first));
    if (plane.IsNull()) fail("developed its faces out of one plane");
    gp_Dir n = plane->Pln().Axis().Direction();
    // A reversed face points against its surface's normal, so the direction is turned to match the
    // side the face really shows.
    if (first.Orientation() == TopAbs_REVERSED) n.Reverse();
    // The minus sign sweeps the sheet away from that normal: with n = (0, 0, 1) and t = 0.002 the
    // sweep is (0, 0, -0.002). The sheet itself becomes the solid's bottom, where the carried
    // curves lie.
    Modeling::FlatSolid thick = Modeling::ThickenFlatSheet(join.SewedShape(), -gp_Vec(n) * t, tol);
    if (thick.solid.IsNull()) {
        OM_delete_object(Modeling::ObjectOfClass(flattening, FLAT_flatteningClassId));
        fail("could not thicken its developed faces");
    }
    std::vector<TopoDS_Shape> children;
    // Sewing may replace a face by a modified copy, so each flat face is followed first through
    // the sewing and then through the thickening to its face in the solid. Looking up the original
    // flat face directly could find nothing.
    for (const FLAT_face_result_s& r : results)
        children.push_back(thick.bottom(join.Modified(Kernel::Find(r.flat)->shape)));
    const tag_t solid = Kernel::CreateBody(thick.solid);
    // The flattening record was the means; its sheet goes with it.
    if (sheets.empty()) fail("developed nothing");
    OM_delete_object(Modeling::ObjectOfClass(flattening, FLAT_flatteningClassId));
    // No call to fail follows from here on, so the old output curves and the stored maps are
    // replaced only once the new geometry exists.
    TopTools_IndexedMapOfShape solidFaces;
    TopExp::MapShapes(thick.solid, TopAbs_FACE, solidFaces);
    std::vector<int> index;
    // FindIndex counts from 1 and returns 0 for a shape it does not hold. After the subtraction a
    // found face has an index from 0 and a missing one has -1, which the map query skips.
    for (const TopoDS_Shape& c : children) index.push_back(solidFaces.FindIndex(c) - 1);
    // The carried curves replace those of the last build.
    for (tag_t old : A::tags(p->m_outputCurves))
        if (OM::Object* o = TAG_ask_pointer_of_tag(old)) OM_delete_object(o);
    std::vector<tag_t> made;
    for (const Handle(Geom_Curve)& c : carried) {
        const double range[2] = {c->FirstParameter(), c->LastParameter()};
        const tag_t curve = CURVE_create_from_kernel(Kernel::CreateCurve(c), range);
        // A layer of 0 means none was set, as the setter accepts only 1 to 256; the curve then
        // keeps the layer it was created on.
        if (d->m_layers[0] > 0) PART_set_layer(curve, d->m_layers[0]);
        made.push_back(curve);
    }
    A::setTags(p, A::outputCurvesId, p->m_outputCurves, made);
    // Parents and children are parallel lists, entry i of one belonging to entry i of the other,
    // so they have to be written together.
    A::setTags(p, A::parentsId, p->m_mapParents, startFaces);
    A::setInts(p, A::childrenId, p->m_mapChildren, index);
    *body = static_cast<int>(solid);
    return 0;
}

}  // namespace
}  // namespace Vemo

using Vemo::SMREGION_parms;
using Vemo::SMREGION_pdata;
using Vemo::SmRegionAccess;
using A = Vemo::SmRegionAccess;

SMREGION_parms* SMREGION_create_parms() {
    return static_cast<SMREGION_parms*>(OM_create_object(Vemo::SMREGION_parmsClassId));
}

// Raises on null parameters, but the data itself may not exist yet, and callers have to test the
// result for null.
SMREGION_pdata* SMREGION_ask_pdata(SMREGION_parms* parms) {
    if (!parms) ERROR_raise(__FILE__, __LINE__, SM_ERR_NOT_REGION, "No region parameters.");
    return static_cast<SMREGION_pdata*>(Vemo::Modeling::ObjectOfClass(parms->m_pdata, Vemo::SMREGION_pdataClassId));
}

// Returns data that already exists, so a second call neither replaces it nor loses its settings.
// New data is tied to the parameters by its tag.
SMREGION_pdata* SMREGION_create_pdata(SMREGION_parms* parms) {
    if (SMREGION_pdata* d = SMREGION_ask_pdata(parms)) return d;
    auto* d = static_cast<SMREGION_pdata*>(OM_create_object(Vemo::SMREGION_pdataClassId));
    if (!d) ERROR_raise(__FILE__, __LINE__, SMREGION_ERR_NO_PDATA, "The region data could not be created.");
    OM_set_tag(parms, A::pdataId, OM_ask_object_tag(d));
    return d;
}

// Stores the collector, not its faces; the build resolves it through SC_ask_faces each time it
// runs.
void SMREGION_set_start_region(SMREGION_pdata* data, tag_t collector) { OM_set_tag(A::data(data), A::startId, collector); }
void SMREGION_set_end_region(SMREGION_pdata* data, tag_t collector) { OM_set_tag(A::data(data), A::endId, collector); }
tag_t SMREGION_ask_start_region(const SMREGION_pdata* data) { return A::data(data)->m_startRegion; }
tag_t SMREGION_ask_end_region(const SMREGION_pdata* data) { return A::data(data)->m_endRegion; }

// Replaces both lists whole, so an empty vector clears one. The build carries the curves over,
// while the faces it develops come from the start region's collector rather than from this list.
void SMREGION_set_inputs(SMREGION_pdata* data, const std::vector<tag_t>& faces, const std::vector<tag_t>& curves) {
    SMREGION_pdata* d = A::data(data);
    A::setTags(d, A::facesId, d->m_inputFaces, faces);
    A::setTags(d, A::curvesId, d->m_inputCurves, curves);
}
// Either output pointer may be null when the caller wants only the other list.
void SMREGION_ask_inputs(const SMREGION_pdata* data, std::vector<tag_t>* faces, std::vector<tag_t>* curves) {
    SMREGION_pdata* d = A::data(data);
    if (faces) *faces = A::tags(d->m_inputFaces);
    if (curves) *curves = A::tags(d->m_inputCurves);
}

// Names and points are emptied together because they are paired by position: condition i owns name
// i and points 2i and 2i + 1.
void SMREGION_remove_boundary_conditions(SMREGION_pdata* data) {
    SMREGION_pdata* d = A::data(data);
    Vemo::OM::OM_set_array_length(d, A::pointsId, 0);
    Vemo::OM::OM_set_array_length(d, A::namesId, 0);
}
// Checks the name and both points before writing anything, so a refused call leaves the lists as
// they were. Names are not tested for duplicates: a repeated one is appended, and the query goes
// on returning the first.
void SMREGION_add_boundary_condition(SMREGION_pdata* data, const char* name, tag_t from_point, tag_t to_point) {
    SMREGION_pdata* d = A::data(data);
    double a[3], b[3];
    if (!name || !*name || !POINT_ask(from_point, a) || !POINT_ask(to_point, b))
        ERROR_raise(__FILE__, __LINE__, SM_ERR_BAD_VALUE, "A boundary condition needs a name and two points.");
    // The count before adding is the new condition's index: with one condition stored, the name
    // goes to index 1 and the points to 2 and 3.
    const int n = A::count(d->m_conditionNames);
    A::setString(d, A::namesId, d->m_conditionNames, n, name);
    std::vector<tag_t> points = A::tags(d->m_conditionPoints);
    points.push_back(from_point);
    points.push_back(to_point);
    A::setTags(d, A::pointsId, d->m_conditionPoints, points);
}
int SMREGION_ask_boundary_condition_count(const SMREGION_pdata* data) { return A::count(A::data(data)->m_conditionNames); }
// Returns the first condition whose name matches exactly, case included, and whose two points are
// both stored: index 1 needs at least 4 points. On false, or for a null name, the output tags are
// left untouched, so callers should set them beforehand.
bool SMREGION_ask_boundary_condition(const SMREGION_pdata* data, const char* name, tag_t* from_point,
                                     tag_t* to_point) {
    SMREGION_pdata* d = A::data(data);
    for (int i = 0; i < A::count(d->m_conditionNames); ++i)
        if (name && std::strcmp(d->m_conditionNames->GetValue(i), name) == 0 &&
            A::count(d->m_conditionPoints) >= 2 * i + 2) {
            if (from_point) *from_point = d->m_conditionPoints->GetValue(2 * i);
            if (to_point) *to_point = d->m_conditionPoints->GetValue(2 * i + 1);
            return true;
        }
    return false;
}

// Index 0 is the layer the build gives to the carried curves.
void SMREGION_set_output_layer(SMREGION_pdata* data, int index, int layer) {
    A::checkIndex(index, SMREGION_LAYERS, "output layer");
    if (layer < 1 || layer > 256) ERROR_raisef(__FILE__, __LINE__, SM_ERR_BAD_VALUE, "Layer %d is not within 1..256.", layer);
    OM_set_int(A::data(data), A::layerIds[index], layer);
}
int SMREGION_ask_output_layer(const SMREGION_pdata* data, int index) {
    A::checkIndex(index, SMREGION_LAYERS, "output layer");
    return A::data(data)->m_layers[index];
}

// Only raises the flag that opens the material setters; calling it again keeps the values already
// stored.
void SMREGION_create_material(SMREGION_pdata* data) { OM_set_logical(A::data(data), A::hasMaterialId, true); }
bool SMREGION_has_material(const SMREGION_pdata* data) { return A::data(data)->m_hasMaterial; }
namespace {
// Also raises on null data, through A::data, which is why the setters below can use their pointer
// directly afterwards.
void smRegionNeedMaterial(const SMREGION_pdata* d) {
    if (!A::data(d)->m_hasMaterial)
        ERROR_raise(__FILE__, __LINE__, SMREGION_ERR_NO_MATERIAL, "The region has no material yet.");
}
void smRegionNeedOptions(const SMREGION_pdata* d) {
    if (!A::data(d)->m_hasOptions)
        ERROR_raise(__FILE__, __LINE__, SMREGION_ERR_NO_OPTIONS, "The region has no options yet.");
}
}  // namespace
// Stores the tag of an expression rather than a number. The build evaluates the neutral factor's
// expression when it runs, so a changed expression takes effect at the next build.
void SMREGION_set_material_value(SMREGION_pdata* data, int which, tag_t expression) {
    smRegionNeedMaterial(data);
    A::checkIndex(which, SMREGION_MATERIAL_count, "material value");
    OM_set_tag(data, A::materialIds[which], expression);
}
// Needs no material to exist, unlike the setter; it simply returns what is stored.
tag_t SMREGION_ask_material_value(const SMREGION_pdata* data, int which) {
    A::checkIndex(which, SMREGION_MATERIAL_count, "material value");
    return A::data(data)->m_material[which];
}
// Takes the thickness in part units, as the build multiplies it by the part's kernel scale. NaN
// fails the test below just as 0 does.
void SMREGION_set_material_thickness(SMREGION_pdata* data, double thickness) {
    smRegionNeedMaterial(data);
    if (!(thickness > 0)) ERROR_raise(__FILE__, __LINE__, SM_ERR_BAD_VALUE, "The material thickness must be above 0.");
    OM_set_double(data, A::thicknessId, thickness);
}
double SMREGION_ask_material_thickness(const SMREGION_pdata* data) { return A::data(data)->m_thickness; }

// Works as the material flag does: the option setters raise until this has been called, while the
// ask functions do not check it.
void SMREGION_create_options(SMREGION_pdata* data) { OM_set_logical(A::data(data), A::hasOptionsId, true); }
bool SMREGION_has_options(const SMREGION_pdata* data) { return A::data(data)->m_hasOptions; }
void SMREGION_set_option_switch(SMREGION_pdata* data, int index, bool on) {
    smRegionNeedOptions(data);
    A::checkIndex(index, SMREGION_OPTION_switches, "option switch");
    // The switch is kept as an integer 0 or 1 to match its registered attribute type; the query
    // treats any nonzero value as on.
    OM_set_int(data, A::switchIds[index], on ? 1 : 0);
}
bool SMREGION_ask_option_switch(const SMREGION_pdata* data, int index) {
    A::checkIndex(index, SMREGION_OPTION_switches, "option switch");
    return A::data(data)->m_switches[index] != 0;
}
void SMREGION_set_option_value(SMREGION_pdata* data, int index, tag_t expression) {
    smRegionNeedOptions(data);
    A::checkIndex(index, SMREGION_OPTION_values, "option value");
    OM_set_tag(data, A::valueIds[index], expression);
}
tag_t SMREGION_ask_option_value(const SMREGION_pdata* data, int index) {
    A::checkIndex(index, SMREGION_OPTION_values, "option value");
    return A::data(data)->m_optionValues[index];
}
void SMREGION_set_option_width(SMREGION_pdata* data, int index, double width) {
    smRegionNeedOptions(data);
    A::checkIndex(index, SMREGION_OPTION_widths, "option width");
    // Unlike the thickness, a width of 0 is allowed; negative values and NaN are refused.
    if (!(width >= 0)) ERROR_raise(__FILE__, __LINE__, SM_ERR_BAD_VALUE, "A region width must not be negative.");
    OM_set_double(data, A::widthIds[index], width);
}
double SMREGION_ask_option_width(const SMREGION_pdata* data, int index) {
    A::checkIndex(index, SMREGION_OPTION_widths, "option width");
    return A::data(data)->m_widths[index];
}

// Answers false for a null record or one without parameters, so it can be used to test a record
// before the calls that raise on a wrong class.
bool SMREGION_is_region(const Vemo::FEATURE_RECORD* record) {
    Vemo::FEATURE_PARMS* p = record ? const_cast<Vemo::FEATURE_RECORD*>(record)->GetParms() : nullptr;
    return p && p->GetClassId() == Vemo::SMREGION_parmsClassId;
}

// Pairs each start face with the kernel face of the solid that it became, using the lists stored
// by the build. A feature without a body gives an empty map.
std::vector<std::pair<tag_t, tag_t>> SMREGION_ask_parent_child_map(const Vemo::FEATURE_RECORD* record) {
    SMREGION_parms* p = A::parms(record);
    std::vector<std::pair<tag_t, tag_t>> out;
    const tag_t body = FREC_ask_kernel_body(record);
    if (!body) return out;
    int n = 0;
    tag_t* faces = nullptr;
    // The stored child indexes count through the solid's faces as the build mapped them, so they
    // hold only if this call lists the body's faces in the same order.
    QG_BODY_ask_faces(body, &n, &faces);
    // Stops at the shorter of the two lists, so a null or unfilled one gives no pairs.
    for (int i = 0; i < A::count(p->m_mapParents) && i < A::count(p->m_mapChildren); ++i) {
        const int k = p->m_mapChildren->GetValue(i);
        // Drops the -1 of a face not found at build time and any index beyond the body's faces:
        // with 6 faces, only 0 to 5 are used.
        if (k >= 0 && k < n) out.push_back({p->m_mapParents->GetValue(i), faces[k]});
    }
    // The face array was allocated by the query above and is released here, after the last read
    // from it.
    SM_free(faces);
    return out;
}

// Lists the curves carried over by the last build; the next build deletes them and makes new ones,
// so these tags should not be kept across a rebuild.
std::vector<tag_t> SMREGION_ask_output_curves(const Vemo::FEATURE_RECORD* record) {
    return A::tags(A::parms(record)->m_outputCurves);
}

// Sheet extrusions: the chains of a section swept along a direction, or the
// flat sheets they bound.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_HSequenceOfTransient.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "../kernel/kernel_internal.h"
#include "modeling_internal.h"
#include "vemo/error.h"
#include "vemo/datum.h"
#include "vemo/exp.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sc.h"

namespace Vemo {

int EXTRUDE_SHEET_parmsClassId = 0;

EXTRUDE_SHEET_parms::~EXTRUDE_SHEET_parms() = default;
OM::Object* EXTRUDE_SHEET_parms::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) EXTRUDE_SHEET_parms(classId, context) : nullptr;
}

struct ExtrudeSheetAccess {
    static OM::AttributeId directionId, tolerancesId, leftOutId, bodiesId;
    static void registerClass();
    static EXTRUDE_SHEET_parms* parms(const FEATURE_RECORD* record) {
        FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
        if (!p || !OM::IsSubClass(p->GetClassId(), EXTRUDE_SHEET_parmsClassId))
            ERROR_raise(__FILE__, __LINE__, EXTRUDE_ERR_NOT_EXTRUDE, "The feature is no sheet extrusion.");
        return static_cast<EXTRUDE_SHEET_parms*>(p);
    }
    static tag_t direction(const EXTRUDE_SHEET_parms* p) { return p->m_directionObject; }
    static const double* tolerances(const EXTRUDE_SHEET_parms* p) { return p->m_tolerances; }
    static std::vector<int> leftOut(const EXTRUDE_SHEET_parms* p) {
        std::vector<int> out;
        for (int i = 0; p->m_leftOut && i < p->m_leftOut->GetCount(); ++i) out.push_back(p->m_leftOut->GetValue(i));
        return out;
    }
    static std::vector<tag_t> bodies(const EXTRUDE_SHEET_parms* p) {
        std::vector<tag_t> out;
        for (int i = 0; p->m_bodies && i < p->m_bodies->GetCount(); ++i) out.push_back(p->m_bodies->GetValue(i));
        return out;
    }
    static void set(EXTRUDE_SHEET_parms* p, const EXTRUDE_SHEET_inputs_s& in) {
        OM::OM_set_tag(p, directionId, in.directionObject);
        OM::OM__log(p);
        p->m_tolerances[0] = in.distanceTolerance;
        p->m_tolerances[1] = in.angleTolerance;
        p->m_tolerances[2] = in.chainingTolerance;
        OM_set_array_length(p, leftOutId, static_cast<int>(in.leftOut.size()));
        for (std::size_t i = 0; i < in.leftOut.size(); ++i) p->m_leftOut->SetValue(static_cast<int>(i), in.leftOut[i]);
    }
    static void setBodies(EXTRUDE_SHEET_parms* p, const std::vector<tag_t>& bodies) {
        OM_set_array_length(p, bodiesId, static_cast<int>(bodies.size()));
        for (std::size_t i = 0; i < bodies.size(); ++i)
            p->m_bodies->SetOneWayTagValue(bodiesId, static_cast<int>(i), bodies[i]);
    }
};
OM::AttributeId ExtrudeSheetAccess::directionId, ExtrudeSheetAccess::tolerancesId, ExtrudeSheetAccess::leftOutId,
    ExtrudeSheetAccess::bodiesId;

namespace {
int createBody(FEATURE_RECORD* record, int mode, int* body);
int askParents(FEATURE_RECORD* record, int mode, OM::Set* parents);
int askName(FEATURE_RECORD* record, TEXT_p_t* name);
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void ExtrudeSheetAccess::registerClass() {
    using OM::HostAttribute;
    using P = EXTRUDE_SHEET_parms;
    int* id = &EXTRUDE_SHEET_parmsClassId;
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(id, &directionId, "m_directionObject", offsetof(P, m_directionObject), OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &tolerancesId, "m_tolerances", offsetof(P, m_tolerances), (3u << 16) | OM::OM_TYPE_REAL, 1),
        HostAttribute(id, &leftOutId, "m_leftOut", offsetof(P, m_leftOut), 0xffff0003, 1, 0x200),
        HostAttribute(id, &bodiesId, "m_bodies", offsetof(P, m_bodies), 0xffff0009, 1, 0x200),
    };
    static OM::HostClassRegistration r("Vemo::EXTRUDE_SHEET_parms", "Vemo::EXTRUDE_parms", id,
                                       OM::OM_CLASS_SUB_OBJECT, attrs, 4, &P::Create,
                                       [](void*) -> unsigned int { return sizeof(P); });
    FMI_set_create_body(*id, &createBody);
    FMI_set_ask_parents(*id, &askParents);
    FMI_set_ask_name(*id, &askName);
}
#pragma GCC diagnostic pop

namespace {

struct Registrar {
    Registrar() { ExtrudeSheetAccess::registerClass(); }
} g_registrar;

using Access = ExtrudeSheetAccess;

double distanceOf(const EXTRUDE_limit_s& limit) {
    if (limit.type != EXTRUDE_LIMIT_DISTANCE || !limit.distance)
        ERROR_raise(__FILE__, __LINE__, EXTRUDE_ERR_BAD_LIMIT, "A sheet extrusion takes distances as its limits.");
    return EXP_ask_value_of_exp(limit.distance);
}

// The wires of a chain of curves (kernel units), joined within the tolerance.
std::vector<TopoDS_Wire> wiresOf(const std::vector<tag_t>& chain, double tolerance) {
    Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
    for (tag_t c : chain) {
        tag_t kernel = CURVE_is_curve(c) ? CURVE_ask_kernel_curve(c) : NULL_TAG;
        if (!kernel) continue;
        double interval[2];
        CURVE_ask_interval(c, interval);
        BRepBuilderAPI_MakeEdge edge(Kernel::CurveOf("EXTRUDE_SHEET", kernel), interval[0], interval[1]);
        if (edge.IsDone()) edges->Append(edge.Edge());
    }
    std::vector<TopoDS_Wire> out;
    if (edges->IsEmpty()) return out;
    Handle(TopTools_HSequenceOfShape) wires;
    ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, tolerance, Standard_False, wires);
    for (int i = 1; wires && i <= wires->Length(); ++i) out.push_back(TopoDS::Wire(wires->Value(i)));
    return out;
}

int createBody(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    EXTRUDE_SHEET_parms* p = Access::parms(record);
    const double scale = PART_ask_kernel_scale(CM_ask_part(record->GetPart()));
    tag_t section = EXTRUDE_ask_section(p);
    if (!section) ERROR_raise(__FILE__, __LINE__, MODL_ERR_NO_SECTION, "The sheet extrusion has no section.");
    double d[3];
    if (tag_t dirr = Access::direction(p)) {
        if (!DIRR_ask_direction(dirr, d))
            ERROR_raise(__FILE__, __LINE__, MODL_ERR_NO_DIRECTION, "The extrusion's direction object is gone.");
    } else {
        EXTRUDE_ask_direction(p, d);
    }
    EXTRUDE_limit_s limits[2];
    bool symmetric = false;
    EXTRUDE_ask_limits(p, limits, &symmetric);
    double end = distanceOf(limits[1]);
    double start = symmetric ? -end : distanceOf(limits[0]);
    const double* tol = Access::tolerances(p);
    const bool flat = std::fabs(end - start) <= tol[0];
    const double chaining = std::max(tol[2], tol[0]) * scale;
    gp_Vec along(d[0], d[1], d[2]);
    if (along.Magnitude() <= 0.0) ERROR_raise(__FILE__, __LINE__, MODL_ERR_BAD_VECTOR, "The direction is zero.");
    along.Normalize();
    std::vector<int> leftOut = Access::leftOut(p);
    std::vector<std::vector<tag_t>> output = SC_section_ask_output(section);
    std::vector<tag_t> sheets;
    try {
        gp_Trsf toStart;
        toStart.SetTranslation(along * (start * scale));
        for (std::size_t i = 0; i < output.size(); ++i) {
            if (std::find(leftOut.begin(), leftOut.end(), static_cast<int>(i)) != leftOut.end()) continue;
            for (const TopoDS_Wire& raw : wiresOf(output[i], chaining)) {
                TopoDS_Wire wire = TopoDS::Wire(BRepBuilderAPI_Transform(raw, toStart, Standard_True).Shape());
                TopoDS_Shape sheet;
                if (flat) {
                    if (!BRep_Tool::IsClosed(wire)) continue;
                    BRepBuilderAPI_MakeFace face(wire, Standard_True);
                    if (!face.IsDone()) continue;
                    sheet = face.Face();
                } else {
                    BRepPrimAPI_MakePrism prism(wire, along * ((end - start) * scale));
                    if (!prism.IsDone()) continue;
                    sheet = prism.Shape();
                }
                sheets.push_back(Kernel::CreateBody(sheet));
            }
        }
    } catch (const Standard_Failure& e) {
        ERROR_raisef(__FILE__, __LINE__, EXTRUDE_ERR_NO_SHEET, "The sheet extrusion failed: %s", e.GetMessageString());
    }
    if (sheets.empty()) ERROR_raise(__FILE__, __LINE__, EXTRUDE_ERR_NO_SHEET, "No chain of the section gave a sheet.");
    *body = static_cast<int>(sheets.front());
    std::vector<tag_t> rest(sheets.begin() + 1, sheets.end());
    Access::setBodies(p, FREC_set_extra_bodies(record, Access::bodies(p), rest));
    return 0;
}

int askParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    EXTRUDE_SHEET_parms* p = Access::parms(record);
    if (tag_t d = Access::direction(p)) parents->Insert(d);
    tag_t section = EXTRUDE_ask_section(p);
    if (!section) return 0;
    for (int e = 0; e < SC_section_ask_element_count(section); ++e) {
        std::vector<tag_t> objects;
        if (SC_section_ask_chained_objects(section, e, &objects))
            for (tag_t o : objects) parents->Insert(o);
        for (tag_t m : SC_section_ask_members(section, e))
            if (FEATURE_RECORD* f = CM_ask_feature_of_curve(m)) parents->Insert(OM_ask_object_tag(f));
    }
    return 0;
}

int askName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Extrude");
    return 0;
}

}  // namespace
}  // namespace Vemo

using Vemo::ExtrudeSheetAccess;

FEATURE_RECORD* EXTRUDE_SHEET_create(Vemo::CM_part* part, const EXTRUDE_SHEET_inputs_s& inputs) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    if (!inputs.section) ERROR_raise(__FILE__, __LINE__, MODL_ERR_NO_SECTION, "The extrusion has no section.");
    double d[3];
    if (!inputs.directionObject || !DIRR_ask_direction(inputs.directionObject, d))
        ERROR_raise(__FILE__, __LINE__, MODL_ERR_NO_DIRECTION, "The extrusion has no direction object.");
    FEATURE_RECORD* record = EXTRUDE_create_of_class(Vemo::EXTRUDE_SHEET_parmsClassId, inputs.section, d,
                                                     inputs.startText, inputs.endText);
    ExtrudeSheetAccess::set(ExtrudeSheetAccess::parms(record), inputs);
    CM_include_frec(record, true);
    if (int code = CM_apply_frec(record, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return record;
}

bool EXTRUDE_is_sheet_extrusion(const FEATURE_RECORD* record) {
    Vemo::FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && Vemo::OM::IsSubClass(p->GetClassId(), Vemo::EXTRUDE_SHEET_parmsClassId);
}

void EXTRUDE_SHEET_ask_inputs(const FEATURE_RECORD* record, tag_t* directionObject, double tolerances[3],
                              std::vector<int>* leftOut) {
    Vemo::EXTRUDE_SHEET_parms* p = ExtrudeSheetAccess::parms(record);
    if (directionObject) *directionObject = ExtrudeSheetAccess::direction(p);
    if (tolerances)
        for (int i = 0; i < 3; ++i) tolerances[i] = ExtrudeSheetAccess::tolerances(p)[i];
    if (leftOut) *leftOut = ExtrudeSheetAccess::leftOut(p);
}

std::vector<tag_t> EXTRUDE_SHEET_ask_bodies(const FEATURE_RECORD* record) {
    std::vector<tag_t> out;
    if (tag_t own = FREC_ask_body(record)) out.push_back(own);
    for (tag_t b : ExtrudeSheetAccess::bodies(ExtrudeSheetAccess::parms(record)))
        if (b && Vemo::OM::TAG_ask_pointer_of_tag(b)) out.push_back(b);
    return out;
}

// Curves and sections for programs and journals: the part's curve
// collection ("CurveCollection.CreateLine", a line of the part between two
// points given in the part's coordinates) and the curves a section holds
// ("Section.AddCurves": the curves and edges picked by the journal, as one
// element of the section chained within the section's own tolerances).
// Every member runs as a journalled call, so a recording replays it.
#include <vector>

#include "jam_internal.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"

namespace Vemo {
namespace {

JAM_type_class_s* g_curves = nullptr;
JAM_type_class_s* g_section = nullptr;
JAM_type_class_s* g_curvesLine = nullptr;
JAM_type_class_s* g_curvesTaggedObject = nullptr;
JAM_type_struct_s* g_curvesPoint3d = nullptr;

void createCurveLineAdapter(JAM::Call& call);
void addCurvesAdapter(JAM::Call& call);

}  // namespace
}  // namespace Vemo

using namespace Vemo;

int XJA_CURVE_COLLECTION_create_line(void* part, const double start[3], const double end[3], tag_t* line) {
    return JAM::Internal::RunHostBody(
        g_curves, 0, "CreateLine", createCurveLineAdapter,
        [&] {
            JAM_this_ptr(part);
            JAM_in_struct(g_curvesPoint3d, start, "startpoint");
            JAM_in_struct(g_curvesPoint3d, end, "endpoint");
            JAM_result_tag(g_curvesLine, line, "line");
        },
        [&] {
            if (!start || !end || !line) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            PART_part* p = JAM::Internal::PartOfObject(part, "collection");
            // A line is made in the work part: the collection's part is it
            // for the time of the call.
            JAM::Internal::InWorkPart(p, [&] { *line = CURVE_create_line(start, end); });
        });
}

int XJA_SECTION_add_curves(void* section, int count, const tag_t* curves) {
    return JAM::Internal::RunHostBody(
        g_section, 0, "AddCurves", addCurvesAdapter,
        [&] {
            JAM_this_ptr(section);
            JAM_in_tag_array(g_curvesTaggedObject, count, curves, "curves");
        },
        [&] {
            if (!section) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            auto* o = static_cast<OM::Object*>(section);
            if (!OM::IsSubClass(o->GetClassId(), SC_sectionClassId))
                JAM::Internal::Raise(JAM_ERR_WRONG_CLASS, "the object is not a section");
            if (count < 0 || (count > 0 && !curves)) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            if (count == 0) JAM::Internal::Raise(ERROR_INVALID_ARGUMENT, "a section needs at least one curve or edge");
            // Everything is checked before the section changes: a refused
            // object leaves it as it was.
            for (int i = 0; i < count; ++i) {
                int type = 0, subtype = 0;
                OBJ_ask_type_and_subtype(curves[i], &type, &subtype);
                const bool edge = type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_EDGE;
                if (!edge && !CURVE_is_curve(curves[i]))
                    JAM::Internal::Raise(ERROR_INVALID_ARGUMENT, "object %d of %d (#%u) is neither a curve nor an edge",
                                         i + 1, count, static_cast<unsigned>(curves[i]));
            }
            const tag_t s = OM::OM_ask_object_tag(o);
            double tolerances[3];
            SC_section_ask_tolerances(s, tolerances);
            SC_section_add_curves_rule(s, std::vector<tag_t>(curves, curves + count), tolerances[0], tolerances[1],
                                       tolerances[2], nullptr);
        });
}

namespace Vemo {
namespace {

void createCurveLineAdapter(JAM::Call& call) {
    call.SetResult(XJA_CURVE_COLLECTION_create_line(call.Object(), call.InStruct(0), call.InStruct(1),
                                                    call.Out<tag_t>(2)));
}

void addCurvesAdapter(JAM::Call& call) {
    call.SetResult(XJA_SECTION_add_curves(call.Object(), call.InArrayCount(0), call.InTagArray(0)));
}

struct CurveAutomation {
    CurveAutomation() {
        g_curves = JAM_create_class("CurveCollection", "TaggedObjectCollection");
        JAM_declare_object_class(g_curves, "Vemo::PART_part");
        g_section = JAM_create_class("Section", "TaggedObject");
        JAM_declare_object_class(g_section, "Vemo::SC_section");
        g_curvesLine = JAM_lookup_or_create_class("Line");
        g_curvesTaggedObject = JAM_lookup_or_create_class("TaggedObject");
        g_curvesPoint3d = JAM_lookup_struct("Point3d");
        JAM_declare_call_adapter(g_curves, 0, "CreateLine", createCurveLineAdapter);
        JAM_declare_call_adapter(g_section, 0, "AddCurves", addCurvesAdapter);
    }
} g_curveAutomation;

}  // namespace
}  // namespace Vemo

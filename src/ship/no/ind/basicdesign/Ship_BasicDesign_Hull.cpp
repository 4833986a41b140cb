// The hull plate system: the offset hull surface, trimmed only by the
// boundaries it is given, labelled, never thickened.
#include <strings.h>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_Hull_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/body_topology.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/object.h"
#include "vemo/om_check.h"
#include "vemo/om_class.h"
#include "vemo/om_set.h"
#include "vemo/parent_select.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

// Turns the hull's mould faces, or one sheet body, into the hull sheet and answers questions about
// its surface. CreateBody gathers kernel faces, makes a sheet, offsets it, sets the single region
// point and only then finishes the body. GetMoldFaceInfo starts from the same face lists but
// evaluates a normal instead of building anything. IsFromHull works from an object alone, without
// a hull instance.
char* Hull::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.Hull"); }

char* Hull::ask_name_prefix() const { return SM_string_copy("Hull"); }

// The returned kernel faces and the optional host faces are filled in step, so index i means the
// same face in both lists.
std::vector<tag_t> Hull::MoldKernelFaces(std::vector<tag_t>* hostFaces) const {
    std::vector<tag_t> kernelFaces;
    if (!m_moldFaces) return kernelFaces;
    for (tag_t face : SC_ask_faces(OM_ask_object_tag(m_moldFaces))) {
        const tag_t resolved = Utils::AskZanEidOfTaggedObject(face);
        const tag_t kernel = resolved ? TOPOL_ask_kernel_entity(resolved) : NULL_TAG;
        // A face that does not resolve, or has no kernel entity, is left out of both lists. The
        // result can therefore be shorter than the collector, or empty.
        if (!kernel) continue;
        kernelFaces.push_back(kernel);
        if (hostFaces) hostFaces->push_back(resolved);
    }
    return kernelFaces;
}

int Hull::CreateBody(const FEATURE_RECORD* record, int, int* body) {
    if (body) *body = 0;
    int sheet = 0;
    Math::Point3 base{0, 0, 0};
    if (m_type == JA_HULL_BUILDER_types_Faces && m_moldFaces) {
        std::vector<tag_t> hostFaces;
        const std::vector<tag_t> faces = MoldKernelFaces(&hostFaces);
        int n = 0;
        tag_t* sheets = nullptr;
        // The empty test comes first, so the kernel call is never made with no faces. If the call
        // fails or gives no sheet, sheet stays 0 and no error is raised here.
        if (!faces.empty() &&
            QG_FACE_make_sheet_bodies(static_cast<int>(faces.size()), faces.data(), &n, &sheets) == 0 && n > 0) {
            sheet = static_cast<int>(sheets[0]);
            // Faces that fall apart into several sheets: the first is the hull.
            if (n > 1) QG_ENTITY_delete(n - 1, sheets + 1);
            strip_zan_body(sheets[0]);
            // The centre is taken from the host faces, not from the new sheet, and guides the
            // offset. The later call with true gives the base centre, which becomes the region
            // point.
            const Math::Point3 centre =
                Utils::AskBoundingBoxCentre(static_cast<int>(hostFaces.size()), hostFaces.data(), false);
            OffsetTransQGSheetBody(sheet, &centre, nullptr);
            base = Utils::AskBoundingBoxCentre(static_cast<int>(hostFaces.size()), hostFaces.data(), true);
        }
        // This frees the array of tags only; the first sheet lives on as the hull. It also runs
        // when the array was never filled.
        SM_free(sheets);
    } else if (m_type == JA_HULL_BUILDER_types_SheetBody && m_moldFaceSheet) {
        sheet = CreateOffsetSheetCopy(m_moldFaceSheet);
        if (sheet) base = Utils::AskEntityBoundingBoxCentre(Utils::AskZanEidOfTaggedObject(m_moldFaceSheet), true);
    }
    // Without a sheet the method still returns 0, with the output at 0 and the region points as
    // they were. Callers have to look at the body, not at the return value.
    if (!sheet) return 0;
    // The hull's region is always the one under its own mould faces.
    SetRegionsPointCount(1);
    // The count is set before the point, so that entry 0 exists when it is written.
    SetNthRegionsPoint(0, base);
    FinishBody(record, sheet, true, false, body);
    return 0;
}

// For faces, the normal is taken where the hull comes closest to the centre of the faces' bounding
// box, since that centre need not lie on a curved surface.
bool Hull::GetMoldFaceInfo(Math::Point3* point, Math::Vector3* normal) const {
    if (m_type == JA_HULL_BUILDER_types_Faces && m_moldFaces) {
        std::vector<tag_t> hostFaces;
        const std::vector<tag_t> faces = MoldKernelFaces(&hostFaces);
        if (!faces.empty()) {
            const Math::Point3 centre =
                Utils::AskBoundingBoxCentre(static_cast<int>(hostFaces.size()), hostFaces.data(), false);
            // The centre is in part units and the kernel search needs its own. With a factor of
            // 0.001, for example, a centre at x = 12000 is searched from x = 12.
            const double s = Units::PartToKernel();
            const double at[3] = {centre.x * s, centre.y * s, centre.z * s};
            QG_TOPOL_range_o_t options{1, 0, 0.0, 0.0, 0, 0};
            int result = 0;
            QG_range_array_1_t range{};
            if (QG_TOPOL_range_array_vector(static_cast<int>(faces.size()), faces.data(), at, &options, &result,
                                            &range) == 0 &&
                result == QG_range_result_found) {
                // The search answers with an index into the array it was given, so faces must stay
                // unchanged between the call and this lookup.
                const tag_t face = faces[static_cast<std::size_t>(range.index)];
                tag_t surf = NULL_TAG;
                logical orientation = 1;
                double uv[2], p[3], n[3];
                if (QG_FACE_ask_oriented_surf(face, &surf, &orientation) == 0 && surf &&
                    QG_SURF_parameterise_vector(surf, range.range.end.vector, uv) == 0 &&
                    QG_SURF_eval_with_normal(surf, uv[0], uv[1], 0, 0, 0, p, n) == 0) {
                    // The surface normal can point against the face. With orientation 0, a surface
                    // normal of (0, 0, 1) is answered as (0, 0, -1).
                    const double sign = orientation ? 1.0 : -1.0;
                    // The point answered is the box centre in part units, not the closest point on
                    // the face.
                    if (point) *point = centre;
                    if (normal) *normal = {sign * n[0], sign * n[1], sign * n[2]};
                    return true;
                }
            }
        }
    } else if (m_type == JA_HULL_BUILDER_types_SheetBody && m_moldFaceSheet) {
        return GetSheetOrPlaneMoldFaceInfo(0, m_moldFaceSheet, NULL_TAG, point, normal);
    }
    // Every failed step in the faces branch ends here too, so the outputs always hold a value;
    // false tells the caller that it is only a default.
    if (point) *point = {0, 0, 0};
    if (normal) *normal = {0, 0, 1};
    return false;
}

// The owning feature is asked first. The text attribute on the kernel body is the fallback for a
// body whose feature is no hull or that has no feature, and its case is ignored.
bool Hull::IsFromHull(tag_t object) {
    if (!object || !OM::TAG_ask_pointer_of_tag(object)) return false;
    tag_t body = object;
    // A solid body is used as it stands; for anything else, such as a face, the body that holds it
    // is looked up.
    if (OBJ_ask_type(object) != OBJ_TYPE_SOLID_BODY) body = TOPOL_ask_body(object);
    if (!body) return false;
    if (FEATURE_RECORD* record = FREC_ask_frec_of_object(body)) {
        const FEATURE_PARMS* parms = record->GetParms();
        if (parms && OM::IsSubClass(parms->GetClassId(), HullClassId)) return true;
    }
    UString type;
    const tag_t kernel = SOLID_ask_kernel_body(body);
    return kernel && Utils::AskBodyTypeAttribute(static_cast<int>(kernel), type) &&
           strcasecmp(type.utf8_str(), "Hull") == 0;
}

void Hull::ImplementCheck(const FEATURE_RECORD* record, OM_check_control_s* control) const {
    if (!control) return;
    if (m_type == JA_HULL_BUILDER_types_Faces && !m_moldFaces)
        ReportCheck(control, m_moldFacesAttId, record, "mold faces collector is NULL");
    if (m_type == JA_HULL_BUILDER_types_SheetBody && !m_moldFaceSheet)
        ReportCheck(control, m_moldFaceSheetAttId, record, "mold face sheet is NULL");
}

void Hull::ImplementGetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    // The collector is tested before its tag is asked for, while the sheet below is already a tag
    // and can be passed on even when null.
    if (m_type == JA_HULL_BUILDER_types_Faces && m_moldFaces)
        GetParentsOfTag(record, OM_ask_object_tag(m_moldFaces), mode, parents);
    if (m_type == JA_HULL_BUILDER_types_SheetBody) GetParentsOfTag(record, m_moldFaceSheet, mode, parents);
}

void Hull::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>&,
                            std::vector<UString>&) const {}

void Hull::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    if (!count || !parents) return;
    if (m_type == JA_HULL_BUILDER_types_Faces && m_moldFaces)
        CMCP_append_parent_select(parents, count, OM_ask_object_tag(m_moldFaces), "Mold Faces");
    else
        AddSheetOrPlaneUiParent(0, m_moldFaceSheet, NULL_TAG, count, parents);
}

void Hull::ImplementProcessDeleteLinks(const FEATURE_RECORD*, bool, OM::Set*, bool* goOn) {
    ImplementKindProcessDeleteLinks(goOn);
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo

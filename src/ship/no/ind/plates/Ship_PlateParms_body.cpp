// Body creation of the plate feature: a created plate gathers its inputs into
// the plate engine's records, runs the region path or the neat-trim path and
// finishes the solid (face labels, the mould-face attribute); an adopted
// plate takes a copy of an existing solid and keeps its stock thickness in
// step with it.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "ship/no/ind/Ship_PlateParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/plates/Ship_PlateUtil_internal.h"
#include "ship/no/ind/rules/Ship_MaterialData.h"
#include "vemo/body_topology.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// Builds the plate's solid for the feature manager, either from boundary inputs or as a copy of an
// existing body. CreateBody validates the parameters, picks one of two builders by plate type, and
// hands back the resulting kernel body with a return code. The create builder turns expressions
// and collectors into plain records, lets the engine choose a region of the mould sheet, then
// labels the faces. The adopt builder copies and relabels a body, then may update the shared stock
// object from the measured thickness.
const int kBodyBoundaryNotClosed = 3685206;
const int kBodyIsNotValid = 3685211;
const int kAdoptedFirstLabel = 20;

// A missing expression reads as 0.0, so an unset offset behaves like a zero offset.
double PlateBodyValueOf(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

// The kernel body a build makes reaches the record through CreateBody's
// output, which the feature manager makes the record's body; a build that
// makes none leaves the record no tool body either.
void ClearToolBodies(const FEATURE_RECORD* record) {
    FREC_set_tool_bodies(const_cast<FEATURE_RECORD*>(record), 0, nullptr);
}

}  // namespace

int PlateParms::CreateBody(const FEATURE_RECORD* record, int mode, int* body) {
    if (body) *body = 0;
    // A validation failure returns before any geometry is made, with the output body already set
    // to 0.
    if (int code = ValidateParms()) return code;
    int made = 0;
    int code = m_plateType == JA_PLATE_BUILDER_types_Create ? CreatePlateBody(record, mode, &made)
                                                            : AdoptPlateBody(record, mode, &made);
    AssignQGAttribute(static_cast<tag_t>(made));
    if (body) *body = made;
    return code;
}

// Lengths go into the records in part units and the engine scales them; only the tolerance is
// converted here.
int PlateParms::CreatePlateBody(const FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    PlateUtil_thickenData_t thicken;
    if (m_plateStock) {
        thicken.thickness = PlateBodyValueOf(m_plateStock->GetThickness());
        thicken.oppositeThickness = PlateBodyValueOf(m_plateStock->GetOppositeThickness());
        thicken.mode = m_plateStock->GetThickenOption();
    }
    thicken.offset = PlateBodyValueOf(m_moldFaceOffset);
    thicken.flip = m_flipDirection;
    // Non-zero asks for a solid; zero would only offset the sheet.
    thicken.thicken = 1;

    std::vector<PlateUtil_OffsetBoundaryData_t> boundaries;
    if (const PlateBoundaryList* list = m_facePlaneBoundaryObjects) {
        for (int j = 0; j < list->GetNumOffsetBoundaryObjs(); ++j) {
            SC_collector* collector = list->GetNthOffsetBoundaryObjs(j);
            if (!collector) continue;
            PlateUtil_OffsetBoundaryData_t entry;
            for (tag_t member : PlateUtil_GetSortedEntitiesFromSc(OM_ask_object_tag(collector))) {
                tag_t plane = NULL_TAG;
                // Tested before the plain face case so that a datum plane's face reference is
                // stored as the plane itself. Members that are neither are dropped.
                if (DATUM_is_a_datum_fref(member, &plane))
                    entry.objects.push_back(plane);
                else if (tag_t face = FACEREF_ask_face(member))
                    entry.objects.push_back(face);
            }
            // A collector with no usable members adds no entry, so it does not by itself rule out
            // the region path below.
            if (entry.objects.empty()) continue;
            // Offsets and flips follow the collector's index, also past
            // skipped collectors.
            entry.offset = j < list->GetNumDistanceExps() ? PlateBodyValueOf(list->GetNthDistanceExps(j)) : 0.0;
            // An index past the end of either list falls back to no offset or no flip: with three
            // collectors and two distances, collector 2 gets 0.0.
            entry.flip = j < list->GetNumFlipFlags() ? list->GetNthFlipFlags(j) : false;
            boundaries.push_back(entry);
        }
    }
    // Each body boundary adds an entry with zero offset and no flip, even if no faces are found,
    // so having one at all selects the neat-trim path.
    for (int j = 0; j < GetNumOfBodyBoundary(); ++j) {
        PlateUtil_OffsetBoundaryData_t entry;
        entry.objects = PlateUtil_AskBodyFaces(PlateUtil_AskBodyOfReference(GetNthBodyBoundary(j)));
        boundaries.push_back(entry);
    }

    const tag_t direction =
        m_projectionType == JA_PROJECTION_OPTIONS_direction_type_Vector ||
                m_projectionType == JA_PROJECTION_OPTIONS_direction_type_Along
            ? m_vectorTag
            : NULL_TAG;
    // Without a region record this stays at its defaults: no boundaries and region number 0.
    PlateUtil_RegionData_t stored;
    if (m_plateRegionData) m_plateRegionData->GetData(&stored);
    const double tolerance = m_distanceTolerance * Units::PartToKernel();
    const tag_t mould = m_moldFace ? OM_ask_object_tag(m_moldFace) : NULL_TAG;
    const tag_t section = m_curveBoundary ? OM_ask_object_tag(m_curveBoundary) : NULL_TAG;
    std::vector<tag_t> sectionObjects;
    if (section) sectionObjects = PlateUtil_GetObjectsFromSection(section);

    PlateUtil_FaceLabelMap labels;
    PlateUtil_RegionData_t used;
    tag_t made = NULL_TAG;
    int code = 0;
    // The region path needs a section that yields objects and no face, plane or body boundaries.
    // Every other mix goes to neat trim, the only path that receives the region option.
    if (section && !sectionObjects.empty() && boundaries.empty()) {
        code = PlateUtil_CreatePlateBodyFromRegions(mould, boundaries, section, m_projectionType, direction, tolerance,
                                                    stored, &thicken, 0, &made, &used, labels);
    } else {
        code = PlateUtil_CreatePlateBodyByNeatTrim(mould, section, m_projectionType, direction, boundaries, tolerance,
                                                   stored, thicken, 0, &made, m_regionOption, &used, labels);
    }
    // Failure is judged by the missing body, not by the code. If the engine made nothing yet
    // reported 0, the boundary error is substituted so the caller still sees a failure.
    if (!made) {
        ClearToolBodies(record);
        return code ? code : kBodyBoundaryNotClosed;
    }

    // Runs before labelling, so that labels are given to the faces that remain afterwards.
    QG_TOPOL_delete_redundant(made);
    if (m_plateRegionData) m_plateRegionData->SetData(&stored);

    PlateUtil_LabelPlateFaces(made, record, labels);
    // The region attribute is temporary engine data, so it is stripped from the finished body; if
    // its definition is not found there is nothing to strip.
    if (tag_t regionAttdef = PlateDetail::FindAttdef(PlateUtil_RegionEntityAttr)) {
        int deleted = 0;
        QG_ENTITY_delete_attribs(made, regionAttdef, &deleted);
    }
    *body = static_cast<int>(made);
    return code;
}

int PlateParms::AdoptPlateBody(const FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    const tag_t adopted = PlateUtil_AskBodyOfReference(m_adoptionBody);
    if (!adopted || !OBJ_is_alive(adopted)) return kBodyIsNotValid;
    const tag_t kernel = TOPOL_ask_kernel_entity(adopted);
    tag_t copy = NULL_TAG;
    // The copy stays null both when there is no kernel entity and when copying fails, so one test
    // below covers both.
    if (kernel) PLATE_GUARDED(QG_ENTITY_copy(kernel, &copy));
    if (!copy) {
        ClearToolBodies(record);
        return kBodyIsNotValid;
    }
    // The copy carries the adopted body's labels; it takes the plate's own.
    const std::vector<tag_t> faces = Kernel::BodyFaces(copy);
    // Labels run upward from 20 in face order: a six-face body gets 20 to 25.
    for (std::size_t i = 0; i < faces.size(); ++i)
        FREF_set_face_label_of_face(faces[i], record, kAdoptedFirstLabel + static_cast<int>(i));
    *body = static_cast<int>(copy);
    // A suppressed record still returns its labelled copy; only the stock update is skipped.
    if (FREC_is_suppressed(record)) return 0;

    const std::vector<double> measured = AdoptedBodyThickness();
    if (measured.empty() || !m_plateStock) return 0;
    const double t = measured[0];
    // Both values are in part units, so the tolerance is used unscaled. With a stock of 10, a
    // measured 12 and a tolerance of 0.01, the update goes ahead.
    if (std::fabs(t - StockThickness()) <= m_distanceTolerance) return 0;
    const auto* table = dynamic_cast<const SteelMaterialData*>(MaterialDataManager::GetInstance().GetMaterialData(0));
    int index = -1;
    // The stock changes only if the table lists the measured thickness for this material and
    // grade. Otherwise it keeps its old value and the adoption still succeeds.
    if (table && table->GetThicknessIndexInTable(m_plateStock->GetMaterialName(), m_plateStock->GetMaterialGradeName(),
                                                 t, &index)) {
        if (EXP_expression* thickness = m_plateStock->GetThickness()) {
            PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(thickness));
            EXP_edit_hidden_exp(part ? OM_ask_object_tag(part) : NULL_TAG, thickness, EXP_format_value(t).utf8_str());
        }
        // Set together with the expression so that the chosen table row and the thickness value
        // agree.
        m_plateStock->SetThicknessOption(index);
    }
    return 0;
}

// Returns an empty list when the body or its mould face is missing, which the caller takes as
// nothing to compare.
std::vector<double> PlateParms::AdoptedBodyThickness() const {
    const tag_t adopted = PlateUtil_AskBodyOfReference(m_adoptionBody);
    if (!adopted || !m_adoptionBodiesMoldFace) return {};
    return PlateUtil_AskBodyThickness(std::set<tag_t>{adopted}, OM_ask_object_tag(m_adoptionBodiesMoldFace));
}

double PlateParms::StockThickness() const {
    return m_plateStock ? PlateBodyValueOf(m_plateStock->GetThickness()) : 0.0;
}

}  // namespace Ship
}  // namespace Vemo

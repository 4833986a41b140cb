// The marking curves of an older marking-line record: where the marked body's
// base-line faces meet its moulding-line faces, imprinted on sheets of the
// plate's cutting-side faces, chained, given a side indicator and the
// marking-curve attributes.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MarkingLine_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_contact.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/marking/MarkingLineUtils.h"
#include "ship/no/ind/marking/MarkingLineUtils_services.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesignData_marks.h"
#include "ship/no/ind/rules/shipzr_string_attributes.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/curve_join.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/object.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/link.h"
#include "vemo/link_curve.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace K = Vemo::Ship::Kernel;

namespace Vemo {
namespace Ship {

namespace {

const char kOlderCurvesSource[] = "src/ship/no/ind/marking/Ship_MarkingLine_curves.cpp";
const char kOlderRole[] = "RAREVIRE/MK_TYPE";
const int kOlderHiddenLayer = 257;


std::string OlderDefault(const char* key) {
    std::string value;
    ReadCustomerDefault(key, &value);
    return value;
}

// What the face of the marked body is for the marks, from its host marks:
// "MOLDINGLINE", "BASELINE", or "" for neither.
std::string OlderRoleOf(tag_t face, bool profile, const std::string& cuttingName) {
    const std::string type = MarkingLineUtils::StringAttributeText(face, "MK_TYPE");
    using MarkingLineUtils::SameTextIgnoringCase;
    if (!profile && !cuttingName.empty() &&
        SameTextIgnoringCase(MarkingLineUtils::StringAttributeText(face, "MK_SIDE"), cuttingName))
        return "MOLDINGLINE";
    if (MarkingLineUtils::SameTextIgnoringCase(type, "BASELINE")) return "BASELINE";
    if (profile && MarkingLineUtils::SameTextIgnoringCase(type, "MOLDINGLINE")) return "MOLDINGLINE";
    return "";
}

// A kernel copy of the marked body where the work part sees it, its faces
// stamped with their roles. The roles go onto the copy only: the marked
// body keeps the marks its maker gave it (a stiffener's moulding-line face
// stays marked so), whatever the computation does.
tag_t OlderRoledCopy(tag_t body, MarkSteps::KernelTemporaries& scratch, std::set<tag_t>& molding,
                     std::set<tag_t>& base) {
    const bool profile = [&] {
        const std::string id = OlderDefault("PMAN_Ship_Feature_Identifier_Profile");
        return !id.empty() && MarkingLineUtils::StringAttributeText(body, "SA_TYPE") == id;
    }();
    const std::string cuttingName = OlderDefault("PMAN_Ship_Manufacturing_Cutting_Face_Name");
    const tag_t kernelBody = K::Of(body);
    if (!kernelBody) ERROR_raise(kOlderCurvesSource, __LINE__, 3685053, "No marking edge curves.");
    // The host faces by their kernel faces, in the kernel's order, which
    // the copy keeps.
    const std::vector<tag_t> kernelFaces = K::BodyFaces(kernelBody);
    std::vector<std::string> roles;
    for (tag_t k : kernelFaces) {
        const tag_t host = K::HostOf(k);
        roles.push_back(host ? OlderRoleOf(host, profile, cuttingName) : "");
    }
    const tag_t copy = scratch.Keep(MarkSteps::CopyBodyInWorkPart(body));
    const std::vector<tag_t> copyFaces = K::BodyFaces(copy);
    if (copyFaces.size() != kernelFaces.size())
        ERROR_raise(kOlderCurvesSource, __LINE__, 3685053, "No marking edge curves.");
    for (size_t i = 0; i < copyFaces.size(); ++i) {
        char* had = SHIP_UTILS_get_qg_attr_value(copyFaces[i], kOlderRole, 0);
        const std::string was = had ? had : "";
        SM_free(had);
        if (!roles[i].empty()) {
            SHIP_UTILS_set_qg_type_attr(copyFaces[i], kOlderRole, 0, roles[i].c_str());
        } else if (was == "MOLDINGLINE") {
            tag_t definition = NULL_TAG;
            QG_ATTDEF_find(kOlderRole, &definition);
            int deleted = 0;
            if (definition) QG_ENTITY_delete_attribs(copyFaces[i], definition, &deleted);
        }
        const std::string role = roles[i].empty() ? (was == "MOLDINGLINE" ? "" : was) : roles[i];
        if (role == "MOLDINGLINE") molding.insert(copyFaces[i]);
        if (role == "BASELINE") base.insert(copyFaces[i]);
    }
    return copy;
}

// The midpoint (kernel units) of an edge's curve; false without a curve.
bool OlderEdgeMidpoint(tag_t edge, tag_t* curve, double mid[3]) {
    *curve = NULL_TAG;
    QGP_EDGE_ask_curve(edge, curve);
    if (!*curve) return false;
    QG_INTERVAL_t interval{};
    QG_CURVE_ask_interval(*curve, &interval);
    return QG_CURVE_eval(*curve, 0.5 * (interval.value[0] + interval.value[1]), 0, mid) == 0;
}

// The new edges of an imprint that do not lie along the sheet's rim, as
// kernel curves. Each new edge is judged on its own by its midpoint against
// the curves of the rim as it was before the imprint: one edge along the rim
// says nothing of the next.
void OlderImprintOnSheet(tag_t sheet, const std::vector<tag_t>& curves, double tol,
                         MarkSteps::KernelTemporaries& scratch,
                         std::vector<tag_t>& out) {
    if (curves.empty()) return;
    std::vector<tag_t> rim;
    for (tag_t edge : K::BodyEdges(sheet)) {
        if (K::EdgeFaces(edge).size() != 1) continue;
        tag_t curve = NULL_TAG;
        QGP_EDGE_ask_curve(edge, &curve);
        if (curve) rim.push_back(scratch.Keep(curve));
    }
    int n = 0;
    tag_t* edges = nullptr;
    QG_BODY_imprint_curves_normal(sheet, static_cast<int>(curves.size()), curves.data(), tol, &n, &edges);
    std::vector<tag_t> made(edges, edges + n);
    SM_free(edges);
    for (tag_t edge : made) {
        tag_t curve = NULL_TAG;
        double mid[3];
        if (!K::Alive(edge) || !OlderEdgeMidpoint(edge, &curve, mid)) continue;
        scratch.Keep(curve);
        bool onRim = false;
        for (tag_t r : rim) {
            int res = 0;
            QG_range_1_t range{};
            QG_GEOM_range_vector(r, mid, nullptr, &res, &range);
            if (res == QG_range_result_found && range.distance <= tol) onRim = true;
        }
        if (!onRim) out.push_back(curve);
    }
}

// Nearest points of a face and a sheet's faces: their unit normals' dot
// product; false when the kernel finds no pair.
bool OlderFacingDot(tag_t face, tag_t sheet, double* dot) {
    const std::vector<tag_t> sheetFaces = K::BodyFaces(sheet);
    if (sheetFaces.empty()) return false;
    int res = 0;
    QG_range_array_2_t r{};
    QG_TOPOL_range_array(1, &face, static_cast<int>(sheetFaces.size()), sheetFaces.data(), nullptr, &res, &r);
    if (res != QG_range_result_found) return false;
    double pa[3], pb[3], na[3], nb[3];
    for (int i = 0; i < 3; ++i) pa[i] = r.range.ends[0].vector[i], pb[i] = r.range.ends[1].vector[i];
    QGP_FACE_evaluate_normal(face, pa, na);
    QGP_FACE_evaluate_normal(sheetFaces[r.index[1]], pb, nb);
    *dot = K::Dot(na, nb);
    return true;
}

void OlderStampChain(const std::vector<tag_t>& chain, tag_t body, const double direction[3]) {
    const std::string lineName = OlderDefault("PMAN_Ship_Manufacturing_Marking_Line_Name");
    const std::string source = MarkingLineDesignData::SourceText(body);
    const int color = PMAN_ask_int("PMAN_Ship_Manufacturing_Attachment_Marking_Line_Color");
    const int width = PMAN_ask_int("PMAN_Ship_Manufacturing_Attachment_Marking_Line_Width");
    const int font = PMAN_ask_int("PMAN_Ship_Manufacturing_Attachment_Marking_Line_Font");
    // No "-0.000000" in the text: components that are nothing are 0.
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = std::fabs(direction[i]) < 1e-10 ? 0.0 : direction[i];
    for (tag_t curve : chain) {
        Attr::DeleteUserAttribute(curve, "MK_TYPE", Attr::TYPE_STRING);
        SHIP_UTILS_SetAttributeValue(curve, "MK_TYPE", UString(lineName));
        SHIP_UTILS_SetAttributeValue(curve, "MK_VECTOR",
                                     UString(FormatC("%f,%f,%f", v[0], v[1], v[2])));
        SHIP_UTILS_SetAttributeValue(curve, "MK_SOURCE", UString(source));
        DISPLAY_set_color(curve, color);
        DISPLAY_set_line_width(curve, width);
        DISPLAY_set_line_font(curve, font);
    }
}

// Marks drawn for a plate of another component go into the plate's part as
// linked curves: a mark linked already follows through its link, the others
// are linked anew.
void OlderLinkIntoPlatePart(tag_t face, const std::vector<tag_t>& curves) {
    if (!face || !OCC_is_occurrence(face)) return;
    PART_part* target = PART_ask_part_of_object(OCC_ask_prototype(face));
    PART_part* work = CONTEXT_ask_work_part();
    if (!target || target == work) return;
    for (tag_t curve : curves) {
        if (!curve) continue;
        const std::vector<FEATURE_RECORD*> links = FERREL_ask_links_of_curve(curve);
        if (!links.empty()) {
            for (FEATURE_RECORD* link : links)
                if (const int code = FERREL_refresh_linked_curve(link))
                    ERROR_raise(kOlderCurvesSource, __LINE__, code,
                                "The linked marking curve cannot follow its curve.");
            continue;
        }
        tag_t xform = NULL_TAG;
        int code = FERREL_create_link_xform_between(NULL_TAG, OCC_ask_part_occ(face), target, &xform);
        FEATURE_RECORD* link = nullptr;
        if (!code) code = FERREL_create_linked_curve(target, curve, xform, &link);
        if (code)
            ERROR_raise(kOlderCurvesSource, __LINE__, code, "The marking curve cannot be linked into the plate's part.");
    }
}

// Moves the sheets (kernel) made of the plate's faces by the placement of
// the face's occurrence in the work part; sheets of the work part's own
// faces stay.
void PlaceSheetsInWorkPart(tag_t face, const std::vector<tag_t>& sheets) {
    double m[4][4];
    if (sheets.empty() || !MarkSteps::WorkPlacement(face, m)) return;
    tag_t transf = NULL_TAG;
    QG_TRANSF_create(m, &transf);
    try {
        for (tag_t sheet : sheets) QG_BODY_transform(sheet, transf, 0.0);
    } catch (...) {
        QG_ENTITY_delete(1, &transf);
        throw;
    }
    QG_ENTITY_delete(1, &transf);
}

// The plate's cutting-side faces (kernel) where the work part sees them:
// for a plate of a placed component, the same faces of a copy of the plate
// moved there (the contact test measures the plate's thickness through its
// body); the faces themselves otherwise.
std::vector<tag_t> PlateFacesInWorkPart(const std::vector<tag_t>& hostFaces, const std::vector<tag_t>& plateFaces,
                                        MarkSteps::KernelTemporaries& scratch) {
    double m[4][4];
    const tag_t face = hostFaces.front();
    if (!OCC_is_occurrence(face) || !MarkSteps::WorkPlacement(face, m)) return plateFaces;
    const tag_t body = TOPOL_ask_body(OCC_ask_prototype(face));
    const tag_t seen = body ? OCC_find_occurrence(OCC_ask_part_occ(face), body) : NULL_TAG;
    const tag_t copy = seen ? scratch.Keep(MarkSteps::CopyBodyInWorkPart(seen)) : NULL_TAG;
    if (!copy) return plateFaces;
    // The copy keeps the kernel's order of the faces.
    const std::vector<tag_t> own = K::BodyFaces(K::Of(body)), copied = K::BodyFaces(copy);
    std::vector<tag_t> placed;
    for (tag_t f : plateFaces) {
        const auto at = std::find(own.begin(), own.end(), f);
        if (at != own.end() && static_cast<size_t>(at - own.begin()) < copied.size())
            placed.push_back(copied[static_cast<size_t>(at - own.begin())]);
    }
    return placed;
}

}  // namespace

void MarkingLineData::CreateMarkingLines(bool hideOriginal, double tolerance, double angleTolerance) {
    // Host curves made before they are stored go again when the computation
    // fails.
    std::vector<tag_t> kept, symbols;
    bool handedOver = false;
    try {
        MarkSteps::KernelTemporaries scratch;
        // 1-2.
        std::vector<tag_t> plateFaces, hostFaces;
        for (tag_t ref : CuttingSideFaceReferences()) {
            const tag_t face = MOD_UI_disp_entity_of_ref(ref);
            if (const tag_t k = face ? K::Of(face) : NULL_TAG) plateFaces.push_back(k), hostFaces.push_back(face);
        }
        if (plateFaces.empty()) ERROR_raise(kOlderCurvesSource, __LINE__, 3685053, "No Cutting side face found.");
        // 3-4.
        std::set<tag_t> molding, base;
        const tag_t body = MarkedBody();
        const tag_t copy = OlderRoledCopy(body, scratch, molding, base);
        // 5.
        int nSheets = 0;
        tag_t* sheetArray = nullptr;
        MarkingLineUtils::MakeTangentSheetBodies(static_cast<int>(plateFaces.size()), plateFaces.data(), tolerance,
                                                 &nSheets, &sheetArray);
        const std::vector<tag_t> sheets(sheetArray, sheetArray + nSheets);
        SM_free(sheetArray);
        for (tag_t s : sheets) scratch.Keep(s);
        // The sheets lie where the plate's own part has its faces; the marked
        // body's copy where the work part sees it. A plate of a component
        // placed away from the origin is moved to where the work part sees
        // it too, so that the marks lie on the plate there.
        PlaceSheetsInWorkPart(hostFaces.front(), sheets);
        const std::vector<tag_t> placedFaces = PlateFacesInWorkPart(hostFaces, plateFaces, scratch);
        // 6.
        if (molding.empty() || base.empty())
            ERROR_raise(kOlderCurvesSource, __LINE__, 3685053, "No marking edge curves.");
        // 7.
        const double kernelTol = MODL_ask_distance_tolerance() * Units::PartToKernel();
        const double reach = tolerance * Units::PartToKernel();
        for (tag_t B : base) {
            if (!SHIP_UTILS_face_touches_any_plate(B, static_cast<int>(placedFaces.size()), placedFaces.data(), reach,
                                                   angleTolerance))
                continue;
            for (tag_t S : sheets) {
                double d = 0.0;
                if (!OlderFacingDot(B, S, &d)) continue;
                if (std::fabs(d + 1) > angleTolerance && std::fabs(d - 1) > angleTolerance) continue;
                for (tag_t M : molding) {
                    std::vector<tag_t> raw;
                    MarkingLineUtils::IntersectFacesDefault(M, B, tolerance, raw);
                    for (tag_t c : raw) scratch.Keep(c);
                    std::vector<tag_t> onSheet;
                    OlderImprintOnSheet(S, raw, kernelTol, scratch, onSheet);
                    MarkingLineUtils::CreateSimplifiedCurves(static_cast<int>(onSheet.size()), onSheet.data(),
                                                             MODL_ask_distance_tolerance(), kept);
                }
            }
        }
        // 8-9.
        std::vector<std::vector<tag_t>> chains;
        CURVE_sort_into_chains(static_cast<int>(kept.size()), kept.data(), tolerance, &chains);
        for (std::vector<tag_t>& chain : chains) {
            // The frame turns from the base-line faces to the moulding-line
            // faces, whose normals it turns round: the mark's direction and
            // the indicator's strokes point from the moulding line into the
            // marked body's thickness, as the design feature's marks do.
            double points[3][3], normals[2][3];
            if (!MarkingLineUtils::GetIndicatorFrame(chain.data(), static_cast<int>(chain.size()), base, molding,
                                                     tolerance, points, normals))
                continue;
            MarkingLineUtils::CreateIndicatorCurves(symbols, sheets.front(), tolerance, points, normals);
            OlderStampChain(chain, body, normals[0]);
        }
        // 10-11.
        SetCurves(static_cast<int>(kept.size()), kept.data(), static_cast<int>(symbols.size()), symbols.data());
        handedOver = true;
        PART_part* work = CONTEXT_ask_work_part();
        const int layer = hideOriginal ? kOlderHiddenLayer : (work ? PART_ask_work_layer(work) : 1);
        const std::vector<tag_t> stored = MarkingCurves();
        for (tag_t c : stored)
            if (c) PART_set_layer(c, layer);
        const std::vector<tag_t> storedSymbols(stored.end() - std::min(stored.size(), symbols.size()), stored.end());
        if (!storedSymbols.empty())
            MarkingLineUtils::SetMarkingLineSymbolAttributes(static_cast<int>(storedSymbols.size()),
                                                             storedSymbols.data());
        (void)copy;
        // 12.
        OlderLinkIntoPlatePart(hostFaces.back(), stored);
    } catch (Error::Exception& e) {
        // The record keeps the curves it had; the failure is reported, not
        // raised, so that the feature's other records still get theirs.
        e.SetLocation(kOlderCurvesSource, __LINE__);
        ERROR_report(e);
        e.Acknowledge();
        if (!handedOver) {
            for (const std::vector<tag_t>* made : {&kept, &symbols})
                for (tag_t c : *made)
                    if (c && OBJ_is_alive(c)) UPDATE_log_object_to_delete(c);
        }
    }
}

}  // namespace Ship
}  // namespace Vemo

// Side faces between the two sheets of a plate, the plate solid sewn from
// them, and the neat-trim path that makes a plate body in one call.
#include <algorithm>

#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "ship/no/ind/plates/Ship_PlateUtil_internal.h"
#include "vemo/face_label.h"
#include "vemo/kernel.h"
#include "vemo/kernel_session_marks.h"
#include "vemo/modeling.h"
#include "vemo/object.h"

namespace Vemo {
namespace Ship {

namespace {
namespace K = Kernel;
}  // namespace

// --- Side faces -----------------------------------------------------------------------------

void PlateUtil_CreateBoundaryToolSheets(const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries,
                                        double tolerance, std::vector<tag_t>& sheets,
                                        std::map<tag_t, tag_t>& objectToSheet) {
    // With no boundaries the outputs are emptied, while otherwise new entries are added to what
    // the caller passed in. Callers that reuse the containers must clear them first.
    if (boundaries.empty()) {
        sheets.clear();
        objectToSheet.clear();
        return;
    }
    const double k = PlateDetail::Scale();
    for (const auto& entry : boundaries)
        for (tag_t object : entry.objects) {
            // Starts at null for each object, so an object of another type, or one whose sheet
            // could not be made, is passed over at the check below instead of taking over the
            // previous sheet.
            tag_t sheet = NULL_TAG;
            int type = OBJ_ask_type(object);
            if (type == OBJ_TYPE_DATUM_PLANE)
                sheet = PlateUtil_CircularSheetOfPlane(object, entry.offset, entry.flip);
            else if (type == OBJ_TYPE_SOLID_BODY)
                sheet = PlateUtil_CreateOffsetFaceSheet(object, entry.offset * k, entry.flip, tolerance);
            if (!sheet) continue;
            // The list holds every sheet made, so cleanup should go by it. The map keeps the first
            // sheet for an object met twice, because emplace does not overwrite.
            sheets.push_back(sheet);
            objectToSheet.emplace(object, sheet);
        }
}

// Turns the direction object into a vector and hands over to the version that takes one. A null or
// unreadable direction gives its own error code before a curve or sheet is made.
int PlateUtil_CreateSectionToolSheetsAlong(tag_t section, tag_t direction, double tolerance,
                                           std::vector<tag_t>& sheets, std::map<tag_t, tag_t>& objectToSheet) {
    double d[3];
    if (!direction || !DIRR_ask_direction(direction, d)) return MODL_ERR_NO_DIRECTION;
    return PlateUtil_CreateSectionToolSheets(section, d, tolerance, sheets, objectToSheet);
}

int PlateUtil_CreateSectionToolSheets(tag_t section, const double direction[3], double tolerance,
                                      std::vector<tag_t>& sheets, std::map<tag_t, tag_t>& objectToSheet) {
    if (!section) return MODL_ERR_NO_SECTION;
    std::vector<PlateUtil_SectionCurveData_t> records = PlateUtil_GetSectionCurveData(section);
    // Conversion must give one curve per record, because the two lists are matched by index from
    // here on. On a count mismatch the curves made so far are deleted and nothing is added to the
    // outputs.
    std::vector<tag_t> curves = records.empty() ? std::vector<tag_t>() : PlateUtil_ConvertSectionCurves(records, tolerance);
    if (records.empty() || curves.size() != records.size()) {
        for (tag_t c : curves) PLATE_GUARDED(QG_ENTITY_delete(1, &c));
        return MODL_ERR_SECTION_CURVES;
    }
    std::vector<tag_t> wires;
    // Holds, for each wire, the index of its curve and record. If curve 1 of three gives no wire
    // and no error, wireRecord is {0, 2}, and the sheet of wires[1] is still credited to
    // records[2].source.
    std::vector<std::size_t> wireRecord;
    int code = 0;
    for (std::size_t i = 0; i < curves.size() && !code; ++i) {
        tag_t wire = NULL_TAG;
        // The wire covers the curve's own parameter range, so the range has to be asked before the
        // wire body is made. An error code here ends the loop, and the wires made before it are
        // still extruded.
        code = PLATE_GUARDED({
            QG_PARAM_sf_t param;
            QG_CURVE_ask_param(curves[i], &param);
            QG_make_wire_body_o_t options{2, 1e-6, 1, 1};
            QG_CURVE_make_wire_body(1, &curves[i], &param.range, &options, &wire, nullptr, nullptr, nullptr);
        });
        if (wire) {
            wires.push_back(wire);
            wireRecord.push_back(i);
        }
    }
    for (std::size_t w = 0; w < wires.size(); ++w) {
        tag_t sheet = NULL_TAG;
        code = PlateUtil_ExtrudeBody(wires[w], 500.0, &sheet, direction);
        if (!sheet) continue;
        sheets.push_back(sheet);
        objectToSheet.emplace(records[wireRecord[w]].source, sheet);
    }
    // Wires and curves are construction geometry owned by this function. The sheets are left to
    // the caller, who finds them in the list.
    PlateDetail::DeleteBodies(wires);
    for (tag_t c : curves) PLATE_GUARDED(QG_ENTITY_delete(1, &c));
    return code;
}

void PlateUtil_IntersectBodyCopies(std::vector<tag_t>& out, tag_t a, tag_t b) {
    out.clear();
    // A dead input gives an empty result without a message, so the caller sees it as no
    // intersection.
    if (!K::Alive(a) || !K::Alive(b)) return;
    tag_t ca = NULL_TAG, cb = NULL_TAG;
    // The intersection is run on copies so that a and b survive it. PlateUtil_CreateSidePieces
    // depends on this, as it passes the same slab again for the next sheet.
    int code = PLATE_GUARDED({
        QG_ENTITY_copy(a, &ca);
        QG_ENTITY_copy(b, &cb);
        int n = 0;
        tag_t* bodies = nullptr;
        QG_BODY_intersect_bodies(ca, 1, &cb, &n, &bodies);
        out = K::Take(n, bodies);
    });
    // After a failure the copies may still be there, so they are deleted here. The result is
    // emptied so that no half-made body reaches the caller.
    if (code) {
        PlateDetail::DeleteBodies({ca, cb});
        out.clear();
        ERROR_lprintf("The plate placement body needs to be extended.\n");
    }
}

void PlateUtil_CreateSidePieces(const std::map<tag_t, tag_t>& objectToSheet, tag_t slab, double tolerance,
                                std::vector<tag_t>& pieces, std::map<tag_t, tag_t>& pieceToObject) {
    pieces.clear();
    pieceToObject.clear();
    // Cuts each tool sheet down to the part inside the slab. One sheet can give several pieces,
    // and all of them map back to the same boundary object.
    for (const auto& [object, sheet] : objectToSheet) {
        std::vector<tag_t> made;
        PlateUtil_IntersectBodyCopies(made, sheet, slab);
        for (tag_t p : made) {
            pieces.push_back(p);
            pieceToObject.emplace(p, object);
        }
    }
    // Pieces that cross each other are split along their crossings, each
    // piece once by the faces of all the others as they were before any
    // split. A face whose box stays apart from the piece's (a piece of the
    // opposite boundary) cannot cross it and is passed over.
    std::vector<tag_t> copies(pieces.size(), NULL_TAG);
    // copies[i] is the unsplit twin of pieces[i]. With two crossing pieces, piece 0 is split by
    // the faces of copy 1 and piece 1 by those of copy 0, so the result does not depend on which
    // is split first. A failed copy leaves a null, which the loop below skips.
    for (std::size_t i = 0; i < pieces.size(); ++i) PLATE_GUARDED(QG_ENTITY_copy(pieces[i], &copies[i]));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::vector<tag_t> faces;
        for (std::size_t j = 0; j < copies.size(); ++j)
            if (j != i && copies[j])
                for (tag_t f : K::BodyFaces(copies[j]))
                    if (PlateDetail::BoxesMeet(pieces[i], f, tolerance)) faces.push_back(f);
        // A piece without near neighbours stays unsplit, and no imprint is run with an empty face
        // list.
        if (faces.empty()) continue;
        PLATE_GUARDED(QG_BODY_imprint_faces_of_bodies(pieces[i], static_cast<int>(faces.size()), faces.data(),
                                                      tolerance, nullptr, nullptr));
    }
    PlateDetail::DeleteBodies(copies);
}

std::vector<std::vector<double>> PlateUtil_SampleFaceEdgePoints(tag_t face) {
    std::vector<std::vector<double>> out;
    for (tag_t e : K::FaceEdges(face))
        for (auto& p : PlateUtil_SampleEdgePoints(e, 3)) out.push_back(p);
    return out;
}

// Picks from the split pieces the faces that rise from one side's sheet along the edge of its
// region. Results are added to the outputs, and a face without sample points is left out because
// neither flag gets set.
void PlateUtil_SelectSideFaces(const std::map<tag_t, tag_t>& pieceToObject, tag_t regionBody, tag_t sideSheet,
                               double tolerance, std::map<tag_t, tag_t>& faceToObject, std::vector<tag_t>& faces) {
    // One point is asked at a time, so a count of 1 means it lies on the entity within tolerance
    // and 0 means it does not.
    auto on = [tolerance](const std::vector<double>& point, tag_t entity) {
        return PlateUtil_CountPointsOnEntity({point}, entity, tolerance) == 1;
    };
    for (const auto& [piece, object] : pieceToObject)
        for (tag_t face : K::BodyFaces(piece)) {
            // A side face has some of its points on the side's sheet, not
            // all, and one at least on the region: the points are ranged
            // until that is known.
            const std::vector<std::vector<double>> points = PlateUtil_SampleFaceEdgePoints(face);
            bool someOn = false, someOff = false;
            for (std::size_t i = 0; i < points.size() && !(someOn && someOff); ++i)
                (on(points[i], sideSheet) ? someOn : someOff) = true;
            // A face standing on the sheet has its foot points on it and its top points off it, so
            // both flags are set. A face lying wholly in the sheet sets just someOn, and one that
            // stays clear of it sets just someOff; both are dropped.
            if (!someOn || !someOff) continue;
            // Touching the sheet is not enough, since the sheet can reach beyond the region.
            // Without this test, parts of a tool sheet outside the region's outline would join the
            // plate.
            if (std::none_of(points.begin(), points.end(), [&](const auto& p) { return on(p, regionBody); })) continue;
            faces.push_back(face);
            faceToObject.emplace(face, object);
        }
}

void PlateUtil_CreateSideFaceSheets(const std::map<tag_t, tag_t>& pieceToObject, tag_t regionBody, tag_t sideSheet,
                                    double tolerance, std::vector<tag_t>& sheets,
                                    std::map<tag_t, tag_t>& sheetToObject) {
    std::map<tag_t, tag_t> faceToObject;
    std::vector<tag_t> faces;
    PlateUtil_SelectSideFaces(pieceToObject, regionBody, sideSheet, tolerance, faceToObject, faces);
    // Makes a separate sheet body of each chosen face and carries the boundary object over to it.
    // The new sheets are the caller's to delete, and a face that gives no sheet is skipped.
    for (const auto& [face, object] : faceToObject) {
        tag_t sheet = PlateUtil_MakeSheetFromFaceSet({face});
        if (!sheet) continue;
        sheets.push_back(sheet);
        sheetToObject.emplace(sheet, object);
    }
}

// --- Plate solid ------------------------------------------------------------------------------

int PlateDetail::SewIntoSolid(const std::vector<tag_t>& sheets, double tolerance, tag_t* solid) {
    // Set before the first sewing so that its effect on the input sheets can be taken back. The
    // second try needs those sheets alive again.
    PlateDetail::UndoMark mark("sew Sheets to body");
    std::set<tag_t> unsewn;
    int result = PlateUtil_SewBodies(static_cast<int>(sheets.size()), sheets.data(), tolerance, solid, unsewn);
    auto isSolid = [](tag_t body) {
        int type = 0;
        if (body) QG_BODY_ask_type(body, &type);
        return type == QG_BODY_type_solid;
    };
    // Success is judged by the body type and not by the result code: a sewing can return a body
    // that is still an open sheet.
    if (isSolid(*solid)) return result;
    // The first sewing deleted what it left out; the undo brings that back,
    // and it stays out of the second sewing (and in the kernel).
    mark.Undo();
    std::vector<tag_t> rest;
    for (tag_t b : sheets)
        if (!unsewn.count(b)) rest.push_back(b);
    std::set<tag_t> unsewnAgain;
    result = PlateUtil_SewBodies(static_cast<int>(rest.size()), rest.data(), tolerance, solid, unsewnAgain);
    // A second result that is still not solid is deleted, so the caller gets either a solid or a
    // null tag. The code of the second sewing is returned in both cases.
    if (*solid && !isSolid(*solid)) {
        PlateDetail::DeleteBody(*solid);
        *solid = NULL_TAG;
    }
    return result;
}

// The two side sheets stay with the caller and are not deleted here, though their faces get the
// temporary side attribute. The other bodies are built from them, sewn into one solid, and its
// faces are then numbered by side.
int PlateUtil_BuildPlateSolid(tag_t side1Sheet, tag_t side0Sheet, tag_t section, int projectionMode, tag_t direction,
                              const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries, double tolerance,
                              const PlateUtil_RegionData_t& stored, const PlateUtil_thickenData_t& thicken,
                              int labelPrefix, tag_t* plateBody, int filterMode, PlateUtil_FaceLabelMap& labels) {
    labels.clear();
    *plateBody = NULL_TAG;
    if (!side0Sheet || !side1Sheet) return 3685215;
    // Marks the faces with their side number, 0 or 1, before regions are cut from them. The side
    // faces get 2 later, and the numbering after the sewing reads these marks to tell which side a
    // face of the solid came from.
    PlateUtil_SetTempMoldFaceAttribOnFaces(side0Sheet, 0);
    PlateUtil_SetTempMoldFaceAttribOnFaces(side1Sheet, 1);

    // Everything made here that the sewing does not consume; deleted on every
    // path, also when a kernel error leaves this operation.
    std::vector<tag_t> temporaries;
    tag_t regionBodies[2] = {NULL_TAG, NULL_TAG};
    try {
        // The slab is a copy of the side 0 sheet thickened by T. The flip flag decides which of
        // the two thickness arguments receives T, and so to which side the slab grows.
        const double T = thicken.thickness * PlateDetail::Scale();
        tag_t slab = NULL_TAG;
        int code = PLATE_GUARDED(QG_ENTITY_copy(side0Sheet, &slab));
        if (!slab) return code;
        temporaries.push_back(slab);
        // A failed thickening leaves the slab as the unthickened copy.
        if (!thicken.flip)
            ThickenSheetBodyWithDifferentOption(slab, T, 0.0, tolerance, nullptr, nullptr);
        else
            ThickenSheetBodyWithDifferentOption(slab, 0.0, T, tolerance, nullptr, nullptr);

        std::vector<PlateUtil_CommonEdge_t> common[2];
        double interior[3] = {0, 0, 0};
        const tag_t sheetOf[2] = {side0Sheet, side1Sheet};
        // Side 1 goes first because a point inside its region body is then passed to the side 0
        // call, along with a flag that is true just for side 0. Reversing the order would hand
        // over the initial zeros instead.
        for (int side : {1, 0}) {
            // Only a filter on the regions needs them found ahead: unfiltered,
            // the region bodies imprint the side once and find its regions
            // themselves, failing with the imprint's code as this would.
            if (filterMode != PlateUtil_RegionAll) {
                std::vector<PlateUtil_RegionData_t> found;
                int imprintCode = 0;
                PlateUtil_SubDivideSheet(sheetOf[side], section, projectionMode, direction, boundaries, filterMode,
                                         tolerance, found, &imprintCode);
                // A boundary that failed to imprint would leave a plate without it.
                if (imprintCode) {
                    PlateDetail::DeleteBodies(temporaries);
                    return imprintCode;
                }
                // The list found serves here just to show whether a region passes the filter. With
                // none, this side keeps a null region body, and the check after the loop returns
                // 3685211.
                if (found.empty()) continue;
            }
            PlateUtil_thickenData_t sheetOnly;
            sheetOnly.thickness = thicken.thickness;
            sheetOnly.flip = side == 1;
            PlateUtil_FaceLabelMap unused;
            int regionCode = PlateUtil_CreateRegionBodies(sheetOf[side], boundaries, section, projectionMode,
                                                          direction, tolerance, stored, &sheetOnly, side == 0,
                                                          interior, 0, &regionBodies[side], nullptr, unused,
                                                          common[side]);
            if (regionBodies[side]) temporaries.push_back(regionBodies[side]);
            if (side == 1 && regionBodies[1]) PlateUtil_AskBodyInteriorPoint(regionBodies[1], interior);
            // Code 3685209 just ends the loop, so the function returns 3685211 below. Other codes
            // are returned as they are, after the temporaries are deleted.
            if (!regionBodies[side]) {
                // An imprint that failed on this side leaves a wrong region: its code.
                if (regionCode != 3685209) {
                    PlateDetail::DeleteBodies(temporaries);
                    return regionCode;
                }
                break;
            }
        }
        // Joins the common edges of both sides. They are kept until the solid exists, because
        // their labels are applied to the finished body.
        std::vector<PlateUtil_CommonEdge_t> allCommon = common[0];
        allCommon.insert(allCommon.end(), common[1].begin(), common[1].end());
        if (!regionBodies[0] || !regionBodies[1]) {
            PlateDetail::DeleteBodies(temporaries);
            return 3685211;
        }

        std::vector<tag_t> tools;
        std::map<tag_t, tag_t> toolOf;
        try {
            PlateUtil_CreateBoundaryToolSheets(boundaries, tolerance, tools, toolOf);
        } catch (...) {
            // tools is local to the outer try block and would be lost on a throw. Moving its
            // sheets to temporaries lets the outer handler delete what was made before the error.
            temporaries.insert(temporaries.end(), tools.begin(), tools.end());
            throw;
        }
        if (section) PlateUtil_CreateSectionToolSheetsAlong(section, direction, tolerance, tools, toolOf);
        temporaries.insert(temporaries.end(), tools.begin(), tools.end());
        for (tag_t t : tools) {
            // Clears the attributes of the tool sheets and their faces before pieces are cut from
            // copies of them. The side attribute is set on the finished side sheets further down.
            PLATE_GUARDED(QG_ENTITY_delete_attribs(t, NULL_TAG, nullptr));
            for (tag_t f : K::BodyFaces(t)) PLATE_GUARDED(QG_ENTITY_delete_attribs(f, NULL_TAG, nullptr));
        }
        std::vector<tag_t> pieces;
        std::map<tag_t, tag_t> pieceOf;
        PlateUtil_CreateSidePieces(toolOf, slab, tolerance, pieces, pieceOf);
        temporaries.insert(temporaries.end(), pieces.begin(), pieces.end());
        std::vector<tag_t> sideSheets[2];
        std::map<tag_t, tag_t> sideMap[2];
        // Faces are selected separately for each side, against that side's own region body and
        // sheet.
        PlateUtil_CreateSideFaceSheets(pieceOf, regionBodies[0], side0Sheet, tolerance, sideSheets[0], sideMap[0]);
        PlateUtil_CreateSideFaceSheets(pieceOf, regionBodies[1], side1Sheet, tolerance, sideSheets[1], sideMap[1]);
        std::vector<tag_t> sides = sideSheets[0];
        sides.insert(sides.end(), sideSheets[1].begin(), sideSheets[1].end());
        temporaries.insert(temporaries.end(), sides.begin(), sides.end());
        // The sheets come out of maps keyed by tag, so their order would follow tag values.
        // Sorting by box makes the sewing order depend on position instead.
        sides = PlateUtil_SortBodiesByBox(sides);

        std::vector<tag_t> sew{regionBodies[0], regionBodies[1]};
        for (tag_t s : sides) {
            sew.push_back(s);
            PlateUtil_SetTempMoldFaceAttribOnFaces(s, 2);
        }
        // The sewing may return one of its own inputs as the solid, so the plate body is taken out
        // of temporaries before they are deleted. Emptying the list afterwards keeps the handler
        // below from deleting the same tags again if the labelling throws.
        int result = PlateDetail::SewIntoSolid(sew, tolerance, plateBody);
        // What the sewing consumed is gone already; the rest goes now.
        temporaries.erase(std::remove(temporaries.begin(), temporaries.end(), *plateBody), temporaries.end());
        PlateDetail::DeleteBodies(temporaries);
        temporaries.clear();

        if (*plateBody) {
            // Each side counts in its own number range. Two faces on side 0, one on side 1 and
            // three side faces get 1 and 2, then 200000, then 300000 to 300002. A face without a
            // side mark from 0 to 2 gets no entry here and is numbered in
            // PlateUtil_LabelPlateFaces.
            int counters[3] = {1, 200000, 300000};
            for (tag_t f : K::BodyFaces(*plateBody)) {
                int side = PlateUtil_AskTempMoldFaceAttrib(f);
                if (side < 0 || side > 2) continue;
                labels[f] = {side, counters[side]++};
            }
            // The side marks have served their purpose once the labels are filled, so they are
            // removed from the solid's faces. This must stay after the loop above, which reads
            // them.
            if (tag_t attdef = PlateDetail::FindAttdef(PlateUtil_TempMoldFaceAttr))
                for (tag_t f : K::BodyFaces(*plateBody)) PLATE_GUARDED(QG_ENTITY_delete_attribs(f, attdef, nullptr));
            PlateUtil_ApplyCommonEdgeLabels(*plateBody, allCommon);
            // Prefix and region number share one integer: prefix 3 and region 7 give 300007.
            // Region numbers must stay below 100000 to keep clear of the next prefix.
            PlateUtil_SetRegionEntityAttrib(*plateBody, labelPrefix * 100000 + stored.regionNumber);
        }
        return result;
    } catch (...) {
        temporaries.erase(std::remove(temporaries.begin(), temporaries.end(), *plateBody), temporaries.end());
        PlateDetail::DeleteBodies(temporaries);
        throw;
    }
}

// --- Face labels ----------------------------------------------------------------------------

void PlateUtil_LabelPlateFaces(tag_t body, const FEATURE_RECORD* record, const PlateUtil_FaceLabelMap& labels) {
    int bodyType = QG_BODY_type_sheet;
    // A body whose type cannot be read is treated as a sheet, so its faces are numbered simply in
    // order from 1.
    if (QG_BODY_ask_type(body, &bodyType) != 0) bodyType = QG_BODY_type_sheet;
    const bool solid = bodyType != QG_BODY_type_sheet;
    const tag_t moldAttdef = PlateDetail::FindOrCreateIntAttdef("QG_MOLD_FACE_ATTR", {QG_CLASS_face});
    // Faces missing from the map are numbered after the highest side face. With side faces up to
    // 300002 the first such face gets 300003, and without side faces it gets 300000.
    int nextUnlabelled = 300000;
    for (const auto& entry : labels)
        if (entry.second.side == 2) nextUnlabelled = std::max(nextUnlabelled, entry.second.number + 1);
    const std::vector<tag_t> faces = K::BodyFaces(body);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        int number = static_cast<int>(i) + 1;
        if (solid && !labels.empty()) {
            auto it = labels.find(faces[i]);
            if (it == labels.end()) {
                number = nextUnlabelled++;
            } else {
                number = it->second.number;
                // Just the two large sides carry the lasting mold face attribute; side faces get a
                // label but no attribute.
                if (it->second.side == 0 || it->second.side == 1)
                    PlateDetail::SetFirstAttribInt(faces[i], moldAttdef, it->second.side);
            }
        }
        FREF_set_face_label_of_face(faces[i], record, number);
    }
}

// --- Neat trim ----------------------------------------------------------------------------------

void PlateUtil_NeatTrimOffsets(const PlateUtil_thickenData_t& data, double* side0, double* side1) {
    const double c = data.flip ? -1.0 : 1.0;
    const double T = data.thickness, P = data.oppositeThickness, O = data.offset;
    switch (data.mode) {
        case 0: *side0 = c * O; *side1 = c * (O + T); break;
        case 1: *side0 = c * (O - P); *side1 = c * (O - P + T); break;
        case 2: *side0 = c * (O - T / 2); *side1 = c * (O + T / 2); break;
        default: *side0 = *side1 = 0.0;
    }
}

int PlateUtil_CreatePlateBodyByNeatTrim(tag_t collector, tag_t section, int projectionMode, tag_t direction,
                                        const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries,
                                        double tolerance, const PlateUtil_RegionData_t& stored,
                                        const PlateUtil_thickenData_t& thicken, int labelPrefix, tag_t* plateBody,
                                        int filterMode, PlateUtil_RegionData_t* /*unused*/,
                                        PlateUtil_FaceLabelMap& labels) {
    *plateBody = NULL_TAG;
    if (boundaries.empty()) return 3685206;
    // Deletes every body that appeared during the run except the plate body:
    // the bodies made since the mark, not a list of every body the session
    // holds, which grows with the ship. Without a mark, or without the
    // list, nothing is deleted: a mark left at 0 would take every body of
    // the session for one made here.
    tag_t mark = NULL_TAG;
    // Taken before the first body is made, since the cleanup finds this run's bodies by it.
    const bool marked = QG_SESSION_ask_mark(&mark) == 0;
    auto cleanUp = [&] {
        if (!marked) return;
        int n = 0;
        tag_t* now = nullptr;
        if (QG_SESSION_ask_bodies_since(mark, &n, &now) != 0) {
            SM_free(now);
            return;
        }
        std::vector<tag_t> made;
        // The plate body was also made after the mark, so it has to be kept out of the list by
        // hand.
        for (int i = 0; i < n; ++i)
            if (now[i] != *plateBody) made.push_back(now[i]);
        SM_free(now);
        PlateDetail::DeleteBodies(made);
    };
    int result = 0;
    try {
        tag_t sheet = PlateUtil_CreateMoldSheet(collector);
        if (!sheet) return 3685215;
        const double k = PlateDetail::Scale();
        // The mold sheet is grown by twenty thicknesses, so a thickness of 10 gives 200 before
        // scaling. If that fails the untrimmed sheet is used, and if that fails too the original
        // stays. The replaced sheet is deleted at once, so sheet names the one in use.
        if (tag_t extended = PlateUtil_ExtendMoldSheet(sheet, 20 * thicken.thickness * k)) {
            PlateDetail::DeleteBody(sheet);
            sheet = extended;
        } else if (tag_t untrimmed = PlateUtil_MakeUntrimmedSheet(sheet)) {
            PlateDetail::DeleteBody(sheet);
            sheet = untrimmed;
        }
        tag_t copy = NULL_TAG;
        result = PLATE_GUARDED(QG_ENTITY_copy(sheet, &copy));
        double side0 = 0, side1 = 0;
        PlateUtil_NeatTrimOffsets(thicken, &side0, &side1);
        if (!result) {
            try {
                QG_BODY_offset_o_t options{12, tolerance};
                // The original becomes side 0 and the copy side 1. The offsets are in the units of
                // the plate data, so both are multiplied by k here.
                QG_BODY_offset(sheet, side0 * k, &options, nullptr, nullptr);
                QG_BODY_offset(copy, side1 * k, &options, nullptr, nullptr);
            } catch (Error::Exception& e) {
                // Errors that must travel on are thrown again and cleaned up by the outer handler.
                // Others are acknowledged and turned into a result code, which makes the build
                // below be skipped.
                if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
                ERROR_lprintf("Plate moldface sheet was failed to offset along thickness direction.\n");
                result = e.askCode();
                e.Acknowledge();
            }
        }
        // The copy is passed first because PlateUtil_BuildPlateSolid takes side 1 before side 0.
        // Swapping the two would exchange the side labels and thicken the slab from the wrong
        // sheet.
        if (!result)
            result = PlateUtil_BuildPlateSolid(copy, sheet, section, projectionMode, direction, boundaries, tolerance,
                                               stored, thicken, labelPrefix, plateBody, filterMode, labels);
        PlateDetail::DeleteBodies({sheet, copy});
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
    // The cleanup leaves the plate body alone, so an invalid one is deleted here. The labels go
    // with it, since their keys are faces of that body.
    if (*plateBody && !PlateUtil_IsBodyValid(*plateBody)) {
        PlateDetail::DeleteBody(*plateBody);
        *plateBody = NULL_TAG;
        labels.clear();
        return 3685211;
    }
    return result;
}

}  // namespace Ship
}  // namespace Vemo

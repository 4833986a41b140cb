// The plate geometry engine: the records the plate feature, the plate builder
// and the basic-design plate systems exchange with it, and its operations on
// kernel bodies (thickening, mould sheets, boundary imprints, regions, side
// faces, the plate solid and the neat-trim path).
//
// Lengths in the records are part units; lengths handed to the kernel are
// kernel units (part units times the work part's kernel scale), and the
// tolerances passed in are already in kernel units. Operations return codes
// and never raise unless they say so.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

struct QG_TRACK_r_s;
struct QG_RESULT_r_s;

namespace Vemo {
class FEATURE_RECORD;
namespace Ship {

// --- Records -------------------------------------------------------------------

// Thickening parameters of one plate sheet (part units).
struct PlateUtil_thickenData_t {
    double thickness = 0.0;
    double oppositeThickness = 0.0;  // the share on the other side in two-sided mode
    double offset = 0.0;             // offset of the plate from the sheet
    int mode = 0;                    // 0 single-sided, 1 two-sided, 2 symmetric
    bool flip = false;               // the plate on the other side of the sheet
    int thicken = 0;                 // non-zero: make a solid; zero: only offset the sheet
};

// One offset boundary: faces and datum planes moved by the offset before
// they cut the sheet (along their normals, or against them when flipped).
struct PlateUtil_OffsetBoundaryData_t {
    std::vector<tag_t> objects;
    double offset = 0.0;
    bool flip = false;
};

// One boundary entry of a region: the object whose imprint bounds it, and for
// curves and edges whether the region's face uses the boundary edge in the
// direction of the curve's parameter.
struct PlateUtil_RegionBoundary_t {
    tag_t object = NULL_TAG;
    bool flip = false;
};

struct PlateUtil_RegionData_t {
    std::vector<PlateUtil_RegionBoundary_t> boundaries;
    int regionNumber = 0;
};

struct PlateUtil_RegionRecord_t {
    std::set<tag_t> faces;  // kernel faces
    PlateUtil_RegionData_t data;
};

// Side 0 and 1: faces of the two sheets; side 2: side faces. Numbers count
// from 1, 200000 and 300000 within each side.
struct PlateUtil_FaceLabel_t {
    int side = 0;
    int number = 0;
};
typedef std::map<tag_t, PlateUtil_FaceLabel_t> PlateUtil_FaceLabelMap;

// Gives the faces of a finished plate body their labels on the record. A
// sheet, or a solid the engine left no map for, numbers its faces from 1 in
// the kernel's order. A solid's faces take the map's numbers, and its faces
// of sides 0 and 1 the mould-face attribute with their side; a face the map
// misses takes the next number after the side faces (at least 300000) and no
// mould-face attribute, as it lies on neither sheet side.
KEELFORM_EXPORT void PlateUtil_LabelPlateFaces(tag_t body, const FEATURE_RECORD* record,
                                               const PlateUtil_FaceLabelMap& labels);

// One curve of a boundary section: the object it was made from and its ends
// at the low and high ends of its parameter range (part units).
struct PlateUtil_SectionCurveData_t {
    tag_t source = NULL_TAG;
    double start[3] = {0, 0, 0};
    double end[3] = {0, 0, 0};
};

// The number of an edge shared by two regions, keyed by its mid-point
// (kernel units), carried from a cut sheet to the solid made from it.
struct PlateUtil_CommonEdge_t {
    double point[3] = {0, 0, 0};
    int number = 0;
};

// The region options of the plate: every region, or those inside or outside
// the boundary solids chosen whole.
enum { PlateUtil_RegionAll = 0, PlateUtil_RegionInsideBody = 1, PlateUtil_RegionOutsideBody = 2 };

// Names of the engine's temporary kernel attributes (one integer field each).
extern const char* const PlateUtil_ImprintEdgeAttr;     // "QG_IMPRINT_EDGE_ATTR"
extern const char* const PlateUtil_TempMoldFaceAttr;    // "QG_TEMP_MOLD_FACE_ATTR"
extern const char* const PlateUtil_RegionEntityAttr;    // "QG_TEMP_PLATE_REGION_ENTITY"
extern KEELFORM_EXPORT const char* const PlateUtil_CommonEdgeAttr;      // "QG_COMMON_EDGE_ATTR"

// --- Kernel wrappers ---------------------------------------------------------------

KEELFORM_EXPORT int PlateUtil_OffsetFaces(int count, const tag_t* faces, const double* distances);
KEELFORM_EXPORT int PlateUtil_ExtrudeBody(tag_t profile, double distance, tag_t* body, const double direction[3]);
KEELFORM_EXPORT int PlateUtil_SewBodies(int count, const tag_t* bodies, double tolerance, tag_t* body,
                                        std::set<tag_t>& unsewn);
KEELFORM_EXPORT tag_t PlateUtil_MakeSheetFromFaces(std::vector<tag_t> faces);
KEELFORM_EXPORT tag_t PlateUtil_MakeUntrimmedSheet(tag_t body);
KEELFORM_EXPORT bool PlateUtil_IsBodyValid(tag_t body);
KEELFORM_EXPORT double PlateUtil_AskMinDistanceToPoint(std::set<tag_t> entities, const double point[3]);
KEELFORM_EXPORT int PlateUtil_CountPointsOnEntity(std::vector<std::vector<double>> points, tag_t entity,
                                                  double tolerance);
KEELFORM_EXPORT void PlateUtil_DumpKernelBodies(const char* label, bool enabled, std::set<tag_t>& bodies);

// --- Topology tests ---------------------------------------------------------------

KEELFORM_EXPORT bool PlateUtil_IsEdgeClosedAtVertices(tag_t edge);
KEELFORM_EXPORT bool PlateUtil_IsEdgeAlongCurve(tag_t edge, tag_t curve, tag_t face);
KEELFORM_EXPORT void PlateUtil_CollectConnectedFaces(tag_t face, std::set<tag_t> stopEdges, std::set<tag_t>& out);
KEELFORM_EXPORT std::vector<tag_t> PlateUtil_AskBodyFaces(tag_t body);

// --- Temporary attributes ----------------------------------------------------------

KEELFORM_EXPORT tag_t PlateUtil_FindOrCreateImprintEdgeAttdef();
KEELFORM_EXPORT int PlateUtil_AskFirstAttribInt(tag_t entity, tag_t attdef);
KEELFORM_EXPORT int PlateUtil_SetRegionEntityAttrib(tag_t entity, int value);
KEELFORM_EXPORT int PlateUtil_AskRegionEntityAttrib(tag_t entity);
KEELFORM_EXPORT int PlateUtil_SetTempMoldFaceAttrib(tag_t entity, int value);
KEELFORM_EXPORT void PlateUtil_SetTempMoldFaceAttribOnFaces(tag_t body, int value);
KEELFORM_EXPORT int PlateUtil_AskTempMoldFaceAttrib(tag_t entity);

// --- Reference resolvers ------------------------------------------------------------

KEELFORM_EXPORT tag_t PlateUtil_AskBodyOfReference(tag_t tag);
KEELFORM_EXPORT tag_t PlateUtil_AskBodyReferenceTag(tag_t body);
KEELFORM_EXPORT tag_t PlateUtil_AskFaceOfReference(tag_t faceReference);
KEELFORM_EXPORT tag_t PlateUtil_ResolveBoundaryEntity(tag_t object);
KEELFORM_EXPORT bool PlateUtil_IsCurveBoundaryObject(tag_t object);
KEELFORM_EXPORT int PlateUtil_AskCurveClosestParameter(tag_t curve, const double point[3], double* parameter);

// --- Collectors ----------------------------------------------------------------------

KEELFORM_EXPORT tag_t PlateUtil_CreateSingleFaceCollector(tag_t face);
KEELFORM_EXPORT tag_t PlateUtil_CreateFaceCollector(const std::set<tag_t>& members);
KEELFORM_EXPORT int PlateUtil_AskMoldFaceNormal(tag_t collector, double normal[3]);
KEELFORM_EXPORT std::vector<tag_t> PlateUtil_GetSortedEntitiesFromSc(tag_t collector);
KEELFORM_EXPORT std::set<tag_t> PlateUtil_GetObjectsFromSc(tag_t collector);
KEELFORM_EXPORT std::vector<tag_t> PlateUtil_GetObjectVectorFromSc(tag_t collector);
KEELFORM_EXPORT std::vector<tag_t> PlateUtil_GetDatumPlanesFromSc(tag_t collector);
KEELFORM_EXPORT std::set<tag_t> PlateUtil_GetFaceEntitiesFromSc(tag_t collector);

// --- Thickening and plate-body queries ------------------------------------------------

// Thickens in place: 0 when the first attempt succeeded, else the code of the
// second attempt (the simple approach).
KEELFORM_EXPORT int ThickenSheetBodyWithDifferentOption(tag_t sheet, double front, double back, double tolerance,
                                                        QG_TRACK_r_s* tracking, QG_RESULT_r_s* result);
// The front and back distances of the thickening (kernel units, k the part
// to kernel scale) by the data's mode, offset and flip.
KEELFORM_EXPORT void PlateUtil_ThickenFrontBack(const PlateUtil_thickenData_t& data, double k, double* front,
                                                double* back);
KEELFORM_EXPORT int PlateUtil_ThickenSheetBody(tag_t sheet, const PlateUtil_thickenData_t* data, double tolerance,
                                               PlateUtil_FaceLabelMap& labels);
KEELFORM_EXPORT double PlateUtil_AskBodyThickness(tag_t face);
KEELFORM_EXPORT std::vector<double> PlateUtil_AskBodyThickness(const std::set<tag_t>& bodies, tag_t collector);
KEELFORM_EXPORT int PlateUtil_AskPlateBodyProperties(tag_t body, double* volume, double* area, double centre[3]);
KEELFORM_EXPORT bool PlateUtil_IsCurveEdgeEntity(tag_t object, tag_t* entity);
KEELFORM_EXPORT std::set<int> PlateUtil_GetSelectedRegions(const std::vector<tag_t>* selected);
KEELFORM_EXPORT std::set<tag_t> PlateUtil_AskMappedFacesFromBody(std::set<tag_t> faces, tag_t body);
KEELFORM_EXPORT std::set<tag_t> PlateUtil_AskOpposingFace(std::set<tag_t> faces);

// --- Region matching and common edges -----------------------------------------------------

KEELFORM_EXPORT double PlateUtil_ScoreRegionMatch(const PlateUtil_RegionData_t& candidate,
                                                  const PlateUtil_RegionData_t& stored);
KEELFORM_EXPORT bool PlateUtil_IsSameRegion(const PlateUtil_RegionData_t& stored,
                                            const std::vector<PlateUtil_RegionBoundary_t>& candidate);
KEELFORM_EXPORT void PlateUtil_LabelCommonEdges(tag_t sheet, tag_t imprintAttdef,
                                                const std::vector<PlateUtil_RegionRecord_t>& regions,
                                                std::set<tag_t>& common, std::vector<PlateUtil_CommonEdge_t>& records);
KEELFORM_EXPORT void PlateUtil_ApplyCommonEdgeLabels(tag_t body, std::vector<PlateUtil_CommonEdge_t> records);
KEELFORM_EXPORT std::vector<tag_t> PlateUtil_SortBodiesByBox(const std::vector<tag_t>& bodies);
// Fixed-width key text of values ("%16.5lf" each, 5e-8 added first, joined by commas).
KEELFORM_EXPORT std::string PlateUtil_KeyOfValues(const double* values, int count);

// --- Mould sheet ---------------------------------------------------------------------------

// The circular sheet (radius 10000 kernel units) of a datum plane moved by
// the offset (part units) along its normal, or against it when flipped; 0
// when it cannot be made.
KEELFORM_EXPORT tag_t PlateUtil_CircularSheetOfPlane(tag_t plane, double offset, bool flip);
KEELFORM_EXPORT tag_t PlateUtil_CreateMoldSheet(tag_t collector);
KEELFORM_EXPORT tag_t PlateUtil_CreateMoldSheetFromFaces(const std::vector<tag_t>& faceObjects);
KEELFORM_EXPORT tag_t PlateUtil_ExtendMoldSheet(tag_t sheet, double distance);

// --- Imprints ------------------------------------------------------------------------------

KEELFORM_EXPORT void PlateUtil_ImprintBoundaries(tag_t sheet, tag_t section, int projectionMode, tag_t direction,
                                                 const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries,
                                                 double tolerance, tag_t attdef, int* listCode = nullptr,
                                                 int* sectionCode = nullptr);
KEELFORM_EXPORT int PlateUtil_ImprintBoundaryListAndLabel(const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries,
                                                          tag_t sheet, double tolerance, tag_t attdef);
KEELFORM_EXPORT int PlateUtil_ImprintSectionAndLabel(tag_t section, tag_t sheet, double tolerance, tag_t attdef,
                                                     int projectionMode, tag_t direction);
KEELFORM_EXPORT std::vector<tag_t> PlateUtil_GetObjectsFromSection(tag_t section);
KEELFORM_EXPORT std::vector<PlateUtil_SectionCurveData_t> PlateUtil_GetSectionCurveData(tag_t section);
KEELFORM_EXPORT std::vector<tag_t> PlateUtil_ConvertSectionCurves(const std::vector<PlateUtil_SectionCurveData_t>& records,
                                                                  double tolerance);
KEELFORM_EXPORT tag_t PlateUtil_CreateOffsetFaceSheet(tag_t face, double distance, bool flip, double tolerance);
KEELFORM_EXPORT void PlateUtil_DeleteDanglingEdges(tag_t body);

// --- Regions ----------------------------------------------------------------------------------

KEELFORM_EXPORT void PlateUtil_SubDivide(const std::vector<tag_t>& faceObjects, tag_t section, int projectionMode,
                                         tag_t direction, const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries,
                                         int filterMode, double tolerance, std::vector<PlateUtil_RegionData_t>& out);
// `imprintCode` (may be null) receives the code of a failed boundary imprint
// (section first), 0 otherwise.
KEELFORM_EXPORT void PlateUtil_SubDivideSheet(tag_t sheet, tag_t section, int projectionMode, tag_t direction,
                                              const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries,
                                              int filterMode, double tolerance,
                                              std::vector<PlateUtil_RegionData_t>& out, int* imprintCode = nullptr);
KEELFORM_EXPORT void PlateUtil_SplitSheetIntoRegions(tag_t sheet, tag_t attdef,
                                                     std::vector<PlateUtil_RegionRecord_t>& out);
KEELFORM_EXPORT std::string PlateUtil_GetRegionKey(const std::set<tag_t>& faces);
KEELFORM_EXPORT std::vector<tag_t> PlateUtil_AskClosedLaminarEdges(tag_t sheet);
KEELFORM_EXPORT std::vector<tag_t> PlateUtil_AskOuterBoundaryFaces(tag_t sheet, tag_t attdef);
KEELFORM_EXPORT bool PlateUtil_TestRegionAgainstBodies(const std::set<tag_t>& faces, const std::set<tag_t>& bodies,
                                                       double tolerance);
KEELFORM_EXPORT void PlateUtil_KeepWholeBoundaryBodies(const std::set<tag_t>& faces, std::set<tag_t>& bodies);
KEELFORM_EXPORT int PlateUtil_AskFaceInteriorPoint(tag_t face, double point[3]);
KEELFORM_EXPORT void PlateUtil_AskBodyInteriorPoint(tag_t body, double point[3]);
KEELFORM_EXPORT std::vector<std::vector<double>> PlateUtil_SampleEdgePoints(tag_t edge, int n);

// --- Region path -------------------------------------------------------------------------------

KEELFORM_EXPORT int PlateUtil_CreateRegionBodies(tag_t sheet, const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries,
                                                 tag_t section, int projectionMode, tag_t direction, double tolerance,
                                                 const PlateUtil_RegionData_t& stored,
                                                 const PlateUtil_thickenData_t* thicken, bool nearestRegion,
                                                 const double point[3], int labelPrefix, tag_t* regionBody,
                                                 PlateUtil_RegionData_t* regionRecord, PlateUtil_FaceLabelMap& labels,
                                                 std::vector<PlateUtil_CommonEdge_t>& commonEdges);
KEELFORM_EXPORT const PlateUtil_RegionRecord_t* PlateUtil_SelectRegion(const std::vector<PlateUtil_RegionRecord_t>& regions,
                                                                        const PlateUtil_RegionData_t* stored);
KEELFORM_EXPORT tag_t PlateUtil_MakeSheetFromFaceSet(const std::set<tag_t>& faces);
KEELFORM_EXPORT int PlateUtil_CreatePlateBodyFromRegions(tag_t collector,
                                                         const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries,
                                                         tag_t section, int projectionMode, tag_t direction,
                                                         double tolerance, const PlateUtil_RegionData_t& stored,
                                                         const PlateUtil_thickenData_t* thicken, int labelPrefix,
                                                         tag_t* plateBody, PlateUtil_RegionData_t* regionRecord,
                                                         PlateUtil_FaceLabelMap& labels);

// --- Side faces ----------------------------------------------------------------------------------

KEELFORM_EXPORT void PlateUtil_CreateBoundaryToolSheets(const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries,
                                                        double tolerance, std::vector<tag_t>& sheets,
                                                        std::map<tag_t, tag_t>& objectToSheet);
KEELFORM_EXPORT int PlateUtil_CreateSectionToolSheetsAlong(tag_t section, tag_t direction, double tolerance,
                                                           std::vector<tag_t>& sheets,
                                                           std::map<tag_t, tag_t>& objectToSheet);
KEELFORM_EXPORT int PlateUtil_CreateSectionToolSheets(tag_t section, const double direction[3], double tolerance,
                                                      std::vector<tag_t>& sheets, std::map<tag_t, tag_t>& objectToSheet);
KEELFORM_EXPORT void PlateUtil_CreateSidePieces(const std::map<tag_t, tag_t>& objectToSheet, tag_t slab,
                                                double tolerance, std::vector<tag_t>& pieces,
                                                std::map<tag_t, tag_t>& pieceToObject);
KEELFORM_EXPORT void PlateUtil_IntersectBodyCopies(std::vector<tag_t>& out, tag_t a, tag_t b);
KEELFORM_EXPORT void PlateUtil_SelectSideFaces(const std::map<tag_t, tag_t>& pieceToObject, tag_t regionBody,
                                               tag_t sideSheet, double tolerance, std::map<tag_t, tag_t>& faceToObject,
                                               std::vector<tag_t>& faces);
KEELFORM_EXPORT void PlateUtil_CreateSideFaceSheets(const std::map<tag_t, tag_t>& pieceToObject, tag_t regionBody,
                                                    tag_t sideSheet, double tolerance, std::vector<tag_t>& sheets,
                                                    std::map<tag_t, tag_t>& sheetToObject);
KEELFORM_EXPORT std::vector<std::vector<double>> PlateUtil_SampleFaceEdgePoints(tag_t face);

// --- Plate solid and neat trim ----------------------------------------------------------------------

KEELFORM_EXPORT int PlateUtil_BuildPlateSolid(tag_t side1Sheet, tag_t side0Sheet, tag_t section, int projectionMode,
                                              tag_t direction,
                                              const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries,
                                              double tolerance, const PlateUtil_RegionData_t& stored,
                                              const PlateUtil_thickenData_t& thicken, int labelPrefix,
                                              tag_t* plateBody, int filterMode, PlateUtil_FaceLabelMap& labels);
// The two sheet offsets of the neat-trim path (part units) for the data.
KEELFORM_EXPORT void PlateUtil_NeatTrimOffsets(const PlateUtil_thickenData_t& data, double* side0, double* side1);
KEELFORM_EXPORT int PlateUtil_CreatePlateBodyByNeatTrim(tag_t collector, tag_t section, int projectionMode,
                                                        tag_t direction,
                                                        const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries,
                                                        double tolerance, const PlateUtil_RegionData_t& stored,
                                                        const PlateUtil_thickenData_t& thicken, int labelPrefix,
                                                        tag_t* plateBody, int filterMode,
                                                        PlateUtil_RegionData_t* unused, PlateUtil_FaceLabelMap& labels);

}  // namespace Ship
}  // namespace Vemo

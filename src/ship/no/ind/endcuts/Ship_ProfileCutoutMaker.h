// The geometry engine of a profile cutout: the hole a profile (stiffener or
// other profile solid) needs where it runs through a plate.
//
// One maker serves one plate (the target: a face of it or its body) and one
// profile body for one run: it tests that the profile really passes through
// the plate, finds the two plate faces it passes through and the thickness
// between them, and carries the cutout sketch's statics (its curves, its
// validation, its expressions driven by spreadsheet values), the temporary
// kernel attribute that tells every tool face where it came from, the host
// attribute helpers of cutouts and the search of the library spreadsheet for
// the row that fits a profile.
//
// Kernel entities are kernel tags, host objects host tags (both tag_t here);
// lengths handed to the kernel are kernel units (part units times the part's
// scale). The maker owns no kernel or host entity: what it makes is either
// returned or deleted before the call returns.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

struct XML_document_s;
struct XML_node_s;

namespace Vemo {
class FEATURE_RECORD;
namespace Tooling {
class KRUSpreadsheetData;
}
namespace Ship {

class SteelFeatureSpreadsheetParms;

// Slots of the temporary kernel attribute "RAREVIRE/PROFILE_CUTOUT_TEMP_ATTR":
// four integers, all -1 until written.
// A fixed int so that a caller's out-of-range index is a value the checks can refuse.
enum PROFILE_CUTOUT_TEMP_indexType_e_t : int {
    PROFILE_CUTOUT_TEMP_RESERVED = 0,
    PROFILE_CUTOUT_TEMP_SKETCH_CURVE = 1,   // host tag of the sketch curve the entity descends from
    PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT = 2,  // 1-based guide-wire edge; 0 on a guide vertex
    PROFILE_CUTOUT_TEMP_TOOL_SIDE = 3       // 1 at the first placement face, 2 at the second
};

// What the host's curve evaluator tells of one curve (part units, absolute).
struct PROFILECUTOUT_CURVE_GEOMETRY {
    int curveType = 0;  // 2 a line, 3 an arc, other values other curves
    double startPoint[3] = {0, 0, 0};
    double endPoint[3] = {0, 0, 0};
    double midPoint[3] = {0, 0, 0};
    double startTangent[3] = {0, 0, 0};
    double endTangent[3] = {0, 0, 0};
    double midVector[3] = {0, 0, 0};
    double arcCenter[3] = {0, 0, 0};
    double arcRadius = 0.0;
    double arcStartAngle = 0.0;
    double arcEndAngle = 0.0;
    double length = 0.0;
};

// The record the cutout's spreadsheet validation hands to the row search.
struct PROFILECUTOUT_SPREADSHEET_PARAMETERS {
    bool found = false;                                       // out: new values were determined
    UString profileParameters;                                // the profile-parameter text the cutout was made for
    Tooling::KRUSpreadsheetData* spreadsheetData = nullptr;   // the rows to search
    tag_t profileBody = NULL_TAG;                             // the displayed profile body
    SteelFeatureSpreadsheetParms* spreadsheetFeature = nullptr;  // the cutout's slave spreadsheet feature
    std::vector<UString> names;                               // out: parameter names of the chosen row
    std::vector<UString> values;                              // out: the row's values
};

class KEELFORM_EXPORT ProfileCutoutMaker {
public:
    // `target`: a kernel face of the plate or the plate body; `sketch`: the
    // cutout sketch (0 serves the clash check only).
    ProfileCutoutMaker(tag_t target, tag_t profileBody, tag_t sketch);
    ProfileCutoutMaker(const ProfileCutoutMaker& other) = default;
    ProfileCutoutMaker& operator=(const ProfileCutoutMaker& other) = default;
    ~ProfileCutoutMaker() = default;

    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    // Distance tolerance in part units (the kernel one follows), angular tolerance.
    void SetTolerances(double distanceTolerance, double angularTolerance);
    void GetTolerances(double* distanceTolerance, double* angularTolerance) const;
    double GetZanDistanceTolerance() const { return m_zanDistanceTolerance; }
    double GetQGDistanceTolerance() const { return m_qgDistanceTolerance; }
    double GetAngularTolerance() const { return m_angularTolerance; }

    tag_t GetTargetBody() const { return m_targetBody; }
    tag_t GetFirstPlacementFace() const { return m_firstPlacementFace; }
    tag_t GetSecondPlacementFace() const { return m_secondPlacementFace; }
    double GetPlateThickness() const { return m_plateThickness; }
    const std::map<tag_t, std::vector<tag_t>>& GetClashes() const { return m_clashes; }

    // Whether the profile clashes with the target as a cutout needs: some
    // kept clash, and clashing profile faces typed "MOLDINGLINE",
    // "OPPOSINGMOLDINGLINE" and "TOPLINE" among them. Fills the clash map.
    bool DetectClash();
    // Two opposite target faces the profile passes through (host tags) and
    // their distance (kernel units); each out may be null. False, outs
    // untouched, when there are none.
    bool FindPenetratedFaces(tag_t* firstFace, tag_t* secondFace, double* distance) const;
    // The tool pipeline: the clash (3686576 without one), the placement
    // faces (3686574 without them), the sketch placed on the profile, swept
    // along its top, cut at the plate's faces, thickened through the plate
    // and united; the welded sides fitted to the profile. Appends the tool
    // (the caller's); a failure leaves no body this run made (3686577 for
    // the guide, sweep and thickening steps).
    void CreateToolBodies(std::vector<tag_t>& tools);
    // Whether the tool CreateToolBodies made already holds every piece it
    // would cut loose from the target as the target stands now: the pieces
    // were searched for and united with it, and nothing changed it after.
    // Subtracting such a tool from the unchanged target needs no search.
    bool ToolHoldsLoosePieces() const { return m_toolHoldsLoosePieces; }
    // Gives the tool's side faces the record's face labels, numbered
    // 10010 + 1000 guide segment + 10 running number + plate side.
    void LabelToolBody(tag_t tool, const FEATURE_RECORD* record);
    // Subtracts (QG_boolean_subtract) or unites (QG_boolean_unite) the live
    // tools with a live target, appending the target's new faces; pieces
    // of plate a subtraction would cut loose go with it. The tools are
    // consumed; a subtraction that leaves nothing raises 674947. True when
    // the boolean ran and changed the target; false, the target as it was,
    // when there was nothing to do it with or the kernel gave no result.
    // `searchLoosePieces` false: the tools are known to hold those pieces
    // already (ToolHoldsLoosePieces), so the search would find none.
    static bool AddOrSubtractFromTarget(tag_t target, const std::vector<tag_t>& tools, int kind, double tolerance,
                                        std::vector<tag_t>& newFaces, bool searchLoosePieces = true);
    // The pieces of the target, other than the largest, that subtracting the
    // tools would leave (new bodies, the caller's).
    static void FindExtraToolBodies(tag_t target, const std::vector<tag_t>& tools, double tolerance,
                                    std::vector<tag_t>& extras);

    // --- Geometric predicates -----------------------------------------------------
    static bool IsFacePlanar(int face, double tolerance);
    static bool IsFacePlanar(unsigned int face, double tolerance);
    static bool IsTwoFacesMatch(int face1, int face2);
    static bool IsTwoFacesMatch(unsigned int face1, unsigned int face2);
    // Kernel faces; tolerance and distance in kernel units.
    static bool IsTwoFacesAreParallel(tag_t face1, tag_t face2, double tolerance, double* distance);
    // Sketch curves (host tags); the offset is measured across the lines in
    // the sketch's x or y direction (part units).
    static bool IsTwoCurvesAreParallel(tag_t curve1, tag_t curve2, double* offset, double tolerance);
    static bool IsSolidBody(tag_t object);
    static bool IsSolidFace(tag_t object);
    static bool AskBoundingBox(int entity, double box[6]);
    static bool AskBoundingBox(unsigned int entity, double box[6]);
    static bool AskBoundingBoxMetric(int entity, double metric[4]);
    static bool AskBoundingBoxMetric(unsigned int entity, double metric[4]);
    template <typename T>
    static bool FindInArray(T value, const std::vector<T>& list) {
        if (value == 0) return false;
        for (const T& v : list)
            if (v == value) return true;
        return false;
    }
    static bool GetCurveGeometry(tag_t curve, PROFILECUTOUT_CURVE_GEOMETRY* geometry);
    // A new host curve of the work part along the kernel edge: the edge's
    // curve as a b-curve within the tolerance (kernel units), trimmed to the
    // edge's ends. 0 for edge 0, an edge without a curve or a curve that
    // cannot be converted.
    static tag_t CreateOrvoCurveFromQGEdge(tag_t edge, double tolerance);
    // Offsets kernel faces of one body at once, each by its own offset along
    // its normal (kernel units); true when they moved. An offset the kernel
    // cannot make, or offsets that do not match the faces, leave the model
    // as it was.
    static bool OffSetFaces(const std::vector<tag_t>& faces, const std::vector<double>& offsets, double tolerance);
    static bool GetBodyFaces(tag_t body, std::vector<tag_t>& faces);
    static void GetSlaveFeatures(const FEATURE_RECORD* record, std::vector<FEATURE_RECORD*>& slaves);
    static bool IsQGBodyHasFacesWithAttribute(tag_t body, const char* definition, const char* value,
                                              std::vector<tag_t>& faces);

    // --- Host attributes --------------------------------------------------------
    static bool GetEntityAttributes(tag_t object, std::vector<UString>& categories, std::vector<UString>& titles,
                                    std::vector<UString>& values);
    static bool RemoveAttributes(tag_t object);
    static bool CopyAttributes(tag_t source, tag_t target);
    static bool SynchronizeZanAttributes(tag_t profileBody);
    static bool IsBodyHasFacesWithAttributes(tag_t body, const std::vector<UString>& values,
                                             std::vector<tag_t>& faces);
    // Whether the body is a plate whose sides carry the moulding-line types:
    // host body, tolerance in part units.
    static bool IsOrvo8SteelFeature(unsigned int body, double tolerance, tag_t* face1, tag_t* face2,
                                    double* distance);
    // The same for a kernel body, tolerance in kernel units.
    static bool IsOrvo8SteelFeature(int body, double tolerance, tag_t* face1, tag_t* face2, double* distance);

    // --- Temporary kernel attribute -----------------------------------------------
    static void AddTempQGAttribute(tag_t entity, PROFILE_CUTOUT_TEMP_indexType_e_t index, int value);
    static bool GetTempQGAttribute(tag_t entity, PROFILE_CUTOUT_TEMP_indexType_e_t index, int* value);
    static void DeleteQGAttributes(tag_t body, const std::vector<UString>& titles);
    static void DeleteTempQGAttribute(tag_t body);

    // --- Cutout sketch -----------------------------------------------------------
    // `first`: every member of the sketch's feature; `second`: its outline
    // (no reference members); `third`: the members of the first that are not
    // in the second (the reference lines that draw the profile). A feature
    // without curves raises host code 670461.
    static void GetSketchCurves(tag_t sketch, std::vector<tag_t>& first, std::vector<tag_t>& second,
                                std::vector<tag_t>& third);
    // 0 when the sketch can serve as a cutout sketch; 3685901 without outline
    // or reference curves; the code of the failure when its outline cannot be
    // made a wire body.
    static int ValidateSketch(tag_t sketch, double tolerance);
    // Drives the sketch's expressions with the profile body's spreadsheet
    // parameters, then the given pairs (a name keeps its first value), and
    // updates the sketch. An expression takes the parameter named exactly as
    // it is, else the longest parameter name found inside its name; each
    // parameter drives one expression at most. A failure undoes every change
    // and is raised again.
    static void UpdateSketch(tag_t sketch, tag_t profileBody, const std::vector<UString>& names,
                             const std::vector<UString>& values);
    // Writes the curves' geometry to SketchDumpPath() (written whole or not
    // at all); failures are acknowledged, never raised.
    static void DumpSketchCurvesGeometry(const std::vector<tag_t>& first, const std::vector<tag_t>& second);
    // "sketch_data.xml" in KEELFORM_DEBUG_DIR, else in the system's temporary folder.
    static std::string SketchDumpPath();
    static XML_node_s* AppendNode(XML_document_s* doc, XML_node_s* parent, const char* name);
    static void AppendAttribute(XML_document_s* doc, XML_node_s* element, const char* name, const char* value);

    // --- Spreadsheet row search -------------------------------------------------
    static void GetAllProfileRefParameterKeyTitles(std::vector<UString>& titles);
    static void GetAllProfileCutoutParameterKeyTitles(std::vector<UString>& titles);
    static void GetNewProfileParameters(tag_t body, const std::vector<UString>& titles, std::vector<UString>& values);
    static void ConstructProfileParameters(tag_t body, const UString& context, UString& text);
    static void ParseCurrentProfileParameters(const UString& text, UString& context, std::vector<UString>& names,
                                              std::vector<UString>& values);
    static void FindNewProfileCutoutParameters(PROFILECUTOUT_SPREADSHEET_PARAMETERS& parameters);
    static void FindNewProfileCutoutParametersFromKRUData(const Tooling::KRUSpreadsheetData* data,
                                                          const std::vector<UString>& titles,
                                                          const std::vector<UString>& current,
                                                          std::vector<UString>& names, std::vector<UString>& values);

private:
    // Raises 3686574 when no penetrated pair is found; otherwise stores the
    // two kernel faces and the thickness.
    void FindPlatePlacementFaces();
    friend struct ProfileCutoutMakerAccess;

    // Sketch placement and sweep guide.
    tag_t GetSketchData(std::map<tag_t, tag_t>& curveOfEdge);
    void GetTransfFromCoord(double origin[3], double x[3], double y[3]) const;
    void GetTransfToCoord(double origin[3], double x[3], double y[3]);
    void FindToplineEdgesCloseToMoldine(const std::set<tag_t>& toplines, const std::set<tag_t>& moldinglines,
                                        std::vector<tag_t>& guideEdges);
    bool ValidateEdgesForWireBodies(std::set<tag_t>& candidates) const;
    // Tool bodies.
    void AddVertexToWirebodyAtPosition(tag_t wire, const double point[3], double tolerance, tag_t* vertex,
                                       tag_t* edge, int* segment);
    tag_t MakeSweptBody(tag_t profile, const double origin[3]);
    void CreateThickenedTools(tag_t swept, std::vector<tag_t>& tools);
    bool CombineToolBodies(std::vector<tag_t>& tools);
    // Welded faces.
    int ProcessWeldedFaces(std::vector<tag_t>& tools);
    void FindWeldedCurvesAndQGWeldedFaces(tag_t tool, std::vector<tag_t>& curves, std::vector<tag_t>& faces) const;
    void FindRefProfileWeldedCurvesAndOffsets(const std::vector<tag_t>& curves, std::vector<tag_t>& references,
                                              std::vector<double>& offsets) const;
    void FindParallelCurve(const std::vector<tag_t>& curves, const std::vector<tag_t>& candidates,
                           std::vector<tag_t>& result, std::vector<double>& offsets) const;
    void FindProfileRefWeldedFaces(const std::vector<tag_t>& references, std::vector<tag_t>& faces) const;
    void ExtractAndEnlargeProfileWeldedFaces(const std::vector<tag_t>& profileFaces,
                                             const std::vector<tag_t>& weldedFaces, std::vector<tag_t>& sheets,
                                             std::vector<tag_t>& sheetFaces, const std::vector<double>& offsets) const;
    void ReplaceWeldedFaces(const std::vector<tag_t>& weldedFaces, const std::vector<tag_t>& sheets,
                            tag_t tool) const;
    // Face labels.
    void SortWeldedFaces(std::vector<tag_t>& faces) const;

    tag_t m_target = NULL_TAG;
    tag_t m_targetBody = NULL_TAG;
    tag_t m_profileBody = NULL_TAG;
    tag_t m_sketch = NULL_TAG;
    double m_plateThickness = 0.005;
    double m_zanDistanceTolerance = 0.0;
    double m_qgDistanceTolerance = 0.0;
    double m_angularTolerance = 0.0;
    tag_t m_firstPlacementFace = NULL_TAG;
    tag_t m_secondPlacementFace = NULL_TAG;
    tag_t m_toplineCurve = NULL_TAG;
    tag_t m_moldinglineCurve = NULL_TAG;
    tag_t m_sweepGuide = NULL_TAG;
    std::vector<tag_t> m_toplineFaces;
    std::map<tag_t, std::vector<tag_t>> m_clashes;
    bool m_toolHoldsLoosePieces = false;
};

// The temporary attribute's definition (found or made), and an entity's
// attribute of it (made empty with `create`, else 0 when it has none).
// Raises host code 670001 when the definition cannot be had.
KEELFORM_EXPORT tag_t SHIP_PROFILE_CUTOUT_ask_temp_attdef();
KEELFORM_EXPORT tag_t SHIP_PROFILE_CUTOUT_ask_temp_attribute(tag_t entity, bool create);

// The kernel transform carrying the first frame onto the second; each y
// axis is first made perpendicular to its x axis, all four are unitised
// (in place). The caller deletes the transform.
KEELFORM_EXPORT tag_t SHIP_PROFILE_CUTOUT_csys_to_csys_transf(double o1[3], double x1[3], double y1[3], double o2[3],
                                                              double x2[3], double y2[3]);
// Turns a closed planar wire body into a sheet of one face, in place.
KEELFORM_EXPORT void SHIP_PROFILE_CUTOUT_make_sheet_from_wire(tag_t wire);
// The profile faces typed "TOPLINE" and "MOLDINGLINE" among those clashing
// with either placement face.
KEELFORM_EXPORT void SHIP_PROFILE_CUTOUT_ask_clash_faces_by_type(tag_t first, tag_t second,
                                                                 const std::map<tag_t, std::vector<tag_t>>& clashes,
                                                                 std::set<tag_t>& toplines,
                                                                 std::set<tag_t>& moldinglines);
// Wire bodies of the edges, one per connected piece, and for each wire edge
// the edge it was made from.
KEELFORM_EXPORT void SHIP_PROFILE_CUTOUT_make_wire_bodies(std::set<tag_t> edges, std::vector<tag_t>& wires,
                                                          std::map<tag_t, tag_t>& sourceOf);
KEELFORM_EXPORT int SHIP_PROFILE_CUTOUT_tag_set_to_array(const std::set<tag_t>& tags, tag_t** array);

}  // namespace Ship
}  // namespace Vemo

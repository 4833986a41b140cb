// The working record of one profile end's cut. It takes the end face of a
// profile body, finds the faces around it by the section roles the
// stiffener maker wrote on them ("MK_TYPE", "MK_AXIS"), measures the end
// and holds the angles, offset and limit of its end treatment. Its
// operations treat the end (tilt, shear, trim to a plane or a limiting
// body, offset), make the cut tools from the library sketches, and finish
// the cut faces (draft, clearance, bevels).
//
// Geometry is in the kernel: faces, edges, bodies and transforms are kernel
// tags, points and vectors kernel units; angles are radians unless a
// function says degrees. A record lives for one computation. The record
// built by a constructor owns its kernel transform and limiting sheet and
// deletes them when it goes; copies share the tags without owning them, so
// that each entity is deleted once and a tag the kernel reuses is never
// deleted by a stale copy.
#pragma once
#include <map>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/endcuts/ship_endcut_types.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
class FEATURE_RECORD;
namespace Tooling {
class KRUSpreadsheetData;
}

namespace Ship {
class SteelFeatureSpreadsheetParms;

class KEELFORM_EXPORT EndCutData {
public:
    // The end cut feature's form: the faces around the side face are found
    // by their section roles; the base face is the face across the side edge.
    EndCutData(int sideFace, int sideEdge, double tilt, double shear, double offset, unsigned limitPlane,
               unsigned limitObject);
    // The builder's previews: the faces are given (a shear face of 0 is the
    // molding face) and the edges found as their common edges.
    EndCutData(int sideFace, int baseFace, int shearFace, int moldingFace, int opposingFace, double tilt,
               double shear, double offset, unsigned limitPlane, unsigned limitObject);
    EndCutData(const EndCutData& other);
    EndCutData& operator=(const EndCutData& other);
    ~EndCutData();

    double GetTiltAngle() const { return m_tiltAngle; }
    double GetShearAngle() const { return m_shearAngle; }
    double GetHeight() const { return m_height; }
    double GetThickness() const { return m_thickness; }
    double GetWidth() const { return m_width; }
    const double* GetSideFaceNormal() const { return m_sideFaceNormal; }
    const double* GetBaseFaceNormal() const { return m_baseFaceNormal; }
    const double* GetShearFaceNormal() const { return m_shearFaceNormal; }
    const double* GetSideEdgeStart() const { return m_sideEdgeStart; }
    const double* GetSideEdgeTangent() const { return m_sideEdgeTangent; }
    // The shear angle seen in the plane of the untilted end (never negative
    // when both angles are non-zero), and the web thickness across the
    // sheared end.
    double GetUntiltedShearAngle() const;
    double GetShearedThickness() const;

    // Makes the side edge start at the molding face (only with a side edge
    // and a molding face).
    void SwapEndsIfNeeded();
    void SetFaceNormals();
    void SetFaceDimensions();
    // Where the molding line meets the side edge; the side edge start
    // without a molding edge.
    void SetSectionOrigin();
    // Sketch axes in the model: x into the profile, y up from the base, z
    // across; not unitised.
    void GetSketchOrientation(double x[3], double y[3], double z[3]) const;
    // Fixes the sketch frame on the end as it is now (the record's transform).
    void CreateQgTransf();
    void CalculateExtrudeDirection(bool straightCut);
    // A copy of the side face's body whose faces and edges record the
    // entity each was copied from; 0 without a side face.
    int MakePreviewCopy();
    // Moves the record's faces and edges onto their copies in the body.
    void FindTopolOnPreviewBody(int body);

    // Whether the first parameter named "STRAIGHT_CUT" (any case) is "TRUE"
    // (any case).
    static bool IsStraightCut(const SteelFeatureSpreadsheetParms* parms);
    static bool IsStraightCut(const Tooling::KRUSpreadsheetData* data);
    // Rewrites the geometry-derived reference values in place and appends
    // one changed flag per name.
    void UpdateSpreadsheetParameters(const std::vector<UString>& names, std::vector<UString>& values,
                                     std::vector<bool>& changed) const;
    // The same on the data's parameters, written back into the sheets that
    // own them, then the data's model updated.
    void UpdateSketch(Tooling::KRUSpreadsheetData* data) const;

    // --- End treatments -------------------------------------------------------
    // Tilts and shears the end or trims it to the limit, then offsets it,
    // and fixes the sketch frame; faces made by trimming are appended.
    void ApplyEndTreatments(std::vector<tag_t>& outputFaces);
    // Labels faces made by trimming to a limit object 6000 plus the label
    // of the limiting face each came from.
    void LabelLimitFaces(const std::vector<tag_t>& faces, const FEATURE_RECORD* record) const;

    // --- Tools ------------------------------------------------------------------
    // A solid tool of the library sketch placed in the end's frame and
    // extruded across the profile, its faces labelled by the role of their
    // sketch curves, united with flange tools; 0 without a sketch.
    int CreateSketchTool(unsigned sketch, bool straightCut);
    // Host face labels of the record on every face of the tool: the base
    // plus the face's tool label.
    void LabelToolBody(int body, const FEATURE_RECORD* record, int base) const;

    // --- Finishing ---------------------------------------------------------------
    // Offset in part units, angle in degrees.
    void AddDraft(std::vector<tag_t>& faces, JA_END_CUT_BUILDER_DraftTypes type, double offset, double angle);
    void AddClearance(std::vector<tag_t>& faces);
    void AddBevels(std::vector<tag_t>& faces);

private:
    friend struct EndCutDataAccess;

    // End treatments and limits.
    void ApplyTiltAngle();
    void ApplyShearAngle();
    void SetTiltAndShearFromPlane();
    void SetPlaneData(unsigned planeTag);
    bool SetLimitDataFromPlanarFace(int kernelFace);
    void SetLimitObjectData(unsigned objectTag);
    int CreateLimitingSheetFromFace(unsigned hostFace);
    int CreateLimitingSheetFromBody(unsigned hostBody);
    void CreateTrimBodies(int count, const unsigned hostFaces[], int sheets[2]);
    void SetTiltAndShearFromLimitObject();
    void TrimToPlane();
    void TrimToLimitObject(std::vector<tag_t>& outputFaces);
    void ApplyOffset();

    // Tools.
    int FindLabelingStartEdge(int wireBody);
    int CreateExtrude(int wireBody, int startEdge, const std::map<tag_t, tag_t>& edgeCurves);
    void CreateFlangeTools(const std::map<tag_t, tag_t>& edgeCurves, std::vector<tag_t>& tools, bool straightCut);
    void PrepareForClearance(int toolBody);

    void TakeSideEdgeEnds();
    // The normals, measures, limits and section origin of the end whose
    // faces and edges are set.
    void MeasureEnd(unsigned limitPlane, unsigned limitObject);
    void DeleteOwned();

    tag_t m_sideFace = NULL_TAG;
    tag_t m_sideEdge = NULL_TAG;
    tag_t m_baseFace = NULL_TAG;
    tag_t m_moldingFace = NULL_TAG;
    tag_t m_moldingEdge = NULL_TAG;
    tag_t m_shearFace = NULL_TAG;
    tag_t m_shearEdge = NULL_TAG;
    tag_t m_opposingFace = NULL_TAG;
    double m_sideEdgeStart[3] = {0, 0, 0};
    double m_sideEdgeTangent[3] = {0, 0, 0};
    double m_sideEdgeEnd[3] = {0, 0, 0};
    double m_sideFaceNormal[3] = {0, 0, 0};
    double m_baseFaceNormal[3] = {0, 0, 0};
    double m_shearFaceNormal[3] = {0, 0, 0};
    double m_tiltAngle = 0;
    double m_shearAngle = 0;
    double m_limitPlanePoint[3] = {0, 0, 0};
    double m_limitPlaneNormal[3] = {0, 0, 0};
    double m_sectionOrigin[3] = {0, 0, 0};
    double m_height = 0;
    double m_thickness = 0;
    double m_width = 0;
    double m_offset = 0;
    tag_t m_limitPlane = NULL_TAG;
    tag_t m_transform = NULL_TAG;
    tag_t m_limitObject = NULL_TAG;
    tag_t m_limitingSheet = NULL_TAG;
    double m_extrudeDirection[3] = {0, 0, 0};
    std::vector<tag_t> m_limitFaces;
    // Whether this record deletes the transform (the limiting sheet): the
    // record that made it does; a copy that only names it does not.
    bool m_ownsTransform = false;
    bool m_ownsLimitingSheet = false;
};

}  // namespace Ship
}  // namespace Vemo

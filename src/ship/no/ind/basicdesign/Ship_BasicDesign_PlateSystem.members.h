// Hand-written members of Vemo::Ship::BasicDesign::PlateSystem: one large
// plated surface (shell, deck, bulkhead) as a sheet offset from its mould
// face, trimmed by boundaries to the regions its points pick, labelled face
// by face with the plate data; its thick solid is kept beside the model.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "vemo/math.h"

// The stiffener-direction settings of a plate system
// ("Features.ShipDesign.PlateSystemBuilder.StiffenerDirectionType").
enum JA_PLATE_SYSTEM_BUILDER_StiffenerDirectionType : int {
    JA_PLATE_SYSTEM_BUILDER_StiffenerDirectionType_FwdPortToInUp = 0,
    JA_PLATE_SYSTEM_BUILDER_StiffenerDirectionType_AftStbdFrOutDn = 1,
    JA_PLATE_SYSTEM_BUILDER_StiffenerDirectionType_FwdPortToInCtr = 2,
    JA_PLATE_SYSTEM_BUILDER_StiffenerDirectionType_AftStbdFrOutCtr = 3
};

namespace Vemo {
class FREF_label;
namespace Ship {
class PlateStock;
class ThicknessDirection;
}  // namespace Ship
}  // namespace Vemo
#elif defined(KEELFORM_SCHEMA_CLASS_HEAD)
public:
    // Tightness of the plated surface: four values the system stores and
    // range-checks without naming them.
    enum TightnessSettings : int { Tightness0 = 0, Tightness1 = 1, Tightness2 = 2, Tightness3 = 3 };
#else
public:
    char* ask_journal_class_name() const;
    char* ask_name_prefix() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::BasicDesign::PlateSystem"; }
    const char* ask_icon() const { return "ship_plate"; }
    Vemo::UString GetName() override { return "PlateSystem"; }
    bool CanCreateBodyRef() const override { return true; }

    // The face-label table the host keeps for the feature's faces.
    void GetLabelTable(Vemo::FREF_label*** labels, int* count) const override;
    void SetLabelTable(Vemo::FREF_label** labels, int count) override;
    void SetOneLabel(Vemo::FREF_label* label) override;
    void RemoveLabel(Vemo::FREF_label* label) override;

    // The feature's body: the kind's mould sheet, offset, trimmed, thickened
    // into the solid representation and labelled (no solid, no labels
    // without a record). 0 in `body` when no sheet could be made.
    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;

    // The offset, untrimmed mould sheets, for previews.
    virtual void CreateBodies(std::vector<int>& sheets);
    // Whether the kind builds without any boundary object (the hull).
    virtual bool AskEmptyBoundaryAllowed() const { return false; }
    // Whether boundaries and region points shape the kind's body.
    virtual bool AskBoundaryRegionUsed() const { return true; }
    // 0 when some boundary object is given, else 3686282.
    virtual int ValidateBoundaryObjects() const;
    // Moves a kernel-unit point onto the sheet; true when it moved.
    virtual bool ProjectPointToPlanarSheet(int sheet, double point[3]);
    // The thickness direction at the mould point and normal (part units),
    // with whether it opposes the normal and whether the plate is centred.
    virtual bool GetOffsetDirection(const Vemo::Math::Point3* point, const Vemo::Math::Vector3* normal,
                                    double direction[3], bool* reverse, bool* centred);
    // Offsets the sheet along the thickness direction; false when no
    // direction was found (the sheet stays).
    virtual bool OffsetTransQGSheetBody(int sheet, const Vemo::Math::Point3* point, const Vemo::Math::Vector3* normal);
    virtual Ship_DirectionOrientation_feature_type_t GetFeatureType() const {
        return Ship_DirectionOrientation_feature_type_Deck;
    }
    // A point of the mould face and its normal (part units).
    virtual bool GetMoldFaceInfo(Vemo::Math::Point3* point, Vemo::Math::Vector3* normal) const;
    // Thickens the sheet by the stock into the solid representation.
    virtual int CreateThickenPlateBody(int sheet);

    // Trims every sheet in place to the regions the region points pick; the
    // edges of the trimmed sheets that came from the boundaries go to
    // `boundaryEdges`. Raises 3686312 when no region keeps a point.
    int TrimSheets(Vemo::FEATURE_RECORD* record, std::vector<int>& sheets, std::vector<int>& boundaryEdges);
    // Imprints the boundaries on the sheet; the new edges are appended.
    int ImprintBoundaryObjects(Vemo::FEATURE_RECORD* record, int sheet, std::vector<int>& imprintedEdges);
    // What trims the sheet; the caller deletes the temporary curves.
    void GetTrimmingEntities(int sheet, std::vector<tag_t>& trimmingEntities, std::vector<tag_t>& temporaryCurves);
    // The trimming of a sheet by the boundary section's curves alone: the
    // edges the curves imprint that survive, each with its curve.
    int TrimSheet(int sheet, std::vector<int>& edges, std::vector<tag_t>& curves) const;
    void LabelBody(int body, Vemo::FEATURE_RECORD* record, bool label);
    // The boundaries' box (min x, y, z, max x, y, z; part units); the
    // expanded box is larger by a tenth of the diagonal on every side.
    bool GetBoundingBox(double box[6]) const;
    bool GetExpandedBoundingBox(double box[6]) const;
    // 0 or the code of the first invalid datum.
    int ValidateData() const;
    void AssignPlateBodyAttributes(tag_t body) const;
    static void AssignPlateAttributes(Vemo::FEATURE_RECORD* record);
    static bool IsFromPlateSystem(tag_t body) { return Vemo::Ship::BasicDesign::IsFromPlateSystem(body); }
    static int ValidateMoldingFaceSheet(tag_t sheet, Utils::Ship_CoordinateAxis_type_t axis);
    static int ValidateMoldingFacePlanes(const std::vector<tag_t>& planes, Utils::Ship_CoordinateAxis_type_t axis,
                                         double angle, bool allowMultiple);

    bool IsAllowMultiBoundaries() const { return m_allowMultiBoundaries; }
    bool IsReversedFromCreatedOrientation() const { return m_reversedFromCreatedOrientation; }
    // The raw list of region-point coordinates (three per point).
    Vemo::OM::DoubleVla* GetRegionsPointRef() const { return m_regionsPoint; }

protected:
    // The kinds' common step of the delete-links processing: the output
    // stays.
    void ImplementKindProcessDeleteLinks(bool* goOn) const {
        if (goOn) *goOn = true;
    }
    // The road after the mould sheet: trim (unless the kind skips it),
    // thicken with a record, label. The sheet is the body.
    void FinishBody(const Vemo::FEATURE_RECORD* record, int sheet, bool trim, bool thicken, int* body);
    // A planar sheet through the point with the normal (part units) over the
    // expanded box, offset with that point and normal; 0 when none is made.
    int CreateOffsetPlanarSheet(const Vemo::Math::Point3& point, const Vemo::Math::Vector3& normal);
    // A kernel copy of a mould sheet body, offset at its box centre.
    int CreateOffsetSheetCopy(tag_t sheet);
    // The kinds whose mould face is a sheet body (type 0) or a plane (type
    // 1): the offset sheet of the feature (0 when the input is missing), the
    // preview sheets (one per preview mould face for planes), the mould
    // point and normal, the reselection parents. Other types raise 670156
    // with the kind's text.
    int CreateSheetOrPlaneSheet(int type, tag_t sheet, tag_t plane, const char* invalidType);
    void CreateSheetOrPlaneBodies(int type, tag_t sheet, tag_t plane, const char* invalidType,
                                  std::vector<int>& sheets);
    bool GetSheetOrPlaneMoldFaceInfo(int type, tag_t sheet, tag_t plane, Vemo::Math::Point3* point,
                                     Vemo::Math::Vector3* normal) const;
    static void AddSheetOrPlaneUiParent(int type, tag_t sheet, tag_t plane, int* count,
                                        Vemo::CMCP_parent_select_c** parents);
    // A model-check finding of severity 5 on the attribute: "Feature record
    // &<record> " followed by the text.
    void ReportCheck(Vemo::OM_check_control_s* control, const Vemo::OM::AttributeId& field,
                     const Vemo::FEATURE_RECORD* record, const char* text) const;
    // Raises 670156 with the text.
    [[noreturn]] static void RaiseInvalid(int line, const char* text);
    // The expanded box, or one covering the ship's reference grid (and the
    // boundaries' point) when the boundaries give none or one of no size;
    // false when no box of any size is found.
    bool AskSheetBox(double box[6]) const;
    // The reported part-to-kernel length factor.
    static double PartToKernel();
    // Gives the kernel body's faces the host's labels of the record.
    static void LabelFaces(Vemo::FEATURE_RECORD* record, tag_t kernelBody);
    // Raises a module code with its table text.
    [[noreturn]] static void RaiseCode(int line, int code);
#endif

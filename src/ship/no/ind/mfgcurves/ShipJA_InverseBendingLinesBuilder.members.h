// Hand-written members of Vemo::ShipJA::InverseBendingLinesBuilder: the
// settings of inverse bending lines, their validation, and the commit that
// makes one feature for every selected bent profile (stacking their
// diagrams) or edits the feature the builder was opened on, collecting the
// profiles that fail with their codes.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "vemo/csys.h"
#include "vemo/math.h"
#include "vemo/selection.h"
namespace Vemo {
namespace Ship {
class InverseBendingLines;
}
namespace ShipJA {
class InverseBendingLinesBuilder;
}
}  // namespace Vemo
// "Features.ShipDesign.InverseBendingLinesBuilder.*Type". Based on int: a
// journal may pass a value no member has; the conversions map it to 0.
enum JA_INVERSE_BENDING_LINES_BUILDER_MethodType : int {
    JA_INVERSE_BENDING_LINES_BUILDER_MethodType_Automatic = 0,
    JA_INVERSE_BENDING_LINES_BUILDER_MethodType_NumberOfCurves = 1,
    JA_INVERSE_BENDING_LINES_BUILDER_MethodType_FillingCoefficient = 2
};
enum JA_INVERSE_BENDING_LINES_BUILDER_NeutralMethodType : int {
    JA_INVERSE_BENDING_LINES_BUILDER_NeutralMethodType_BaseLine = 0,
    JA_INVERSE_BENDING_LINES_BUILDER_NeutralMethodType_CenterLine = 1,
    JA_INVERSE_BENDING_LINES_BUILDER_NeutralMethodType_NeutralAxis = 2
};
enum JA_INVERSE_BENDING_LINES_BUILDER_ReferencePlaneType : int {
    JA_INVERSE_BENDING_LINES_BUILDER_ReferencePlaneType_XCYCPlane = 0,
    JA_INVERSE_BENDING_LINES_BUILDER_ReferencePlaneType_YCZCPlane = 1,
    JA_INVERSE_BENDING_LINES_BUILDER_ReferencePlaneType_ZCXCPlane = 2,
    JA_INVERSE_BENDING_LINES_BUILDER_ReferencePlaneType_NegativeXCYCPlane = 3,
    JA_INVERSE_BENDING_LINES_BUILDER_ReferencePlaneType_NegativeYCZCPlane = 4,
    JA_INVERSE_BENDING_LINES_BUILDER_ReferencePlaneType_NegativeZCXCPlane = 5,
    JA_INVERSE_BENDING_LINES_BUILDER_ReferencePlaneType_DefineCSYS = 6
};
enum JA_INVERSE_BENDING_LINES_BUILDER_MeasureType : int {
    JA_INVERSE_BENDING_LINES_BUILDER_MeasureType_LeftToRight = 0,
    JA_INVERSE_BENDING_LINES_BUILDER_MeasureType_RightToLeft = 1
};
// The automation reads the builder's selection list and expressions as
// they are.
int JAX_INVERSE_BENDING_LINES_BUILDER_get_ProfileBodies(const Vemo::ShipJA::InverseBendingLinesBuilder*,
                                                        Vemo::SELECT_OBJECT_list**);
#else
    friend int ::JAX_INVERSE_BENDING_LINES_BUILDER_get_ProfileBodies(const Vemo::ShipJA::InverseBendingLinesBuilder*,
                                                                     Vemo::SELECT_OBJECT_list**);

public:
    Vemo::SELECT_OBJECT_list* GetProfileBodies() const { return m_profileBodies; }
    char* ask_journal_class_name() const override;
    // 0, or the first failing check's code (see the .cpp).
    int validate_nothrow() override;
    // Edits the feature the builder was opened on, or makes one feature per
    // bent profile, each profile on its own undo mark. Failures of single
    // profiles are listed (GetFailedProfiles); the result is 0 when at least
    // one profile succeeded, else the first failure's code.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    // The result features (new host memory, null when none).
    tag_t* GetCommittedObjects(int* count) const override;
    bool CanHaveMultipleCommittedObjects() const;

    // The lists every commit appends to.
    std::vector<tag_t> GetResultFeaturesRef() const;
    std::vector<tag_t> GetFailedProfilesRef() const;
    std::vector<int> GetFailedProfileErrorCodesRef() const;
    // The failed profiles and their codes in two new host arrays (SM_free);
    // both null with count 0 when none. 690000 (nothing handed out) when
    // the two lists disagree in length.
    int GetFailedProfiles(int* count, tag_t** profiles, int** codes) const;

    // (feature, code) for every warning of every result feature, in order;
    // returns how many.
    virtual int AskWarnings(std::vector<tag_t>& features, std::vector<int>& codes);
    // The formula of `to` becomes the value of `from` (0 for none).
    virtual void EditExpressionValueInWorkPart(Vemo::EXP_expression* from, Vemo::EXP_expression* to);
    // A new length expression of the work part holding the value of `from`.
    virtual Vemo::EXP_expression* CopyExpressionValueInWorkPart(Vemo::EXP_expression* from);
    // The diagram's coordinate system from the reference plane and its point
    // or the chosen csys, in the work coordinate system's axes.
    virtual void GetCsys(CSYS_s* csys);
    // Makes or edits the feature of one profile in the profile's own part,
    // under its own undo mark; 0, or the code with the model as it was.
    virtual int UpdateFrecForProfile(tag_t profile, CSYS_s* csys, bool deletePrevious, Vemo::FEATURE_RECORD** record,
                                     double* height);
    virtual int EditIndividualFeature(CSYS_s* csys, tag_t profile);
    // The csys in the coordinates of the profile's part (through its first
    // occurrence in the root assembly).
    virtual CSYS_s AskCsysInLocalCoords(CSYS_s* csys, tag_t profile);
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    virtual void ConvertBuilderToFrecParmsData(Vemo::Ship::InverseBendingLines* parms, CSYS_s* csys);
    virtual void GetCustomerDefaultFrecParmsData(Vemo::Ship::InverseBendingLines* parms);
    virtual int GetProfileForEdit(tag_t* profile);
    virtual void AddFeatureError(tag_t profile, int code);
    virtual void AddFeatureSuccess(Vemo::FEATURE_RECORD* record);

    // A ship stiffener body whose "SA_FORM" is the curved form.
    static bool IsBentProfileBody(tag_t body);
    static bool IsFeatureProfileTwisted(Vemo::FEATURE_RECORD* record);
    // The first inverse bending lines feature of the profile's part that is
    // made for the profile; null when none.
    static Vemo::FEATURE_RECORD* FindBendingFrecForProfile(tag_t profile);
    static Vemo::FEATURE_RECORD* GetInverseBendingLineFeature(tag_t body);
    // Logs the objects of the part that older diagrams left for deletion.
    static void DeleteOldBendingLines(tag_t part);
    static void FindUniqueProfileBodies(std::vector<tag_t>& bodies);
    static void FindProfileProtoBodies(std::vector<tag_t>& bodies);
    // The feature's diagram lines and their (distance, height) rows.
    static int GetInverseBendingLineCurveData(Vemo::FEATURE_RECORD* record, std::vector<tag_t>& lines,
                                              std::vector<std::vector<Vemo::Math::Point2>>& rows, bool& leftToRight);
#endif

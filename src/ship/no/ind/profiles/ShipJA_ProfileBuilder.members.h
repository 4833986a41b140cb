// Hand-written members of Vemo::ShipJA::ProfileBuilder: the builder of the
// older profile feature. It offers the library's section types and sizes,
// checks its inputs, and on commit makes one profile per guide chain (or
// rewrites the profile it edits) together with the slave features that make
// its body: the offset of the guide in curved faces, the guide's curve
// lengths, the section frames, the extrude or sweep, the end cuts, the
// tapers and the closing last slave. While the dialog is open it previews
// the body and the end cuts.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_EndCutBlockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipEndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SizeList_SchemaRegistrant.h"
#include "vemo/curve_length_builder.h"
#include "vemo/extrude_builder.h"
#include "vemo/known_errors.h"
#include "vemo/math.h"
#include "vemo/offset_curve_in_face_builder.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/swept_builder.h"
#include "vemo/ustring.h"

// What is built.
enum JA_PROFILE_BUILDER_TypeOption : int { JA_PROFILE_BUILDER_TypeOption_Profile = 0, JA_PROFILE_BUILDER_TypeOption_Belt = 1 };
// The section: a plate rectangle or a library section.
enum JA_PROFILE_BUILDER_SectionOption : int {
    JA_PROFILE_BUILDER_SectionOption_Plate = 0,
    JA_PROFILE_BUILDER_SectionOption_Profile = 1
};
// How the section is turned: by the placement face's normal or by chosen
// coordinate systems.
enum JA_PROFILE_BUILDER_OrientationOption : int {
    JA_PROFILE_BUILDER_OrientationOption_FaceNormal = 0,
    JA_PROFILE_BUILDER_OrientationOption_DatumCsys = 1
};
// Where a belt lies against its guide edge.
enum JA_PROFILE_BUILDER_Alignment : int {
    JA_PROFILE_BUILDER_Alignment_Center = 0,
    JA_PROFILE_BUILDER_Alignment_GuideEdge = 1,
    JA_PROFILE_BUILDER_Alignment_OppositeGuide = 2
};
// End cuts: none, the start block at both ends, or a block per end.
enum JA_PROFILE_BUILDER_EndCutOption : int {
    JA_PROFILE_BUILDER_EndCutOption_None = 0,
    JA_PROFILE_BUILDER_EndCutOption_Symmetric = 1,
    JA_PROFILE_BUILDER_EndCutOption_TwoSided = 2
};
namespace Vemo {
class CM_part;
class FEATURE_RECORD;
namespace Ship {
class Profile;
}
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.ProfileBuilder";
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // Own operations, in slot order.
    virtual int GetBeltTypes(char*** out);
    virtual int GetBeltSizes(int type, char*** out);
    virtual int GetProfileTypes(char*** out);
    virtual int GetProfileSizes(int type, char*** out);
    virtual int GetAvailableAttributeNames(char*** out);
    virtual int GetAvailableAttributeMaterials(char*** out);
    virtual void TransferBuilderDataToFrec();
    // The preview bodies (kernel tags) in a host-memory array the caller
    // frees, the profile's first, then the start and the end end cut's.
    virtual void PreviewBody(int* count, int** bodies);
    virtual void InitPreviewData(Vemo::CM_part* part);

private:
    virtual void SetEndCutType();
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    virtual Vemo::SC_section* CreatePreviewGuideSection(double startExtra, double endExtra, unsigned* endCutSection);
    virtual Vemo::SC_section* CreatePreviewSection(unsigned csys, double* extent1, double* extent2);
    virtual Vemo::Math::Vector3 CreatePreviewCsys(double* length, unsigned* csys, unsigned* startCsys,
                                                  unsigned* endCsys, unsigned* guideSection, bool* useExtrude,
                                                  bool* ok, Vemo::Math::Vector3* endTangent);

public:
    virtual bool SectionIsLinear(Vemo::SC_section* section);
    virtual bool CollectorIsPlanar();
    virtual Vemo::Math::Vector3 GetFaceNormalAtPoint(Vemo::Math::Point3 point);

private:
    virtual void CreatePreviewStartEndCut(Vemo::Math::Vector3 direction, double extent1, double extent2, unsigned csys,
                                          int* count, int** bodies);
    virtual void CreatePreviewEndEndCut(Vemo::Math::Vector3 direction, double extent1, double extent2, unsigned csys,
                                        int* count, int** bodies);

public:
    // The chosen section's height; its offset to *offset.
    virtual double GetMaxSectionHeight(double* offset);
    // Two new coordinate systems at the ends of the section's first curve,
    // where the end cuts stand.
    virtual void GetEndCutFrames(unsigned section, double offset, unsigned* startCsys, unsigned* endCsys);

private:
    virtual void AddFeatureSlaves();
    virtual void AddLastFeature();
    virtual void CreateOffsetCurve();
    virtual void CreateGuideCurveLength(const Vemo::UString& startName, const Vemo::UString& endName);
    virtual double CreateExrude(double length, Vemo::Math::Vector3 direction);
    virtual double CreateSweep();
    virtual void CreateStartEndCut(double extent);
    virtual void CreateEndEndCut(double extent);
    virtual unsigned UpdateStartECSketch();
    virtual unsigned UpdateEndECSketch();
    virtual void AddTaperFeature(Vemo::FEATURE_RECORD** face, Vemo::FEATURE_RECORD** datum,
                                 Vemo::FEATURE_RECORD** taper, bool isStart);
    virtual void FindAvailableMaterialValues();
    virtual void GetProfileLibOptions();
    virtual void GetBeltLibOptions();

public:
    // The sub-objects reached through automation.
    Vemo::SELECT_OBJECT_list* GetSelectCsys() const { return m_selectCsys; }
    EndCutBlockBuilder* GetStartEndCutBlock() const { return m_startECBuilder; }
    EndCutBlockBuilder* GetEndEndCutBlock() const { return m_endECBuilder; }

private:
    Vemo::Ship::Profile* ProfileOf() const;
    // Setting of the placement faces of a belt from its guide.
    void SetPlacementFace();
    // One end's sketch replaced or made anew (UpdateStartECSketch and
    // UpdateEndECSketch).
    unsigned UpdateECSketch(bool start);
    // One end cut's slave extrusion (CreateStartEndCut and CreateEndEndCut).
    void CreateEndCut(double extent, bool start);
    // The section's height and offset of the chosen library entry.
    std::string ChosenSectionName() const;
    // One end cut's preview bodies.
    void PreviewEndCut(bool start, double extent1, double extent2, unsigned csys, int* count, int** bodies);
    // The sketch block's reference expression (when it has one) set to the
    // text.
    void DriveReference(EndCutBlockBuilder* block, const std::string& text);
    // The extra length an end's sketch asks of the guide (2H or 0).
    double EndCutAllowance(EndCutBlockBuilder* block, double height) const;
    // Commits a curve-length builder; raises what it answers.
    void CommitCurveLength(Vemo::CRVLENGTH_BUILDER* builder, Vemo::FEATURE_RECORD** made);

    // The record a commit is writing, until the commit ends.
    tag_t m_newRecord = NULL_TAG;
    // Objects the transfer hands over for deletion at its end.
    std::vector<tag_t> m_toDelete;
#endif

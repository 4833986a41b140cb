// Hand-written members of Vemo::Ship::StiffenerParms: the stiffener and
// edge-reinforcement feature. Its update fills a stiffener maker from the
// stored inputs; applying it stamps the body, its faces and (in collaborative
// design) its part with the module's attributes.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/profiles/ship_stiffener_types.h"
#include "vemo/math.h"
#include "vemo/ustring.h"
namespace Vemo {
namespace Ship {
class StiffenerMaker;
}
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClassName = "Features.ShipDesign.Stiffener";
    // The first label a face of the body gets when its construction data
    // names none.
    static const int kFirstFreeLabel = 999001;

    // How the user interface, the journals and the feature names know it.
    // The copies are host strings the caller frees.
    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::Stiffener"; }
    const char* ask_icon() const;
    char* ask_name_prefix() const;

    Vemo::UString GetName() override { return "Stiffener"; }
    bool CanCreateBodyRef() const override { return true; }
    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int mode, int b, int c, OM::Set* set) override;

    // Geometry inputs are stored as the host's references where the host has
    // them (faces, datum planes, edges, bodies), so that they follow their
    // objects; the getters answer the live object behind the reference.
    void SetPlacementGeometry(tag_t object);
    void SetPathGeometry(tag_t object);
    void SetStartLimitGeometry(tag_t object);
    void SetEndLimitGeometry(tag_t object);
    tag_t GetPlacementGeometry() const;
    tag_t GetPathGeometry() const;
    tag_t GetStartLimitGeometry() const;
    tag_t GetEndLimitGeometry() const;

    // Fills the maker with the stored inputs, in part units and degrees.
    // Raises 671397 for a Profile section whose record has no slave features.
    void PopulateMaker(const Vemo::FEATURE_RECORD* record, StiffenerMaker* maker) const;

    // Gives every face of the kernel body its label on the record: the label
    // of its construction data, else the next number from kFirstFreeLabel.
    static void LabelBodyFaces(const Vemo::FEATURE_RECORD* record, tag_t kernelBody);

    // The attributes of the body the record built, and of its faces.
    void AddOrvoAttributesToBody(int qgBody);
    void AddOrvoAttributesToFaces(int qgBody);
    void AddOrvoAttributesToProfileBody(tag_t body);
    void AddOrvoAttributesToPlateBody(tag_t body);

    // Queries other features make of a stiffener.
    // The section thickness recorded on a molding-line face of the body.
    static bool GetThicknessFromStiffenerBody(tag_t body, double* thickness);
    static bool ReadMountingMethodAttribute(const Vemo::FEATURE_RECORD* record,
                                            JA_STIFFENER_BUILDER_MountingMethods* method);
    // A point (kernel units) where the stiffener of the record lies: the
    // anchor point stored on its body; otherwise the start of its path -
    // where a datum-plane path cuts the placement, or the start of a section
    // path moved by the path offset across the placement face. Zero for a
    // plate section without an anchor point, or when neither can be found.
    static Math::Vector3 FindPointOnPath(const Vemo::FEATURE_RECORD* record);

protected:
    bool RemoveAttributesFromProfileBody(tag_t body);
    bool RemoveAttributesFromPlateBody(tag_t body);
    void RemoveOrvoAttributesFromFaces(int qgBody);
    void RemoveOrvoAttributesFromOrvoFace(tag_t face);
    static bool CopyAttributesToFace(tag_t source, const Vemo::UString& category, tag_t target);
    // Points the end cuts on the stiffener's ends at the end faces of the
    // body as it was built now (labels 1 and 2) and their edges on the base
    // line; an end without such faces keeps its end cut as it was.
    void EditEndCutReferences();

private:
    // The tag stored for an object: its host reference (face, datum plane,
    // edge or body reference), or the object itself when it is of another
    // kind or the host has no reference for it; and back.
    static tag_t ReferenceOf(tag_t object);
    static tag_t ObjectOfReference(tag_t stored);
#endif

// Hand-written members of Vemo::Ship::ConceptParms: the base of the grid
// features (main dimensions, frame systems...). It owns datum planes, axes,
// points, lines and coordinate systems, puts them on layers and into the
// grid reference set, and answers the frame records and look-ups through
// which the rest of the module reads the grid.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/core/ship_grid_frames.h"
#include "vemo/math.h"
namespace Vemo {
class KLINK;
class JAX_BASE_BUILDER;
class EXP_expression;
namespace IM {
class Instance;
}
}  // namespace Vemo
#else
public:
    // Overrides of the module's feature parameters.
    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    bool DoesCreateABody() const override { return false; }
    bool CanBeCopied() const override { return false; }
    bool CanBeSuppressed() const override { return true; }
    bool InvokeApplyWhenSuppressed() const override { return false; }

    // What every grid feature answers; the base creates nothing and has no
    // frames.
    virtual int CreateGeometries(Vemo::FEATURE_RECORD* record);
    virtual int GetCSYSInformation(SHIP_CSYS_s& csys);
    // Appends the datum-plane features of the feature's frames in its own order.
    virtual int GetAllFrames(std::vector<tag_t>& frames);
    // 0 with the 1-based position in GetAllFrames order, 1 (index 0) when absent.
    virtual int GetFrameIndexByIdentifier(const Vemo::UString& identifier, int* index);

    int SetLayer(tag_t entity, const Vemo::UString& category, int layer) const;
    // Adds the entities to the work part's "GSD_GRID" reference set.
    int SetReferenceSet(const std::vector<tag_t>& entities) const;

    // Direction texts "+X" ... "Z" of the frame directions 1 ... 9.
    static int GetFrameDirByStr(const Vemo::UString& text, SHIP_FrameDir_e& code);
    static int GetFrameDirStrByEnum(SHIP_FrameDir_e code, Vemo::UString& text);
    // The plane's origin and normal in the work part (either may be null);
    // the tag is a datum-plane feature or its plane.
    static int GetFrameThroughPointAndDirection(tag_t plane, Vemo::Math::Point3* origin, Vemo::Math::Vector3* normal);
    int RetrieveDirectionAndPosition(const Vemo::Math::Point3* origin, const Vemo::Math::Vector3* normal,
                                     SHIP_FrameDir_e& direction, double& position) const;

    // One feature's frames.
    int GetFrameInformationByTag(tag_t frameFeature, SHIP_frame_s& frame) const;
    int GetFrameByIdentifier(const Vemo::UString& identifier, tag_t* frame);
    int GetFrameInformationByIdentifier(const Vemo::UString& identifier, SHIP_frame_s& frame);
    int GetFrameNameByIdentifier(const Vemo::UString& identifier, Vemo::UString& name);
    int GetFrameIdentifierByName(const Vemo::UString& name, Vemo::UString& identifier);
    // A new host-memory array the caller frees; 1 (null, 0) without frames.
    int GetAllFramesInformation(SHIP_frame_s** frames, int* count);
    int GetAllFrameIdentifiers(std::vector<Vemo::UString>& identifiers);
    int GetAllFrameNames(std::vector<Vemo::UString>& names);

    // The features of a concept name in the work part ("MainDimensions",
    // "TransverseFrames", ...): a host-memory array of records, 1 for none.
    static int GetFeatureRecord(const Vemo::UString& conceptName, Vemo::FEATURE_RECORD*** records, int* count);
    static bool IsFeatureExist(const Vemo::UString& conceptName);
    static int GetFeatureRecordByIdentifier(const Vemo::UString& conceptName, const Vemo::UString& identifier,
                                            Vemo::FEATURE_RECORD** record);
    static int GetFeatureFrameInformation(const Vemo::UString& conceptName, const Vemo::UString& identifier,
                                          int offset, SHIP_frame_s& frame);
    static int GetFeatureFrameTag(const Vemo::UString& conceptName, const Vemo::UString& identifier, tag_t* frame);
    static int GetFeatureFrameIndex(const Vemo::UString& conceptName, const Vemo::UString& identifier, int* index);
    static int GetFeatureDataInformation(const Vemo::UString& conceptName, SHIP_CSYS_s* csys, SHIP_frame_s** frames,
                                         int* count);
    static int GetFeatureFrameNameByIdentifier(const Vemo::UString& conceptName, const Vemo::UString& identifier,
                                               Vemo::UString& name);
    static int GetFeatureFrameIdentifierByName(const Vemo::UString& conceptName, const Vemo::UString& name,
                                               Vemo::UString& identifier);
    static int GetFeatureFrameIdentifiers(const Vemo::UString& conceptName, std::vector<Vemo::UString>& identifiers);
    static int GetFeatureFrameNames(const Vemo::UString& conceptName, std::vector<Vemo::UString>& names);
    // The frames of the names' features in `part`, which is the work part
    // while they are read.
    static int GetFeaturesDataInformation(tag_t part, const std::vector<Vemo::UString>& conceptNames,
                                          SHIP_CSYS_s* csys, SHIP_frame_s** frames, int* count);
    static int GetShipBoundary(SHIP_Boundary_s& boundary);
    // Axis 0 gives x, 1 gives z, any other y.
    static int GetShipLimitation(int axis, double& min, double& max);
    // The concept coordinate system: the main dimensions' one, else the work
    // coordinate system. `matrix` rows are the x, y and z axes.
    static int GetConceptCsys(Vemo::Math::Point3* origin, double matrix[9]);

    // Releases every slave of the record.
    static void RemoveZRSlaveFeature(Vemo::FEATURE_RECORD* record);

    // Turns the record of a rule-language feature driven by `instance` into
    // this native feature: this object becomes the record's parameters and
    // takes the rule's values and objects over. 0 on success.
    virtual int ConvertZR(Vemo::FEATURE_RECORD* record, Vemo::IM::Instance* instance);
    // Takes the object of a link named `path` (letter case ignored) of one of
    // the kinds datum plane, line or coordinate system over: the link lets
    // go of it. False when the name, the kind or the object does not fit.
    static bool AskInstanceTagByRules(Vemo::KLINK* link, const Vemo::UString& linkName, const Vemo::UString& path,
                                      int linkClass, unsigned int* tag);
    // The same for the expression of an expression link.
    static bool AskExpressionByRules(Vemo::KLINK* link, const Vemo::UString& path,
                                     Vemo::EXP_expression** expression);
    // Registers the conversion of the rule-language grid features (once).
    static void InitMethods();
    // Converts every rule-language grid feature of the work part in one
    // pass, all or none: the first failure's code, with the part as before.
    static int ConvertConceptZRFeatures(Vemo::FEATURE_RECORD* record, int option);

protected:
    virtual void ConvertZrParms() {}
    // The first steps of a conversion from a rule feature's parameters:
    // refuses anything else, takes the rule's data over (or, without a rule
    // instance, the record's parameters), then the derived class's own
    // settings. A feature committed without the rule's data would stand empty.
    void TakeOverRuleData(Vemo::FEATURE_PARMS* oldParms, Vemo::FEATURE_RECORD* record);
    int CreateDatumPlaneFeature(Vemo::FEATURE_RECORD* record, const Vemo::Math::Point3* origin,
                                const Vemo::Math::Vector3 axes[2], unsigned int* tag);
    int CreateDatumPlaneFeature(Vemo::FEATURE_RECORD* record, SHIP_FrameDir_e direction, double distance,
                                unsigned int* tag);
    int CreateDatumAxisFeature(Vemo::FEATURE_RECORD* record, const Vemo::Math::Point3* start,
                               const Vemo::Math::Point3* end, unsigned int* tag);
    int CreateDatumPointFeature(Vemo::FEATURE_RECORD* record, const Vemo::Math::Point3* point, unsigned int* tag);
    // The feature's reference point at the work coordinate origin: the
    // point of `*tag` moved there, or a new one when `*tag` is 0.
    int CreateDummyPoint(Vemo::FEATURE_RECORD* record, unsigned int* tag);
    // Commits the builder a conversion made for its record and destroys it,
    // whether the commit succeeds or raises.
    static void CommitConversionBuilder(Vemo::JAX_BASE_BUILDER* builder);
    int CreateLine(Vemo::FEATURE_RECORD* record, const Vemo::Math::Point3* start, const Vemo::Math::Point3* end,
                   unsigned int* tag);
    int CreateCSYS(Vemo::FEATURE_RECORD* record, const double matrix[9], const Vemo::Math::Point3* origin,
                   unsigned int* tag);
#endif

// Hand-written members of Vemo::Ship::TransverseFrame: a system of numbered
// frame planes made from rows of end frame and spacing on both sides of the
// origin, cut to the ship's limits; also the base of the longitudinal Y and
// Z frame systems, which answer its virtual operations differently.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/core/ship_grid_frames.h"
#else
public:
    Vemo::UString GetName() override { return "TransverseFrames"; }
    // How the user interface, the journals and the feature names know the
    // frame systems. The journal class is the same for every frame system.
    virtual const char* ask_ui_class_name() const { return "Vemo::ShipUI::TransFrame"; }
    char* ask_journal_class_name() const;
    virtual const char* ask_icon() const { return "orvo_ship_transverseframe"; }
    // A new host string of the customer default naming the features; null when
    // no default and no defaults file defines it.
    virtual char* ask_name_prefix() const;
    // A new host string of the customer default `key`; null when unset.
    static char* NamePrefixOfDefault(const char* key);
    // In the re-creation phase the planes no longer wanted go first.
    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    int CreateGeometries(Vemo::FEATURE_RECORD* record) override;
    // Ascending frame number: -n ... -1, 0, 1 ... m.
    int GetAllFrames(std::vector<tag_t>& frames) override;
    // 0 with the frame number of the plane whose GSDNUMBER is the identifier
    // (letter case counts); -1 when none is.
    int GetFrameIndexByIdentifier(const Vemo::UString& identifier, int* index) override;

    // 0 transverse, 1 longitudinal Z, 2 longitudinal Y.
    virtual int AskType();
    virtual void AskCustomerAttribute(int* colour, int* layer, Vemo::UString& category);
    virtual void AskGSDAttribute(tag_t plane, int frameNumber, std::vector<Vemo::UString>& values);
    // The ship limits along the system's axis; untouched without main dimensions.
    virtual void AskLimited(double* upper, double* lower);
    virtual SHIP_FrameDir_e AskDirection(int index, bool positive);
    virtual double AskBaseOffset();
    virtual int AskExistNullFrame();
    virtual void SetParentFeature();

    // Takes a rule-language frame system over: its rows and texts from the
    // rule's values, its planes from the links of its instance.
    int ConvertZR(Vemo::FEATURE_RECORD* record, Vemo::IM::Instance* instance) override;
    // How many positive and negative planes the rule-language system lists.
    virtual void AskZRDatumPlaneNumber(const Vemo::UString& ruleName, int* positive, int* negative);
    // Takes the planes the links of the instance hold into the slave slots.
    virtual void TransverseZRObject(Vemo::IM::Instance* instance);
    // Reads the rows and texts of the rule named `ruleName` ("root:...:").
    virtual void ConvertZRData(const Vemo::UString& ruleName);

    // Writes the grid-plane attributes on the plane, then on its feature,
    // and names both.
    void SetGSDAttribute(tag_t feature, tag_t plane, const std::vector<Vemo::UString>& values);

    // The most frames one side of a frame system gives: more planes than a
    // whole ship holds features. Builders refuse rows beyond it (3685402).
    static constexpr int kMaxFrames = 100000;

    // The positions of the frames the rows give, in numbering order (frames
    // 1, 2 ... or -1, -2 ...): every frame up to kMaxFrames, and one more
    // when the rows give more, so that a walk never runs through all the
    // numbers a row may end at.
    std::vector<double> FramePositions(bool positive) const;
    // How many positive and negative frames lie within the limits, and
    // whether the system has a null frame. Raises 3685402 when rows give more
    // than kMaxFrames on a side.
    void CountFramesInLimits(int* positive, int* negative, int* nullFrame);

protected:
    // The frame number from which on frames face the negative side, as the
    // positive or negative code of the system's axis.
    SHIP_FrameDir_e DirectionOf(int index, bool positive, SHIP_FrameDir_e plus, SHIP_FrameDir_e minus) const;
    // The values of the grid-plane attributes of a frame plane of the axis
    // (0 x, 1 y, 2 z) with the family's identifier and name.
    void FrameAttributes(tag_t plane, int axis, const Vemo::UString& identifier, const Vemo::UString& indexName,
                         const Vemo::UString& coordinateName, std::vector<Vemo::UString>& values) const;
    bool IsCoordinateNaming() const;

private:
    void DeleteSurplusSlaveFeatures(Vemo::FEATURE_RECORD* record);
    void DeleteSlaveFeature(Vemo::FEATURE_RECORD* record, tag_t slave);
    void ApplyGridPlaneAttributes(tag_t slave, int frameNumber, int colour, int layer, const Vemo::UString& category,
                                  std::vector<tag_t>& planes);
#endif

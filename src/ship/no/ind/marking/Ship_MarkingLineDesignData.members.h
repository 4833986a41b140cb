// Hand-written members of Vemo::Ship::MarkingLineDesignData: the kinds of mark
// a record asks for and the classification of marking curves.
#if defined(KEELFORM_SCHEMA_PROLOGUE)
#include <set>
#include <string>
#include <vector>
#elif defined(KEELFORM_SCHEMA_CLASS_HEAD)
    enum MarkingLineType { AttachmentMark = 0, MatchMark = 1 };
    enum ProfileType { ProfileTypeNotSet = 0, ProfileFlat = 1, ProfileCanted = 2 };
    enum MatchMarkAttachType { MatchMarkAttachUnset = 0, MatchMarkAttachFlat = 1, MatchMarkAttachCanted = 2 };
    enum AttachmentMarkType { NotAMarkingLine = -2, UnknownAttachType = -1, DesignMark = 0, ManufacturingMark = 1 };
#else
public:
    static bool IsProfile(tag_t body);
    static bool IsPlate(tag_t body);
    // Classifies a curve by its "MK_TYPE" and "MK_ATTACH_TYPE" texts; never raises.
    static AttachmentMarkType GetMarkingLineType(tag_t curve);
    // The "MK_SOURCE" text of a body: the source template filled from the part
    // that holds the body's prototype, or the body's "SA_PART_ID" on a failure.
    static std::string SourceText(tag_t body);
    // The template filled from one part's attributes and file name.
    static std::string SourceTextOfPart(const std::string& sourceTemplate, tag_t part);

    int GetCurrentMatchMarkAttachmentType() const;
    // What the record holds, for the feature and the cutting output: the
    // marking curves and the labels and template lines in stored order, and
    // the tag of the collector of the marked body (NULL_TAG without one).
    std::vector<tag_t> MarkingCurves() const;
    std::vector<tag_t> CantedProfileMarks() const;
    tag_t ProfileBodyCollector() const;
    void CleanTransientData();
    // Deletes the record's curves and labels and lets go of its collector.
    void Clean(const Vemo::FEATURE_RECORD* record);

    // Stores the new curves and symbols, keeping the tags of stored curves:
    // curves found again stay, the others take over old tags as far as old
    // curves remain; surplus old curves are deleted.
    virtual void SetCurves(Vemo::FEATURE_RECORD* record, int curveCount, const tag_t* curves, int symbolCount,
                           const tag_t* symbols);
    // Deletes every marking curve (with the update); the first failure goes
    // up after the loop stopped.
    virtual void DeleteCurves();
    // Deletes every label and template line.
    virtual void DeletePMISymbol();
    // Shows (back on their former layer) or hides (on layer 257) every curve
    // and label.
    void DisplayData(bool show) const;
    // Hides the curves flagged as linked copies and files the others into the
    // marking-line reference sets.
    void PostUpdate(Vemo::FEATURE_RECORD* record);

    // The layer hidden marking curves are moved to.
    static constexpr int kHiddenLayer = 257;
    static void HideCurve(tag_t curve);
    static void ShowCurve(tag_t curve);

private:
    void DeleteStoredCurve(tag_t curve);
#endif

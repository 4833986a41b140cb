// Hand-written members of Vemo::Ship::MarkingLineDesignData: the kinds of mark
// a record asks for and the classification of marking curves.
#if defined(KEELFORM_SCHEMA_PROLOGUE)
#include <set>
#include <string>
#include <vector>
namespace Vemo { namespace Ship { namespace MarkSteps { struct AttachmentMarks; } } }
#elif defined(KEELFORM_SCHEMA_CLASS_HEAD)
    enum MarkingLineType { AttachmentMark = 0, MatchMark = 1 };
    enum ProfileType { ProfileTypeNotSet = 0, ProfileFlat = 1, ProfileCanted = 2 };
    // Stored as a set of side bits, so any int is a value.
    enum MatchMarkAttachType : int { MatchMarkAttachUnset = 0, MatchMarkAttachFlat = 1, MatchMarkAttachCanted = 2 };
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

    // Fills the record for the attachment marks of a body standing on the
    // plate (host faces of its cutting side and, when the body stands on
    // the other side, of that side) or for the match marks where reference
    // lines cross a stiffener. Host errors go up; otherwise true.
    virtual bool SetAttachmentMarkData(ProfileType profileType, tag_t body, Vemo::FEATURE_RECORD* record,
                                       bool abutment, const std::set<tag_t>& cuttingSideFaces,
                                       const std::set<tag_t>& oppositeFaces);
    virtual bool SetMatchMarkData(tag_t body, Vemo::FEATURE_RECORD* record, const std::set<tag_t>& cuttingSideFaces,
                                  const std::set<tag_t>& referenceLines, MatchMarkAttachType attachType);
    // Computes and stores the record's marks (tolerances in part units and
    // radians, as the feature holds them). Never raises: a failure is
    // logged and leaves the curves stored before.
    virtual void CreateMarkingLines(Vemo::FEATURE_RECORD* record, double userDistanceTolerance,
                                    double systemDistanceTolerance, double angleTolerance);
    // The body the collector selects (NULL_TAG without one).
    virtual tag_t GetBodyFromCollector();

    int GetCurrentMatchMarkAttachmentType() const;
    // What the record holds, for the feature and the cutting output: the
    // marking curves and the labels and template lines in stored order, and
    // the tag of the collector of the marked body (NULL_TAG without one).
    std::vector<tag_t> MarkingCurves() const;
    std::vector<tag_t> CantedProfileMarks() const;
    tag_t ProfileBodyCollector() const;
    // The plate faces the marks lie on, as host faces: the far side's faces
    // when the record has any, else its cutting-side faces (faces no longer
    // found left out).
    std::vector<tag_t> TargetFaces() const;
    void CleanTransientData();
    // Whether the record has lost what it marks: no collector, or a body the
    // collector held is gone. A record whose body lies in a part not loaded
    // is kept.
    bool ShouldDelete() const;
    // How many faces of the plate's far side the record marks on.
    int OppositeFaceCount() const { return GetNumOppositeCuttingSideFaces(); }
    // Whether the marked profile only abuts the plate.
    bool IsAbutment() const { return GetAbutmentStiffener(); }
    // Deletes the record's curves and labels and lets go of its collector.
    void Clean(const Vemo::FEATURE_RECORD* record);

    // Stores the new curves and symbols, keeping the tags of stored curves:
    // curves found again stay, the others take over old tags as far as old
    // curves remain; surplus old curves are deleted.
    virtual void SetCurves(Vemo::FEATURE_RECORD* record, int curveCount, const tag_t* curves, int symbolCount,
                           const tag_t* symbols);
    // Deletes every marking curve (with the update); a curve that fails is
    // noted and the others still go, then the first failure goes up.
    virtual void DeleteCurves();
    // Deletes every label and template line, as DeleteCurves does curves.
    virtual void DeletePMISymbol();
    // Replaces the labels and template lines by the n given entities (the
    // old ones deleted with the update), each a dependent of the feature.
    virtual void SetPMIMark(Vemo::FEATURE_RECORD* record, int n, const tag_t* tags);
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

protected:
    // Stores a computation's curves, symbols and labels with template lines.
    void SetPMIMarksAndCurves(Vemo::FEATURE_RECORD* record, const std::vector<tag_t>& curves,
                              const std::vector<tag_t>& symbols, const std::vector<tag_t>& labels);

private:
    void DeleteStoredCurve(tag_t curve);
    // Selects the body in the record's collector (made on first use) and
    // makes the feature a user of the body.
    void SetBody(tag_t body, Vemo::FEATURE_RECORD* record);
    // The kernel faces of the cutting-side (or opposite) face references.
    std::vector<tag_t> KernelFaces(bool opposite) const;
    enum StampRole { MarkRole, SymbolRole, TemplateRole };
    void StampAttachmentMark(tag_t curve, tag_t body, int kind, bool far, const MarkSteps::AttachmentMarks& marks,
                             int role) const;
    void StampMatchMark(tag_t curve, tag_t body, const std::string* gridName) const;
#endif

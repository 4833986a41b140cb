// Hand-written members of Vemo::Ship::MarkingLineDesign: the host-slot answers
// and the questions the builder and the update ask of the feature.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <set>
#include <vector>
namespace Vemo { class PART_part; }
#else
public:
    Vemo::UString GetName() override { return "Marking Line"; }
    virtual const char* ask_ui_class_name() const { return "Vemo::ShipUI::MarkingLineDesign"; }
    virtual const char* ask_icon() const { return "orvo_ship_marking_line"; }
    // New host strings (SM_free).
    char* ask_journal_class_name() const;
    virtual char* ask_name_prefix() const;
    bool CanBeMoved() const override { return false; }
    bool CanBeCopied() const override { return false; }
    bool CanBeInstanced() const override { return false; }
    // Whether the later feature may come after this one: not a feature that
    // makes the marked plate, which must stay before its marks.
    bool AllowLaterFeature(Vemo::FEATURE_RECORD* record, Vemo::FEATURE_RECORD* later) const override;

    // True unless some data entry holds a marking curve.
    bool IsEmpty() const;
    // Points the update-only containers back at nothing, each change logged.
    void CleanTransientData();

    // The update: finds what meets the base plate, keeps one data entry per
    // marked body and kind of mark and lets each draw its marks. Returns 0
    // or the code of the failure (mode 2: an update that leaves no curve
    // fails); only user aborts and a marked body that could not be moved
    // back go up, so that the update is undone.
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int mode, int, int, OM::Set* set) override;
    // The pipeline of the update; raises on failure, after taking away the
    // temporary face attributes and the update-only containers.
    void CreateCurves(Vemo::FEATURE_RECORD* record);
    // Removes the temporary kernel attributes of the run from the faces and
    // empties the set.
    void CleanTempAttributes(std::set<tag_t>& faces) const;
    // Whether the body comes within the gap of the plate (kernel units); a
    // failure of the distance query is noted and answers false.
    bool BodiesTouch(Vemo::FEATURE_RECORD* record, tag_t plate, double gap, double tolerance, tag_t body) const;
    // Whether the body stands on the plate (tolerance in kernel units). A
    // failure while moving the body raises; a failure of the test answers
    // false.
    bool BodiesOnPlate(Vemo::FEATURE_RECORD* record, tag_t plate, tag_t body, double tolerance) const;
    // Whether a body may mark a feature of the time stamp in the part: one
    // of another part always, one of the part only when made before it.
    static bool IsBodyUsableForFeature(int timeStamp, const Vemo::PART_part* part, tag_t body);
    // Whether the body lies outside the part (not an occurrence, or the
    // occurrence of a body of another part); gives back its prototype.
    static bool IsOutsideFeaturePart(tag_t body, const Vemo::PART_part* part, tag_t* prototype);

private:
    // Data entries of the bodies the analysis found: profiles standing on
    // the plate or (abutment) touching it, and plates whose edge stands on it.
    void CollectProfileMarkingLineData(Vemo::FEATURE_RECORD* record, std::vector<tag_t> bodies, bool abutment);
    void CollectPlateMarkingLineData(Vemo::FEATURE_RECORD* record, std::vector<tag_t> bodies);
    // The four contact sets of one marked body: straight and canted on the
    // cutting side, straight and canted on the opposite side.
    struct ContactSets {
        std::set<tag_t> cutting, cantedCutting, opposite, cantedOpposite;
    };
    // The contact search of one body's side faces against the plate.
    void SearchContacts(tag_t kernelBody, const std::set<tag_t>& sideFaces,
                        const std::set<tag_t>& contactFaces, const char* sideDefinition, const char* sideValue,
                        ContactSets& sets);
    void CheckFaceContact(tag_t mould, tag_t opposite, tag_t contact, tag_t plateFace, tag_t kernelBody,
                          double tolerance, double angle, std::set<tag_t>& straight, std::set<tag_t>& canted,
                          tag_t stamped);
    // Attachment entries of the contact sets, then match entries of the
    // cutting sets (unless abutting).
    void KeepEntries(Vemo::FEATURE_RECORD* record, tag_t body, const ContactSets& sets, bool abutment);
    bool ReuseMarkingLineData(Vemo::FEATURE_RECORD* record, int lineType, int typeSelector, int profileType,
                              int attachType, bool skipType, bool sideCheck, int oppositeCount,
                              const std::set<tag_t>& faces, const std::set<tag_t>& secondFaces,
                              const std::set<tag_t>& referenceLines, bool abutment, MarkingLineDesignData* candidate,
                              tag_t body);
    static void RestrictMoldingFacesToBaseline(tag_t body, double tolerance, double angle,
                                               std::set<tag_t>& mouldFaces);
    // Takes the entry out of the array: its slot goes, the later ones move up.
    void DropMarkingLineDataAt(int index);
#endif

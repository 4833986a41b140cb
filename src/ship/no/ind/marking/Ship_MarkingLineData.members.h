// Hand-written members of Vemo::Ship::MarkingLineData: one body marked by the
// older marking-line feature, the plate faces it stands on and the marking
// curves it left there.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <set>
#include <vector>
#else
public:
    // Makes the face reference's face the only cutting-side face and the
    // body the marked one; false, with nothing changed, when the reference
    // names no face.
    virtual bool SetData(tag_t profileBody, tag_t faceReference);
    // The body stands on the faces (references, taken in ascending tag
    // order); false at the first reference that names no face (the count is
    // set already and later entries stay empty).
    virtual bool SetMarkingData(tag_t profileBody, std::set<tag_t> faceReferences);
    // Computes and stores the marking curves on the cutting-side faces
    // (tolerance in part units, angle tolerance the sine the feature
    // derives). Never raises: a failure keeps the curves stored before.
    virtual void CreateMarkingLines(bool hideOriginal, double tolerance, double angleTolerance);
    // The record's curves become the first curves followed by the second,
    // the old curves taking over the new geometry under their own tags.
    virtual void SetCurves(int firstCount, const tag_t* firstCurves, int secondCount, const tag_t* secondCurves);
    // Queues every marking curve (and the feature of a curve that alone
    // references one) for deletion at the end of the update.
    virtual void DeleteCurves();

    // What the record holds.
    std::vector<tag_t> CuttingSideFaceReferences() const;
    std::vector<tag_t> MarkingCurves() const;
    // The marked body as the session sees it (a body of a component is kept
    // by a cross-part reference); NULL_TAG while its part is not loaded.
    tag_t MarkedBody() const;

    // The entities DeleteCurves queued: deleted when the update ends.
    static std::vector<tag_t>& PendingDeletions();
#endif

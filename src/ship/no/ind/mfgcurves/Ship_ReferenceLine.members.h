// Hand-written members of Vemo::Ship::ReferenceLine: the curves where frame
// planes, moved by the offset, cut the selected faces, each labelled with
// the offset and the plane's grid name and kept with its tag across updates
// through tracking entries keyed to its face and frame-plane object.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <map>
#include <utility>
#include <vector>
namespace Vemo {
class FEATURE_RECORD;
namespace ShipJA {
class ReferenceLineBuilder;
}
}  // namespace Vemo
#else
public:
    friend class Vemo::ShipJA::ReferenceLineBuilder;
    Vemo::UString GetName() override;
    virtual const char* ask_ui_class_name() const { return "Vemo::ShipUI::UICompReferenceLine"; }
    virtual const char* ask_icon() const { return "orvo_ship_gauge"; }
    bool CanBeCopied() const override { return false; }
    // New host strings (SM_free).
    char* ask_journal_class_name() const;
    virtual char* ask_name_prefix() const;

    // The update: 0, or the code of the failure (672086 when it gives no
    // curve, logged as a diagnostic).
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int mode, int, int, OM::Set* set) override;
    // Recomputes every curve; curves found again for the same face and frame
    // plane keep their tags.
    void CreateCurves(Vemo::FEATURE_RECORD* record, int mode);
    void UpdateOutputCurves(const std::vector<tag_t>& oldCurves, const std::vector<tag_t>& newCurves) override;
    void ReplaceObjectData(tag_t oldCurve, tag_t newCurve) const override;
    // Forgets the tracking entry of an object (a curve, face or frame-plane
    // object); a frame-plane object of the feature also leaves its list and
    // is deleted.
    void RemoveOutputAndTrackData(tag_t object);
    Vemo::SC_collector* AskReferenceFace() const { return m_referenceFace; }
    // The label of the curves of a plane: the offset cut to an integer and the
    // grid name, or the name alone for an offset within the tolerance.
    static std::string LabelText(double offset, double tolerance, const std::string& gridName);

private:
    struct PlaneEntry {
        double point[3];
        double normal[3];
        double offset;
        tag_t planeObject;
    };
    // Tracked curves by (frame-plane object, face), read once per update.
    typedef std::map<std::pair<tag_t, tag_t>, std::vector<tag_t>> TrackIndex;
    void TrackCurve(tag_t curve, tag_t face, tag_t planeObject);
    std::vector<tag_t> GetTrackedCurve(const TrackIndex& index, tag_t planeObject, tag_t face) const;
    TrackIndex IndexTrackedCurves() const;
    std::map<tag_t, PlaneEntry> GetFramePlanes() const;
    void CreatePlaneCurves(tag_t plane, const PlaneEntry& entry, const std::vector<tag_t>& faces,
                           const TrackIndex& index, std::vector<tag_t>& output, std::vector<tag_t>& made);
    std::vector<tag_t> CreateIntersectionCurve(tag_t face, tag_t cutter) const;
    void ShowCurveName(tag_t curve) const;
#endif

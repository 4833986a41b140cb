// Hand-written members of Vemo::Ship::VentilationHoles2Parms: the newer
// ventilation holes, a row of holes cut into plate faces along a guide. It
// builds no body: each hole is a slave extrusion of the section of its one
// slave steel-feature spreadsheet feature, subtracted from the plate. It
// keeps each hole's insertion frame and writes it onto the holes' faces for
// the manufacturing output.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "vemo/math.h"
#include "vemo/ustring.h"
#else
public:
    static constexpr const char* kJournalClassName = "Features.ShipDesign.VentilationHoles2";

    // How the user interface, the journals and the feature names know it.
    // The copies are host strings the caller frees.
    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::VentilationHoles2"; }
    const char* ask_icon() const { return "orvo_ship_steelventilationhole"; }
    char* ask_name_prefix() const;

    Vemo::UString GetName() override { return "VentilationHoles"; }

    // Own operations, in slot order.
    // The face target face reference `index` designates now (0 for an empty
    // entry); an index at or beyond the count raises the object manager's
    // index error.
    virtual tag_t GetTargetFace(int index) const;
    // Stores the displayed face's reference at the index (null for 0); the
    // index equal to the count appends, one beyond raises.
    virtual void SetTargetFace(int index, tag_t face);
    // The trims: 0 when nothing is stored; the current edge or face of a
    // stored edge or face reference; any other tag as stored. Set: an
    // occurrence stands for its prototype, an edge or face is stored as its
    // reference object.
    virtual tag_t GetStartTrim() const;
    virtual void SetStartTrim(tag_t trim);
    virtual tag_t GetEndTrim() const;
    virtual void SetEndTrim(tag_t trim);
    // The sketch of the one slave spreadsheet feature; 0 unless the record
    // has exactly one slave.
    virtual tag_t GetSlaveSketch() const;

    // Writes the six hole attributes on every top face of each hole's
    // extrusion; nothing without a slave sketch.
    void AssignAttributes(const Vemo::FEATURE_RECORD* record);
    // Stores the first n frames (the three arrays rewritten).
    void StoreFrames(int n, const std::vector<double>& origins, const std::vector<double>& xAxes,
                     const std::vector<double>& yAxes);
#endif

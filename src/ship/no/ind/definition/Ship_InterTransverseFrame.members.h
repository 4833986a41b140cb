// Hand-written members of Vemo::Ship::InterTransverseFrame: rows of start
// frame, end frame and a number n subdivide every interval of the transverse
// frames between them into n + 1 equal steps, one datum plane at each inner
// step.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/core/ship_grid_frames.h"
#else
public:
    Vemo::UString GetName() override { return "InterTransverseFrames"; }
    // How the user interface, the journals and the feature names know the
    // feature (the journal class and the name prefix are new host strings).
    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::InterFrames"; }
    const char* ask_icon() const { return "orvo_ship_intertransverseframe"; }
    char* ask_name_prefix() const;
    // In the re-creation phase the planes no longer wanted go first.
    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    int CreateGeometries(Vemo::FEATURE_RECORD* record) override;
    // The plane features in plane order.
    int GetAllFrames(std::vector<tag_t>& frames) override;
    // Takes a rule-language inter-transverse frames feature over: its rows
    // from the rule's values, its planes from the links of its instance.
    int ConvertZR(Vemo::FEATURE_RECORD* record, Vemo::IM::Instance* instance) override;

    // The most planes the feature makes: more than a whole ship holds
    // features. Its builder refuses rows beyond it (3685402).
    static constexpr int kMaxPlanes = 100000;

    // One subdivided interval of the transverse frames: the frame at its
    // start and at its end, and how many planes it gets.
    struct Interval {
        Vemo::UString lower;
        Vemo::UString upper;
        int count;
    };
    // The intervals every row covers, in plane order, read from the
    // transverse frames' identifiers; false without transverse frames.
    bool PlaneIntervals(std::vector<Interval>& intervals);

private:
    void DeleteSurplusPlanes(Vemo::FEATURE_RECORD* record);
#endif

// Hand-written members of Vemo::Ship::Bulkheads: bulkhead planes standing at
// a frame of the transverse (type 0) or longitudinal Y (type 1) frames plus
// an offset, one datum plane per row within the ship's limits.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/core/ship_grid_frames.h"
#else
public:
    // "TransverseBulkHeads" or "LongitudinalBulkHeads".
    Vemo::UString GetName() override;
    // How the user interface, the journals and the feature names know the
    // bulkheads, by kind.
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::BulkHeads"; }
    char* ask_journal_class_name() const;
    const char* ask_icon() const;
    // A new host string of the kind's customer default naming the features;
    // null when unset.
    char* ask_name_prefix() const;
    // In the re-creation phase the planes no longer wanted go first.
    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    int CreateGeometries(Vemo::FEATURE_RECORD* record) override;
    // The plane features in row order.
    int GetAllFrames(std::vector<tag_t>& frames) override;
    int ConvertZR(Vemo::FEATURE_RECORD* record, Vemo::IM::Instance* instance) override;

    // The concept names of the feature and of its reference frames by type.
    static const char* ConceptNameOfType(int type);
    static const char* FramesConceptNameOfType(int type);
    // The reference frame of a row in the frames of the type; false when the
    // frame is not found.
    static bool FindReferenceFrame(int type, const Vemo::UString& frameName, SHIP_frame_s& frame);
    // A row's position: its frame's plus the offset's value; false without
    // the frame.
    static bool RowPosition(int type, const Vemo::UString& frameName, const Vemo::EXP_expression* offset,
                            double* position);

private:
    // The ship's limits along the type's axis, both 0 when unknown.
    void AskLimits(double* min, double* max) const;
    // The rows that get a plane, in row order, with their frame and position.
    struct PlacedRow {
        BulkheadsListItem* row;
        SHIP_frame_s frame;
        double position;
    };
    std::vector<PlacedRow> PlacedRows() const;
    void DeleteSurplusPlanes(Vemo::FEATURE_RECORD* record);
#endif

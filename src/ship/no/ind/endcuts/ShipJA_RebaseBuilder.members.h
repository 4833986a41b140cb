// Hand-written members of Vemo::ShipJA::RebaseBuilder: makes the end cuts of
// a design element's manufacturing copy follow its design end cuts. It makes
// no feature; the work is DoRebase's.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "vemo/selection.h"
#else
public:
    Vemo::SELECT_OBJECT_list* GetDesignElementToRebase() const { return m_designElementToRebase; }
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    tag_t commit() override { return NULL_TAG; }

    // For every selected design element (a part or a part occurrence)
    // re-applies each end cut of its design feature group to its partner in
    // the manufacturing group, the partner keeping its own face and edge.
    // `result` is 0, or 3686474 when an element without manufacturing data
    // was skipped (the others are still rebased). Elements whose groups are
    // missing or hold different numbers of end cuts are passed over. The work
    // part and occurrence are as before on return, also when copying raises.
    static void DoRebase(RebaseBuilder* builder, int* result);
    // The end cuts among the members of a feature group, in group order.
    static void GetFeatrueGroupEndCut(tag_t group, std::vector<tag_t>& endCuts);
    // Puts the two manufacturing end cuts of a profile in the order of their
    // design partners, as the part's "Mfg Data" extract map pairs their faces.
    static void ReorderEndCuts(const std::vector<tag_t>& design, std::vector<tag_t>& manufacturing);
    // Copies the design end cut's settings onto the manufacturing end cut,
    // which keeps its placement face and edge.
    static void SynchronizeEndCut(Vemo::PART_part* part, tag_t manufacturing, tag_t design);
#endif

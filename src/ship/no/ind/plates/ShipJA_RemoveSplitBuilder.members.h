// Hand-written members of Vemo::ShipJA::RemoveSplitBuilder: takes a split
// back. The picked split feature set and every later split set of its part
// are deleted with their features, and the parts made as their other halves
// are removed from the session and the assembly (their files stay).
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <set>
#include <string>

#include "vemo/feature.h"
#else
public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    tag_t commit() override;

protected:
    int RemoveSplitFeatureAndSlavePart(tag_t feature);

private:
    // What one removal has met: the slave parts whose removal is under way
    // (tags) and the identifiers of those it has removed (upper case).
    struct Removal {
        std::set<tag_t> removing;
        std::set<std::string> removed;
    };
    int RemoveSplitSets(tag_t feature, Removal& removal);
#endif

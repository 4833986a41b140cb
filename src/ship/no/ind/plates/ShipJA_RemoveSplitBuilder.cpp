// Taking a split back: the split sets from the picked one to the last of its
// part go, last first, each after the slave part it records (and the splits
// recorded in that part) has left the session and the assembly.
#include "ship/no/ind/ShipJA_RemoveSplitBuilder_SchemaRegistrant.h"

#include <strings.h>

#include <cctype>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_SplitFeatureSetParms_SchemaRegistrant.h"
#include "ship/no/ind/plates/ShipJA_SplitProfilePlateUtils.h"
#include "vemo/feature.h"
#include "vemo/listwin.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/part_unload.h"
#include "vemo/sm.h"
#include "vemo/tooling.h"

namespace Vemo {
namespace ShipJA {

namespace {

struct SlaveSearch {
    const char* uid;
    tag_t found;
};

bool FindSlaveOcc(tag_t partOcc, void* client) {
    auto* search = static_cast<SlaveSearch*>(client);
    PART_part* part = OCC_ask_part_of_part_occ(partOcc);
    if (part && strcasecmp(PART_ask_uid(part).utf8_str(), search->uid) == 0) {
        search->found = partOcc;
        return false;
    }
    return true;
}

void ListMissingSlave(const std::string& uid) {
    if (!BASE_LISTWIN_is_open()) BASE_LISTWIN_open_device();
    std::string line = "The slave split part " + uid + " was not found; its split set is removed without it.";
    base_ListWin_AddLine(line.c_str());
}

}  // namespace

void RemoveSplitBuilder::InitCreate(PART_part* part) { init_builder(part); }

char* RemoveSplitBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.RemoveSplitBuilder");
}

tag_t RemoveSplitBuilder::commit() {
    RemoveSplitFeatureAndSlavePart(m_splitFeatureGroup);
    SetSplitFeatureGroup(NULL_TAG);
    return NULL_TAG;
}

int RemoveSplitBuilder::RemoveSplitFeatureAndSlavePart(tag_t feature) {
    Removal removal;
    return RemoveSplitSets(feature, removal);
}

// A part met again while its removal is under way (splits recorded round in
// a circle), the part the removal started in included, is not entered twice; the sets of one part whose slave an
// earlier set of the removal took away (a split of several bodies records
// its copy in each) go without listing it as missing.
int RemoveSplitBuilder::RemoveSplitSets(tag_t feature, Removal& removal) {
    FEATURE_RECORD* start = FREC_ask_frec_of_object(feature);
    if (!start || OM_ask_object_tag(start) != feature) return 0;
    // The part removed from is under way too: a slave naming it again (the
    // circle closing) must not unload it under the removal's feet.
    if (PART_part* own = CM_ask_part(start->GetPart())) removal.removing.insert(OM_ask_object_tag(own));
    std::vector<FEATURE_RECORD*> sets;
    bool from = false;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(start->GetPart())) {
        from = from || r == start;
        if (from && IsSplitFeatureSet(r)) sets.push_back(r);
    }
    PART_part* root = CONTEXT_ask_user_root_part_p();
    if (!root) return 0;
    for (auto it = sets.rbegin(); it != sets.rend(); ++it) {
        FEATURE_RECORD* set = *it;
        const std::string uid = static_cast<Ship::SplitFeatureSetParms*>(set->GetParms())->GetSlaveSplitPartUID();
        if (!uid.empty()) {
            SlaveSearch search{uid.c_str(), NULL_TAG};
            if (tag_t rootOcc = ASSY_ask_root_part_occ(root))
                for (tag_t child : ASSY_ask_part_occ_children(rootOcc))
                    if (!search.found) ASSY_visit_part_occs(child, &FindSlaveOcc, &search);
            PART_part* slave = search.found ? OCC_ask_part_of_part_occ(search.found) : PART_ask_part_of_uid(uid.c_str());
            const tag_t component = search.found ? OCC_ask_component(search.found) : NULL_TAG;
            std::string key = uid;
            for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (!slave) {
                if (!removal.removed.count(key)) ListMissingSlave(uid);
            } else if (removal.removing.insert(OM_ask_object_tag(slave)).second) {
                if (!PART_is_fully_loaded(slave)) {
                    PART_load_status_s status;
                    PART_ensure_parts_fully_loaded(1, &slave, &status);
                    PART_free_load_status(&status);
                }
                std::vector<FEATURE_RECORD*> slaveSets = AskSplitFeatureSets(slave);
                if (!slaveSets.empty()) RemoveSplitSets(OM_ask_object_tag(slaveSets.front()), removal);
                if (component) OCC_delete_component(component);
                PART_unload_single_part_keeping_undo(slave, false);
                removal.removed.insert(key);
            }
        }
        const tag_t setTag = OM_ask_object_tag(set);
        TOOLING_delete_feature(1, &setTag);
    }
    return 0;
}

}  // namespace ShipJA
}  // namespace Vemo

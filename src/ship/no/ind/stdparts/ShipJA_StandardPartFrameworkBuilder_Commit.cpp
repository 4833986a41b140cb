// The standard-part framework builder's naming of new instances, smart
// rule, interference check and commit.
#include "ship/no/ind/ShipJA_StandardPartFrameworkBuilder_SchemaRegistrant.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/stdparts/Ship_StandardPartInterferenceCheck.h"
#include "ship/no/ind/stdparts/Ship_StdPartAPOCallbacks.h"
#include "ship/no/ind/stdparts/Ship_StdPartPlacement.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/assy_options.h"
#include "vemo/cfi.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/jam.h"
#include "vemo/occurrence.h"
#include "vemo/om_object.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/pdi.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"
#include "vemo/tooling.h"
#include "vemo/update.h"
#include "vemo/weld.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char* const kCommitSource = "src/ship/no/ind/ShipJA_StandardPartFrameworkBuilder";
const int kNameFormat = 3685273;  // "The standard part name format is invalid."
// The highest number a new part may carry, itself still allowed. GetStandardPartName raises an
// error beyond it, which also ends its otherwise unbounded search.
const int kLastIndex = 999999;

std::string CommitUpper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char holding a non-ASCII byte can have.
    for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

// The file name without folder and extension.
std::string BaseFileName(const char* path) {
    std::string s = path ? path : "";
    // The folder has to go before the extension: in "/x.y/Bolt" the last dot belongs to the
    // folder, and cutting there first would lose the file name. Only the last extension is
    // dropped, so "a/b.c.prt" gives "b.c". A null path gives an empty string.
    const std::size_t slash = s.find_last_of('/');
    if (slash != std::string::npos) s.erase(0, slash + 1);
    const std::size_t dot = s.find_last_of('.');
    if (dot != std::string::npos) s.erase(dot);
    return s;
}

// Adds and removes the parameter objects of a commit from the objects the
// standard-part callbacks leave alone, on every way out.
class IgnoredDuringCommit {
public:
    explicit IgnoredDuringCommit(const std::vector<tag_t>& apos) : m_apos(apos) {
        for (tag_t a : m_apos) Ship::StdPartAPOCallbacks::GetInstance()->AddIgnoredObject(a);
    }
    ~IgnoredDuringCommit() {
        for (tag_t a : m_apos) Ship::StdPartAPOCallbacks::GetInstance()->RemoveIgnoredObject(a);
    }

private:
    // An own copy of the list, so the destructor removes exactly the objects the constructor
    // added, even if the caller's vector changes in between.
    std::vector<tag_t> m_apos;
};

}  // namespace

// Finds a free name by counting index upwards until neither a loaded part nor a file in the work
// part's folder uses the number. The index is both input and output: it gives the first number to
// try and comes back as the number taken. It is not moved past that number, so a second call with
// the same index tests it again. With zanmanager active the name comes from the utility function
// instead and index is left as it was.
void StandardPartFrameworkBuilder::GetStandardPartName(char*& name, bool fullName, int& index) const {
    name = nullptr;
    const char* partName = GetRegData() ? GetRegData()->GetPartName(GetPartCategory()) : nullptr;
    if (!partName) partName = "";
    const std::string ship = GetShipNo().str(), deck = GetDeckNo().str();
    const std::string prefix = ship + "_" + deck + "_" + partName;

    PART_part* where = CONTEXT_ask_work_part();
    char* folder = where ? PART_get_part_directory(where) : nullptr;
    const std::string directory = folder ? folder : "";
    if (folder) SM_free(folder);

    if (RTENV_ask_zanmanager_active()) {
        Ship::SHIP_STDPART_UTILS_generate_std_part_name(directory.c_str(), ship.c_str(), deck.c_str(), partName, fullName,
                                                        &name);
        return;
    }
    // Numbers taken by parts in the session. They are gathered apart from the folder's files
    // because a loaded part counts here whatever folder its file name points to.
    std::set<long> used;
    const std::string upperPrefix = CommitUpper(prefix);
    for (PART_part* part : PART_ask_loaded_parts()) {
        const std::string base = BaseFileName(PART_ask_filename_of_part(part));
        // The prefix is compared without regard to case, and at least one character must follow
        // it. The rest is read as a number: with the prefix "S1_D2_Bolt", "s1_d2_bolt12" marks 12
        // as used. A rest that does not start with a number reads as 0, which blocks nothing
        // because the search starts at 1.
        if (base.size() <= prefix.size() || CommitUpper(base.substr(0, prefix.size())) != upperPrefix) continue;
        used.insert(std::atol(base.c_str() + prefix.size()));
    }
    const std::vector<std::string> entries = CFI_ask_folder_entries(directory.c_str());
    const std::set<std::string> files(entries.begin(), entries.end());
    // Zero and negative start values are raised to 1, the lowest number given out.
    if (index < 1) index = 1;
    for (;; ++index) {
        if (index > kLastIndex)
            ERROR_raise(kCommitSource, __LINE__, kNameFormat, "No free standard part name is left.");
        if (used.count(index)) continue;
        if (files.count(prefix + std::to_string(index) + ".prt")) continue;
        break;
    }
    const std::string file = prefix + std::to_string(index);
    // The two forms differ in more than the folder. For ship S1, deck D2, part name Bolt and
    // number 3, the full name is the folder joined with "S1_D2_Bolt3.prt", while the short name is
    // just "Bolt3", without ship and deck.
    const std::string result =
        fullName ? CFI_merge_filespec(directory.c_str(), (file + ".prt").c_str()) : std::string(partName) + std::to_string(index);
    name = SM_string_copy(result.c_str());
}

// Does nothing and returns false without an instance or when zanmanager is not active; otherwise
// the result is that of the utility function.
bool StandardPartFrameworkBuilder::RenameStandardPartInJV(tag_t instance, const char* name) const {
    if (!instance || !RTENV_ask_zanmanager_active()) return false;
    const char* partName = GetRegData() ? GetRegData()->GetPartName(GetPartCategory()) : nullptr;
    return Ship::SHIP_STDPART_UTILS_rename_part_in_jv(instance, name, partName);
}

void StandardPartFrameworkBuilder::GetJVPartNumber(char** out) const {
    if (!out) return;
    *out = nullptr;
    std::vector<UString>* numbers = GetJvPartNumbers();
    // Numbers already held in the list are used up first, from the back: a list of A, B hands out
    // B, then A. Each is removed as it is given out, so no entry is used twice. A new number is
    // requested only when the list is null or empty.
    if (numbers && !numbers->empty()) {
        *out = numbers->back().ToLocale();
        numbers->pop_back();
        return;
    }
    if (const int code = PDI_ask_new_part_number("", "", out)) ERROR_raise(kCommitSource, __LINE__, code, nullptr);
}

bool StandardPartFrameworkBuilder::ApplySmartRule(StandardPartItemBuilder* item,
                                                  JA_STANDARD_PART_FRAMEWORK_BUILDER_SmartRuleStage stage,
                                                  std::vector<UString>& names, std::vector<UString>& values,
                                                  std::vector<UString>& descriptions) {
    // The configuration record supplies the rules, so without an item or a record nothing is run
    // and the names, values and descriptions stay untouched.
    const StandardPartXMLConfigParser::_StdConfigInfo* record = item ? item->GetStdConfig() : nullptr;
    if (!record) return false;
    // An item that is not placed yet has no part; the rule call then receives NULL_TAG in its
    // place.
    PART_part* part = item->GetStdPartInst() ? OCC_ask_child_part_of_instance(item->GetStdPartInst()) : nullptr;
    tag_t objects[5], planes[2];
    for (int i = 0; i < 5; ++i) objects[i] = item->GetObjSel(i);
    for (int i = 0; i < 2; ++i) planes[i] = item->GetPlaneSel(i);
    const int wanted = stage == JA_STANDARD_PART_FRAMEWORK_BUILDER_SmartRuleStage_PostUpdate ? 1 : 0;
    std::vector<const StandardPartXMLConfigParser::_stdInferRule*> rules;
    for (int i = 0; i < record->nInferRule; ++i) {
        const auto& rule = record->pInferRule[i];
        // Rules of the other stage are passed over. One without drivers runs whenever its stage
        // does; the others depend on the inputs of the builder or of the item.
        if (rule.nUpdateStage != wanted) continue;
        if (rule.updateDrivers.empty()) {
            rules.push_back(&rule);
        } else if (rule.bNegateDrivers) {
            if (IsInputsExcluded(rule.updateDrivers) || item->IsInputsExcluded(rule.updateDrivers)) {
                rules.push_back(&rule);
                // This break leaves the loop over the rules, unlike the one in the driver loop
                // below. Rules later in the record are no longer looked at, while those collected
                // before stay in the list.
                break;
            }
        } else {
            for (const UString& driver : rule.updateDrivers)
                if (IsInputDirty(driver) || item->IsInputDirty(driver)) {
                    rules.push_back(&rule);
                    // One changed driver is enough. Stopping here keeps a rule with several
                    // changed drivers from being listed more than once.
                    break;
                }
        }
    }
    const int code = Ship::SHIP_STDPART_UTILS_apply_smart_rule(rules, record, part ? OM_ask_object_tag(part) : NULL_TAG,
                                                               this, objects, planes, &names, &values, &descriptions);
    if (code) ERROR_raise(kCommitSource, __LINE__, code, Ship::SHIP_STDPART_UTILS_smart_rule_failure(code).c_str());
    return true;
}

// Collects the placed instances and every occurrence below the root, then checks the instances one
// after another. The results replace those of the previous check.
void StandardPartFrameworkBuilder::CheckInterference() {
    auto* records = static_cast<Ship::StandardPartInterferences*>(m_stdPartInterference);
    if (records) {
        // The record object is emptied and used again, so the pointer kept in
        // m_stdPartInterference stays the same from one check to the next.
        Ship::DeleteStandardPartInterferences(*records);
    } else {
        records = new Ship::StandardPartInterferences();
        m_stdPartInterference = records;
    }
    std::vector<tag_t> instances;
    for (StandardPartItemBuilder* item : GetItems())
        if (item->GetStdPartInst()) instances.push_back(item->GetStdPartInst());
    PART_part* work = CONTEXT_ask_work_part();
    PART_part* root = CONTEXT_ask_user_root_part_p();
    // Without a user root the work part serves as the top of the tree. If that is missing too, the
    // candidate list stays empty.
    if (!root) root = work;
    std::vector<tag_t> candidates;
    if (root) {
        candidates.push_back(OM_ask_object_tag(root));
        const tag_t rootOcc = ASSY_ask_root_part_occ(root);
        std::vector<tag_t> stack = rootOcc ? ASSY_ask_part_occ_children(rootOcc) : std::vector<tag_t>();
        // The list grows while it is walked, level by level, so it is read by index: push_back may
        // move the storage and would invalidate iterators. An occurrence without a part is no
        // candidate, but its children are still visited.
        for (std::size_t i = 0; i < stack.size(); ++i) {
            if (OCC_ask_part_of_part_occ(stack[i])) candidates.push_back(stack[i]);
            for (tag_t child : ASSY_ask_part_occ_children(stack[i])) stack.push_back(child);
        }
    }
    try {
        for (tag_t instance : instances) {
            Ship::StandardPartInterferenceCheck check(instance);
            if (check.GetCriteriaSheetSize() == 0)
                GetWarningMessages()->emplace_back("Clearance check criteria is not defined in the template.");
            // Each instance is tested against the ones after it, not again
            // against those before.
            auto own = std::find(candidates.begin(), candidates.end(), OCC_ask_part_occ_of_instance(instance));
            // The erased occurrence stays out for the following rounds. With instances A, B and C,
            // A is checked against B, C and the rest, B against C and the rest, and C against the
            // rest alone.
            if (own != candidates.end()) candidates.erase(own);
            check.CheckSolidInterference(candidates, *records);
        }
    } catch (...) {
        // The work part found on entry is set again on both ways out, here before the error is
        // passed on.
        CONTEXT_set_work_part_quiet(work);
        throw;
    }
    CONTEXT_set_work_part_quiet(work);
}

// Writes one item to its parameter object. Classification, enum choices and configuration
// attribute come from the builder and are the same for all items of a commit; selections, links
// and spreadsheet data belong to the item.
void StandardPartFrameworkBuilder::StoreItem(StandardPartItemBuilder* item, tag_t apo, tag_t group) {
    // The flush must come before everything below, since the object may be one from an earlier
    // commit and is now written anew.
    Tooling::APO_FlushAllParams(apo);
    if (group) {
        if (GetStandardPartGroupOption())
            Tooling::APO_AddAssocParamObjToGroup(group, apo);
        else
            Tooling::APO_DeleteAssocParamObjFromGroup(group, apo);
    }
    // Selections keep their slot number and empty slots are skipped: with only 0 and 3 filled,
    // they are stored under 0 and 3, not 0 and 1. The planes below work the same way.
    for (int i = 0; i < 5; ++i)
        if (const tag_t t = item->GetObjSel(i)) Tooling::APO_AddSelectionObject(apo, i, t);
    for (int i = 0; i < 2; ++i)
        if (const tag_t t = item->GetPlaneSel(i)) Tooling::APO_AddSelectionPlane(apo, i, t);
    PART_part* part = OCC_ask_child_part_of_instance(item->GetStdPartInst());
    int link = 0;
    // Links, by contrast, are numbered without gaps: the counter moves on only for features that
    // pass the test.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (Ship::SHIP_STDPART_UTILS_is_ferrel_link_feature(OM_ask_object_tag(r)))
            Tooling::APO_AddLinkRef(apo, link++, OM_ask_object_tag(r));
    if (!GetPartCategory().empty()) Tooling::APO_AddPartTypeParam(apo, GetPartCategory().utf8_str());
    if (!GetPartType().empty()) Tooling::APO_AddSubPartTypeParam(apo, GetPartType().utf8_str());
    if (!GetPartSubType().empty()) Tooling::APO_AddSubSubPartTypeParam(apo, GetPartSubType().utf8_str());
    if (const StandardPartXMLConfigParser::_StdConfigInfo* record = item->GetStdConfig())
        for (int k = 0; k < record->nEnumConfig; ++k)
            Tooling::APO_AddPartItemEnumParam(apo, k, GetEnumSel(k).utf8_str());
    if (!GetConfigAttribute().empty()) Tooling::APO_AddConfigAttribute1(apo, GetConfigAttribute().utf8_str());
    // The item's spreadsheet data is cached before the item saves it to the object, so these two
    // calls must keep their order.
    CacheKRUData(item, false);
    item->SaveSpreadsheetData(apo);
}

// Settles the group first, then stores the items, runs the update and finally hands over the weld
// edges. Items without an instance or with a rule error are skipped throughout the storing. The
// return value is NULL_TAG even on success; failure is reported by the error that is raised.
tag_t StandardPartFrameworkBuilder::commit() {
    const std::vector<StandardPartItemBuilder*> items = GetItems();
    // A placed part is stored with the classification: one the registration
    // has no record of would name another type's model.
    for (StandardPartItemBuilder* item : items)
        if (item->GetStdPartInst() && !item->GetRuleError() && GetRegistrationRow() < 0)
            ERROR_raisef(kCommitSource, __LINE__, Ship::STDPART_ERR_REGISTRATION,
                         "Cannot find the record in registration for %s / %s / %s.", GetPartCategory().utf8_str(),
                         GetPartType().utf8_str(), GetPartSubType().utf8_str());
    PART_part* owning = ask_owning_part();
    // A failure midway must not leave parameter objects flushed and half
    // written: everything since the mark is undone before the error leaves.
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, nullptr);
    std::vector<tag_t> stored;
    try {
        tag_t group = NULL_TAG;
        for (StandardPartItemBuilder* item : items) {
            const tag_t apo = item->GetStdObjTag();
            // The first item whose object is already in a group decides which one is used; the
            // break below ends the search there.
            const tag_t old = apo ? Ship::StdPartGroupOf(apo) : NULL_TAG;
            if (!old) continue;
            if (Tooling::APO_IsAllGroupMembersLoaded(old)) {
                group = old;
            } else {
                const std::vector<tag_t> members = Tooling::APO_GetGroupMembers(old);
                // A group with members that are not loaded is taken apart rather than reused. With
                // the group option on, its members move to a new group in the owning part; with it
                // off, group stays null.
                for (tag_t m : members) Tooling::APO_DeleteAssocParamObjFromGroup(old, m);
                if (GetStandardPartGroupOption()) {
                    group = Tooling::APO_CreateGroupInPart(owning);
                    for (tag_t m : members) Tooling::APO_AddAssocParamObjToGroup(group, m);
                }
            }
            break;
        }
        if (!group && GetStandardPartGroupOption()) group = Tooling::APO_CreateGroupInPart(owning);
        // Starts as the full membership and loses each object that is stored below. What remains
        // are members this commit did not store.
        std::vector<tag_t> oldMembers = group ? Tooling::APO_GetGroupMembers(group) : std::vector<tag_t>();

        for (StandardPartItemBuilder* item : items) {
            if (!item->GetStdPartInst() || item->GetRuleError()) continue;
            PART_part* part = OCC_ask_child_part_of_instance(item->GetStdPartInst());
            tag_t apo = item->GetStdObjTag();
            // An item that already has a parameter object keeps it; a new one is created only for
            // an item without.
            if (!apo) apo = Tooling::APO_CreateShipStdPartObj(part);
            stored.push_back(apo);
            oldMembers.erase(std::remove(oldMembers.begin(), oldMembers.end(), apo), oldMembers.end());
            StoreItem(item, apo, group);
        }
        // Members left over leave the group. If it held A, B and C and only A and B were stored, C
        // is taken out. With the group option off, StoreItem has removed the stored ones as well,
        // so no earlier member stays.
        for (tag_t m : oldMembers) Tooling::APO_DeleteAssocParamObjFromGroup(group, m);

        if (!items.empty()) {
            // Lives only for this block, so the callbacks ignore the stored objects during the
            // update and no longer, also when the update fails.
            IgnoredDuringCommit ignored(stored);
            if (const int code = UPDATE_do_update()) ERROR_raise(kCommitSource, __LINE__, code, nullptr);
        }

        auto* weld = static_cast<JAM::CharacteristicsBuilder_Interface*>(
            JAM::ClassInitializer::GetUnjournalledInterface("Weld.CharacteristicsBuilder"));
        const tag_t characteristics = GetWeldCharacteristicsTag();
        for (StandardPartItemBuilder* item : items) {
            if (!item->GetStdPartInst() || item->GetRuleError()) continue;
            std::vector<tag_t> edges;
            // The edges are read from the occurrence after the update has run. They are passed on
            // only if there are some and both the weld interface and the characteristics exist;
            // otherwise the item is passed over without an error.
            StandardPartItemBuilder::RetrieveWeldEdge(OCC_ask_part_occ_of_instance(item->GetStdPartInst()), edges);
            if (!edges.empty() && weld && characteristics)
                weld->SetWeldEdges(characteristics, static_cast<int>(edges.size()), edges.data());
        }
    } catch (...) {
        // The undo has to come before the mark is deleted, as it needs the mark to go back to. On
        // success the mark is simply deleted and the changes stay.
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        throw;
    }
    UNDO_ZAN_delete_mark(mark, nullptr);
    return NULL_TAG;
}

}  // namespace ShipJA
}  // namespace Vemo

// Names of new standard parts: the deck number from the ship's system name
// and a free name in the library folder or the product-data store.
#include <cstdio>
#include <set>
#include <string>

#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/cfi.h"
#include "vemo/error.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

constexpr unsigned kMaxStdPartNumber = 999999;
const char kStdPartExtension[] = ".prt";

std::string upperName(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A piece of a file name that stays inside its folder and is printable.
void checkNamePiece(const char* piece) {
    const std::string s = piece;
    bool bad = s.find('/') != std::string::npos || s.find('\\') != std::string::npos ||
               s.find("..") != std::string::npos;
    for (unsigned char c : s) bad = bad || c < 0x20 || c == 0x7f;
    if (bad)
        ERROR_raisef(__FILE__, __LINE__, STDPART_ERR_NAME_FORMAT, "%s (%s)", ERROR_decode(STDPART_ERR_NAME_FORMAT),
                     piece);
}

// The name without its extension, in upper case: how names of a folder are
// told apart from a candidate.
std::string stemKey(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return upperName(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
}

}  // namespace

void SHIP_STDPART_UTILS_read_deck_no(const UString& prefix, UString& deck) {
    auto* root = dynamic_cast<ModuleRoot*>(Part::AskShipModuleRoot());
    Context* context = root ? root->GetShipContext() : nullptr;
    if (!context) return;
    const std::string system = context->GetSystemName().str();
    const std::string p = prefix.str();
    if (upperName(system).compare(0, p.size(), upperName(p)) != 0 || system.size() < p.size()) {
        deck = UString(system);
        return;
    }
    std::string rest = system.substr(p.size());
    if (!rest.empty() && rest[0] == '_') rest.erase(0, 1);
    deck = UString(rest);
}

void SHIP_STDPART_UTILS_generate_std_part_name(const char* directory, const char* ship, const char* deck,
                                               const char* plate, bool full, char** name) {
    if (!ship || !deck || !plate || !name)
        ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "ship_no && deck_no && plate_name && std_part_name");
    checkNamePiece(ship);
    checkNamePiece(deck);
    checkNamePiece(plate);
    const std::string base = std::string(ship) + "_" + deck + "_" + plate;
    if (RTENV_ask_zanmanager_active()) {
        if (!full) {
            *name = SM_string_copy(plate);
            return;
        }
        std::string unique;
        if (int code = ZANMGR_ask_unique_item_id(base.c_str(), &unique))
            ERROR_raisef(__FILE__, __LINE__, STDPART_ERR_NAME_FORMAT, "%s (%s: %s)",
                         ERROR_decode(STDPART_ERR_NAME_FORMAT), base.c_str(), ERROR_decode(code));
        std::string suffix = upperName(unique).compare(0, base.size(), upperName(base)) == 0 && unique.size() > base.size()
                                 ? unique.substr(base.size() + 1)
                                 : unique;
        *name = SM_string_copy((base + "_" + suffix).c_str());
        return;
    }
    // The folder is read once; a candidate is free when no entry of the
    // folder and no loaded part has its name, and the host then agrees.
    std::set<std::string> taken;
    for (const std::string& entry : CFI_ask_folder_entries(directory)) taken.insert(stemKey(entry));
    for (unsigned n = 1; n <= kMaxStdPartNumber; ++n) {
        const std::string leaf = base + std::to_string(n);
        if (taken.count(upperName(leaf)) || PART_ask_part_of_name(leaf.c_str())) continue;
        const std::string path = CFI_merge_filespec(directory, (leaf + kStdPartExtension).c_str());
        if (PART_validate_part_for_creation(path.c_str()) != 0) continue;
        *name = SM_string_copy(full ? path.c_str() : (std::string(plate) + std::to_string(n)).c_str());
        return;
    }
    ERROR_raisef(__FILE__, __LINE__, STDPART_ERR_NAME_FORMAT, "%s (no free number for %s)",
                 ERROR_decode(STDPART_ERR_NAME_FORMAT), base.c_str());
}

}  // namespace Ship
}  // namespace Vemo

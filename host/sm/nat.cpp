#include "vemo/nat.h"

#include <map>
#include <string>

namespace {
std::map<std::string, std::string>& natTranslations() {
    static std::map<std::string, std::string>* table = new std::map<std::string, std::string>;
    return *table;
}
}  // namespace

const char* nat110(const char* text) {
    if (!text) return nullptr;
    auto it = natTranslations().find(text);
    return it == natTranslations().end() ? text : it->second.c_str();
}

void NAT_set_translation(const char* text, const char* translation) {
    if (!text) return;
    if (!translation || !*translation) natTranslations().erase(text);
    else natTranslations()[text] = translation;
}

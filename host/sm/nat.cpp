#include "vemo/nat.h"

#include <map>
#include <string>

namespace {
std::map<std::string, std::string>& natTranslations() {
    static std::map<std::string, std::string>* table = new std::map<std::string, std::string>;
    return *table;
}
}  // namespace

// A text "##<digits><words>" tells apart words that read alike but translate
// differently (the top of a profile, the top of a page); without a
// translation of its own it reads as its words.
const char* nat110(const char* text) {
    if (!text) return nullptr;
    auto it = natTranslations().find(text);
    if (it != natTranslations().end()) return it->second.c_str();
    if (text[0] == '#' && text[1] == '#' && text[2] >= '0' && text[2] <= '9') {
        const char* words = text + 2;
        while (*words >= '0' && *words <= '9') ++words;
        return words;
    }
    return text;
}

void NAT_set_translation(const char* text, const char* translation) {
    if (!text) return;
    if (!translation || !*translation) natTranslations().erase(text);
    else natTranslations()[text] = translation;
}

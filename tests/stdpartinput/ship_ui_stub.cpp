// A ship user-interface library for tests: it keeps the texts it is asked
// to show.
#include <string>
#include <vector>

namespace {
std::vector<std::string>& shownTexts() {
    static std::vector<std::string> texts;
    return texts;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) void UICOMPSHIP_STDPART_UTILS_show_information(const char* text) {
    shownTexts().push_back(text ? text : "");
}

extern "C" __attribute__((visibility("default"))) const std::vector<std::string>* ship_ui_stub_shown() {
    return &shownTexts();
}

/*
 * Runs a compiled std::regex over a text and copies what it finds into Match objects; the copies
 * matter because a std::smatch only points into the searched text, while a Match outlives it.
 */
#include "text_pattern.h"

#include <regex>
#include <utility>

namespace TestText {

struct Pattern::Compiled {
    std::regex expression;
};

namespace {

Match MatchOf(const std::smatch& found) {
    std::vector<std::string> texts;
    std::vector<bool> matched;
    for (const auto& group : found) {
        texts.push_back(group.matched ? group.str() : std::string());
        matched.push_back(group.matched);
    }
    return Match(std::move(texts), std::move(matched));
}

}  // namespace

Pattern::Pattern(const std::string& expression) : m_compiled(new Compiled{std::regex(expression)}) {}

// Defined here and not in the header because the unique_ptr can delete Compiled only where that
// type is complete.
Pattern::~Pattern() = default;

bool Pattern::matches(const std::string& text) const { return std::regex_match(text, m_compiled->expression); }

bool Pattern::matches(const std::string& text, Match& groups) const {
    std::smatch found;
    // Without a match the caller's groups stay as they were, so a Match used before keeps its old
    // contents.
    if (!std::regex_match(text, found, m_compiled->expression)) return false;
    groups = MatchOf(found);
    return true;
}

bool Pattern::occursIn(const std::string& text) const { return std::regex_search(text, m_compiled->expression); }

std::vector<Match> Pattern::allIn(const std::string& text) const {
    std::vector<Match> out;
    for (std::sregex_iterator it(text.begin(), text.end(), m_compiled->expression), end; it != end; ++it)
        out.push_back(MatchOf(*it));
    return out;
}

std::string Pattern::replacedIn(const std::string& text, const std::string& with) const {
    return std::regex_replace(text, m_compiled->expression, with);
}

}  // namespace TestText

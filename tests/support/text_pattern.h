// Regular expressions for the tests' checks of written text (journals, tables,
// generated sources). <regex> is compiled once, in the tests' support library:
// instantiated in a test source it costs that source several seconds of
// compile time, in every program that uses it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TestText {

// What one match found: the whole match (group 0) and each group, and whether
// the group took part in it (a group that did not reads as "").
class Match {
public:
    Match() = default;
    Match(std::vector<std::string> texts, std::vector<bool> matched)
        : m_texts(std::move(texts)), m_matched(std::move(matched)) {}

    const std::string& operator[](std::size_t group) const { return m_texts.at(group); }
    bool matched(std::size_t group) const { return m_matched.at(group); }
    std::size_t size() const { return m_texts.size(); }
    bool empty() const { return m_texts.empty(); }

private:
    std::vector<std::string> m_texts;
    std::vector<bool> m_matched;
};

// An ECMAScript regular expression, compiled once.
class Pattern {
public:
    explicit Pattern(const std::string& expression);
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // The whole text matches; with groups, what each group found.
    bool matches(const std::string& text) const;
    bool matches(const std::string& text, Match& groups) const;
    // The pattern matches somewhere in the text.
    bool occursIn(const std::string& text) const;
    // Every match in the text, left to right, none overlapping.
    std::vector<Match> allIn(const std::string& text) const;
    // The text with every match replaced by `with` (ECMAScript format: $1…).
    std::string replacedIn(const std::string& text, const std::string& with) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> m_compiled;
};

}  // namespace TestText

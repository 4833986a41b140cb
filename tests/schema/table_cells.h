// Reading the tab-separated tables and fixtures in the table tests: cells of a line, items of a
// list cell, the rows of a fixture under tests/fixtures (comments and blank lines skipped), and
// the check of found rule breaks against a fixture of known departures.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "text_pattern.h"

namespace TableCells {

inline std::vector<std::string> splitOn(const std::string &s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto at = s.find(sep, start);
        out.push_back(s.substr(start, at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

// Items of a list cell; "-" is the empty list.
inline std::vector<std::string> items(const std::string &cell) {
    if (cell == "-") return {};
    return splitOn(cell, ';');
}

inline bool isDec(const std::string &s) {
    static const TestText::Pattern dec("-?[0-9]+");
    return dec.matches(s);
}

inline std::vector<std::vector<std::string>> readFixture(const std::string &name) {
    std::ifstream in(std::string(KEELFORM_FIXTURES) + "/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') rows.push_back(splitOn(line, '\t'));
    return rows;
}

// Compares the rule breaks found (keyed "owner\titem\trule") whose rule is one of the given
// rules with the rows of a departures fixture (owner, item, rule), both ways.
inline void expectOnlyListedDepartures(const std::string &fixture, const std::set<std::string> &rules,
                                       const std::map<std::string, std::string> &found) {
    std::set<std::string> listed;
    for (const auto &r : readFixture(fixture)) {
        ASSERT_EQ(r.size(), 3u) << "departure rows of " << fixture << " are three cells";
        if (rules.count(r[2])) listed.insert(r[0] + "\t" + r[1] + "\t" + r[2]);
    }
    for (const auto &[key, detail] : found) {
        auto rule = key.substr(key.rfind('\t') + 1);
        if (rules.count(rule) && !listed.count(key)) ADD_FAILURE() << "unlisted departure: " << key << " (" << detail << ")";
    }
    for (const auto &key : listed) EXPECT_TRUE(found.count(key)) << "listed departure no longer departs: " << key;
}

}  // namespace TableCells

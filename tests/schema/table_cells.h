// Reading the tab-separated tables and fixtures in the table tests: cells of a line, items of a
// list cell, and the rows of a fixture under tests/fixtures (comments and blank lines skipped).
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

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
    static const std::regex dec("-?[0-9]+");
    return std::regex_match(s, dec);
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

}  // namespace TableCells

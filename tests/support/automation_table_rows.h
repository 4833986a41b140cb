// The module's automation tables (drv/tables, format in drv/tables/README.md) as the tests that
// check the loaded library against them read them: the rows of a file, and the classes of the
// three class files in binding-file order.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

namespace AutomationTableRows {

typedef std::vector<std::string> Row;

// The records of a table file of the folder: cells split at TABs, comment and blank lines left out.
inline std::vector<Row> Read(const std::string& dir, const std::string& file) {
    std::ifstream in(dir + "/" + file);
    EXPECT_TRUE(in.good()) << dir << "/" << file;
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        Row r;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            r.push_back(line.substr(start, tab - start));
        r.push_back(line.substr(start));
        rows.push_back(r);
    }
    return rows;
}

// The class rows of automation_classes_15, _16 and _17, in the order the library registers its
// binding sources: their files' paths upper-cased, byte by byte ("_" after the letters).
inline std::vector<Row> ClassesInBindingFileOrder(const std::string& dir) {
    std::vector<Row> classes;
    for (const char* f : {"automation_classes_15.tsv", "automation_classes_16.tsv", "automation_classes_17.tsv"})
        for (const Row& r : Read(dir, f)) {
            EXPECT_EQ(r.size(), 19u) << f << ": " << r[0];
            if (r.size() == 19) classes.push_back(r);
        }
    auto upper = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    std::stable_sort(classes.begin(), classes.end(), [&](const Row& a, const Row& b) { return upper(a[2]) < upper(b[2]); });
    return classes;
}

// Columns of a class row.
enum ClassColumn { kClassName = 0, kClassFile = 2, kClassMembers = 6, kClassBuilt = 17 };

}  // namespace AutomationTableRows

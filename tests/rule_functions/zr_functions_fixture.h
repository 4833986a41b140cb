// A millimetre work part whose rule engine reads one class per rule-callable
// function of the module: class call_<function> with parameters a1..aN and
// the rule `r` calling the function with them. A call makes a new instance
// with the argument texts (value syntax) and evaluates its `r`.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/types.h"

namespace ZrFx {

class Functions : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The value text of the call ("(none)" for no value, "error N" for a code).
    std::string Call(const std::string& function, const std::vector<std::string>& args);
    // The instance name of the last call (its rule is root:<name>:r:).
    const std::string& LastInstance() const { return m_last; }
    // Evaluates a chain of the work part's engine the same way.
    std::string Eval(const std::string& chain);

    static std::string Ptr(tag_t t) { return "hostpointer(" + std::to_string(t) + ")"; }
    static std::string Str(const std::string& s) { return "\"" + s + "\""; }
    static std::string Pt(double x, double y, double z);
    static std::string Vec(double x, double y, double z);

    // The number of live kernel bodies and free geometries of the session.
    static int KernelEntities();

    Vemo::PART_part* m_part = nullptr;
    void* m_self = nullptr;
    std::string m_last;
    int m_serial = 0;
};

// The numbers of a value text in order of appearance.
std::vector<double> Numbers(const std::string& text);

}  // namespace ZrFx

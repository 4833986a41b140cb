// The rule fixtures' child rule under the name the tests of the rule-language
// bridge and of the features converted from rule-language instances know it
// by.
#pragma once
#include "rule_fixtures.h"

namespace ShipZrTest {

using RuleFx::CreateChildRule;

}  // namespace ShipZrTest

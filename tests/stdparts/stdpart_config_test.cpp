// The standard-part XML configuration: lookups with wildcards, every kind of
// interaction and the texts the reader cleans.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"
#include "vemo/error.h"
#include "vemo/sm.h"

using namespace Vemo;
using namespace Vemo::Ship;
// Checks a parser that loads a standard-part configuration and hands out records for a type, sub
// type and leaf. The fixture tests load one shared document, look records up and walk from the
// record into its interactions, selections, usages and infer rules. The plain tests call the text
// helpers directly and load files that are missing or configure nothing. Failures arrive as
// exceptions, which a helper turns into codes that can be compared.
typedef StandardPartXMLConfigParser Parser;

namespace {

const std::string kConfig = std::string(KEELFORM_FIXTURES) + "/stdpart_config/configuration.xml";

// Returns 0 when the call raises nothing, so a test expecting a code fails if the call succeeds.
// The text is written only on a raise and otherwise keeps its old value. Exceptions of other types
// pass through to the test framework.
int RaisedCode(const std::function<void()>& call, std::string* text = nullptr) {
    try {
        call();
    } catch (const Error::Exception& e) {
        if (text) *text = e.askText();
        return e.askCode();
    }
    return 0;
}

class StdPartConfig : public ::testing::Test {
protected:
    // The framework builds a new fixture object for each test, so the document is loaded afresh
    // and no parser state carries over.
    void SetUp() override { parser.Init(kConfig.c_str()); }
    const Parser::_StdConfigInfo* Lookup(const char* t, const char* s, const char* l) {
        return parser.GetStdPartSelInfo(t, s, l);
    }
    Parser parser;
};

// Reads entry 0 without looking at nEnumConfig, so use it only on records that have at least one
// interaction.
std::string LabelOf(const Parser::_StdConfigInfo* info) { return info->pEnumConfig[0].strLabel.str(); }

TEST_F(StdPartConfig, LookupsPreferExactSubTypesAndTakeLeafWildcardsAlike) {
    EXPECT_EQ(parser.GetConfigCount(), 8);
    EXPECT_EQ(LabelOf(Lookup("LeafFirst", "S", "B")), "Any record");
    // Type and sub type are given in another case than above and must still match.
    EXPECT_EQ(LabelOf(Lookup("leaffirst", "s", "A")), "A record");
    EXPECT_EQ(LabelOf(Lookup("AnyFirst", "S", "A")), "Any record") << "exact and wildcard leaves count the same";
    EXPECT_EQ(LabelOf(Lookup("Subs", "X", "")), "X one");
    EXPECT_EQ(LabelOf(Lookup("Subs", "X", "L")), "X two") << "the range of X covers all three records";
    EXPECT_EQ(LabelOf(Lookup("Subs", "Y", "M")), "Any");
    // Empty sub type and leaf still find the Knee record. Its missing leaf is a null pointer, not
    // an empty text, so callers must test it before reading.
    EXPECT_STREQ(Lookup("Bracket", "", "")->pStdSubType.get(), "Knee");
    EXPECT_EQ(Lookup("Bracket", "", "")->pStdSubSubType, nullptr);
    std::string text;
    EXPECT_EQ(RaisedCode([&] { Lookup("Pillar", "", ""); }, &text), 3685267);
    EXPECT_NE(text.find("Part type Pillar is not configured for selection."), std::string::npos) << text;
    // An unknown leaf and an unknown sub type raise the same code as an unknown type; the code
    // alone does not tell which level failed.
    EXPECT_EQ(RaisedCode([&] { Lookup("Subs", "X", "Q"); }), 3685267);
    EXPECT_EQ(RaisedCode([&] { Lookup("LeafFirst", "T", ""); }), 3685267);
}

TEST_F(StdPartConfig, InteractionsOfEveryKind) {
    const Parser::_StdConfigInfo* info = Lookup("Bracket", "Knee", "");
    ASSERT_EQ(info->nEnumConfig, 3) << "the Text interaction takes a slot";
    EXPECT_EQ(info->pEnumConfig[0].strName.str(), "Size");
    ASSERT_EQ(info->pEnumConfig[0].nOptions, 3);
    // An empty option keeps its place in the list, so the options after it keep their indexes.
    EXPECT_EQ(info->pEnumConfig[0].strOptions[1].str(), "");
    EXPECT_EQ(info->pEnumConfig[0].pEnumUsage[0].pCachedValue[0].pListValue[0].strCachedName.str(), "width");
    EXPECT_EQ(info->pEnumConfig[0].pEnumUsage[0].pCachedValue[0].pListValue[0].nValueFrom, 0);
    EXPECT_EQ(info->pEnumConfig[1].strName.str(), "Kind");
    EXPECT_EQ(info->pEnumConfig[1].nOptions, 1) << "an empty list is one empty option";
    EXPECT_TRUE(info->pEnumConfig[2].strName.empty());

    ASSERT_EQ(info->nSelConfig, 2);
    const Parser::_StdConfigRecord& plate = info->pSelConfig[0];
    EXPECT_EQ(plate.strCue.str(), "Select the plate");
    EXPECT_EQ(plate.strEntityType[1].str(), "\"Solid Body\",\"face\"");
    EXPECT_EQ(plate.nSelType, 0);
    EXPECT_FALSE(plate.bReusable);
    EXPECT_TRUE(plate.bRegistration);
    EXPECT_TRUE(plate.bSpreadsheet);
    // Stops the test here if there is no filter, because the next check dereferences it.
    ASSERT_TRUE(plate.pAttrFilter);
    EXPECT_EQ(*plate.pAttrFilter, (std::vector<UString>{"!{A", "B"}));
    EXPECT_EQ(*info->pSelConfig[1].pAttrFilter, (std::vector<UString>{"A::W", "B"}));
    EXPECT_EQ(info->pSelConfig[1].nSelType, 1) << "a plane selection";
    ASSERT_EQ(plate.nUsage, 4);
    EXPECT_EQ(plate.pUsage[0].strAttrName.str(), "MK_TYPE") << "two quotes are the empty text";
    EXPECT_EQ(plate.pUsage[0].strFromName.str(), "a");
    EXPECT_EQ(plate.pUsage[1].strAttrName.str(), "MK_TYPE");
    EXPECT_EQ(plate.pUsage[2].nRefSource, 2);
    EXPECT_EQ(plate.pUsage[2].pRefType[0], 4);
    EXPECT_EQ(plate.pUsage[2].pRefType[1], 3);
    EXPECT_EQ(plate.pUsage[0].pRefType[0], 2);

    // The flat index runs across selections but passes over some usages. The plate has four, yet
    // only its usages 0 and 2 are counted, so index 2 already lands in the second selection.
    // Addresses are compared because the result must point into the record itself.
    EXPECT_EQ(Parser::GetUsageInfo(info, 0), &plate.pUsage[0]);
    EXPECT_EQ(Parser::GetUsageInfo(info, 1), &plate.pUsage[2]);
    EXPECT_EQ(Parser::GetUsageInfo(info, 2), &info->pSelConfig[1].pUsage[0]);
    EXPECT_EQ(Parser::GetUsageInfo(info, 3), nullptr);
    EXPECT_EQ(Parser::GetCheckingIndex(info, "plate", 4), 2);
    EXPECT_EQ(Parser::GetCheckingIndex(info, "Plate", 2), 2) << "the first mapping with another kind of check";
    EXPECT_EQ(Parser::GetCheckingIndex(info, "Web", 2), 2) << "a single mapping: the selection's own index";
    // Web is a known name, as the check above shows, so -1 also means that no mapping fits the
    // kind of check.
    EXPECT_EQ(Parser::GetCheckingIndex(info, "Web", 4), -1);
    EXPECT_EQ(Parser::GetCheckingIndex(info, "Nobody", 2), -1);
    ASSERT_EQ(info->nTemplateUsage, 1);
    EXPECT_EQ(info->pTemplateUsage[0].strToName.str(), "thickness");

    ASSERT_EQ(info->nInferRule, 2);
    const Parser::_stdInferRule& rule = info->pInferRule[0];
    EXPECT_EQ(rule.strRuleGoal.str(), "::Std::size");
    // The first part is empty, as when a text with leading colons is split, so the named parts
    // start at index 1.
    EXPECT_EQ(rule.rulePath, (std::vector<UString>{"", "Std", "$kind", "Detail"}));
    EXPECT_EQ(rule.nUpdateStage, 1);
    EXPECT_TRUE(rule.bNegateDrivers);
    EXPECT_EQ(rule.updateDrivers, (std::vector<UString>{"p1", "p2"}));
    ASSERT_EQ(rule.nCallback, 3);
    EXPECT_EQ(rule.pCallback[0].strObject.str() + rule.pCallback[0].strAttribute.str() + rule.pCallback[0].strValue.str(),
              "abc");
    EXPECT_EQ(rule.pCallback[1].strObject.str(), "");
    EXPECT_EQ(rule.pCallback[1].strValue.str(), "e");
    EXPECT_TRUE(rule.pCallback[2].strValue.empty());
    ASSERT_EQ(rule.nInput, 3);
    EXPECT_EQ(rule.pInput[0].nSourceType, 0);
    EXPECT_EQ(rule.pInput[0].strSource.str(), "Plate");
    EXPECT_EQ(rule.pInput[1].nSourceType, 0) << "an unknown source type stays 0";
    EXPECT_EQ(rule.pInput[2].nSourceType, 4);
    EXPECT_EQ(info->pInferRule[1].nUpdateStage, 0);
    EXPECT_TRUE(info->pInferRule[1].updateDrivers.empty()) << "Any: any input";
    EXPECT_FALSE(info->pInferRule[1].bNegateDrivers);

    StandardPartSelectionUsage usage;
    usage.Init(info);
    // Equals the number of flat usage indexes found above, 0 to 2.
    EXPECT_EQ(usage.GetSize(), 3);
    usage.AddTag(1, 42);
    // Index 3 is one past the last slot. This call and the entity call below must be harmless, and
    // slot 2 is later checked to be still 0.
    usage.AddTag(3, 43);
    usage.SetSelEntity(3, 9);
    usage.SetNameString(0, "base");
    StandardPartSelectionUsage copy;
    // The target never had Init called, so assignment must bring over the size as well as the
    // contents.
    copy = usage;
    EXPECT_EQ(*copy.GetEntityVector(1), std::vector<tag_t>{42});
    EXPECT_EQ(copy.GetNameString(0).str(), "base");
    EXPECT_EQ(copy.GetSelEntity(2), 0u);
}

TEST(StdPartConfigTexts, FilterTriplesQuotesAndTokens) {
    int count = 0;
    SEL_filter_triple_s* triples = nullptr;
    ASSERT_TRUE(Parser::AskFilterTriples("\"Solid Body\",\"face\"", count, &triples));
    ASSERT_EQ(count, 2);
    // Folds the three fields into one number: 70, 0 and 36 give 700036, and 70, 2 and 20 give
    // 700220.
    EXPECT_EQ(triples[0].type * 10000 + triples[0].subtype * 100 + triples[0].detail, 700036);
    EXPECT_EQ(triples[1].type * 10000 + triples[1].subtype * 100 + triples[1].detail, 700220);
    SM_free(triples);
    ASSERT_TRUE(Parser::AskFilterTriples("\"Solid Body\", \"face\"", count, &triples));
    // The call still returns true, so the count must be read to learn how many entries were taken.
    EXPECT_EQ(count, 1) << "a blank after the comma";
    SM_free(triples);
    EXPECT_FALSE(Parser::AskFilterTriples("", count, &triples));

    // Each input goes through both helpers. Quote removal keeps what lies between the first two
    // quotes, or everything after a lone one, and leaves unquoted text alone, blanks included.
    // Token removal strips outer blanks, the exclamation mark and braces but leaves quotes.
    struct Case {
        const char* in;
        const char* quote;
        const char* token;
    } cases[] = {
        {"\"\"", "", "\"\""},
        {"", "", ""},
        {"\"a\"b\"", "a", "\"a\"b\""},
        {"x\"open", "open", "x\"open"},
        {" !{AB} ", " !{AB} ", "AB"},
        {"{AB}", "{AB}", "AB"},
        {"AB", "AB", "AB"},
        {"!p1", "!p1", "p1"},
    };
    for (const Case& c : cases) {
        // Both helpers change their argument in place, so each gets its own copy of the input.
        UString q(c.in), t(c.in);
        Parser::RemoveQuote(q);
        RemoveFilterStringToken(t);
        EXPECT_EQ(q.str(), c.quote) << c.in;
        EXPECT_EQ(t.str(), c.token) << c.in;
    }
    char** texts = nullptr;
    int n = 0;
    AppendString(&texts, n, "a");
    AppendString(&texts, n, "b");
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(texts[1], "b");
    // The texts are freed before the array, since the array holds the only pointers to them.
    for (int i = 0; i < n; ++i) SM_free(texts[i]);
    SM_free(texts);
}

TEST(StdPartConfigFiles, FilesThatCannotBeReadOrConfigureNothing) {
    Parser parser;
    std::string text;
    EXPECT_EQ(RaisedCode([&] { parser.Init("/nonexistent/configuration.xml"); }, &text), 3685256);
    EXPECT_NE(text.find("Cannot open file /nonexistent/configuration.xml"), std::string::npos) << text;
    const std::string bare = ::testing::TempDir() + "/no_interactions.xml";
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before Init reads it.
    std::ofstream(bare) << "<Configuration><Std_Type name=\"T\"/></Configuration>";
    Parser empty;
    empty.Init(bare.c_str());
    // A type without interactions loads without an error but adds no record, so looking it up
    // fails like an unknown type.
    EXPECT_EQ(empty.GetConfigCount(), 0);
    EXPECT_EQ(RaisedCode([&] { empty.GetStdPartSelInfo("T", "", ""); }), 3685267);
}

}  // namespace

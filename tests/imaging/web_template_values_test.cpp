/*
 * Checks how a list of tag and value pairs rewrites the lines of a TStringList. A table drives the
 * main test: each row fills a fresh values object, applies it to the row's line plus an empty
 * line, and compares both. Two plain tests cover lookup by tag and a null or empty list. The order
 * of the pairs matters, because a value put in by one pair can itself be matched by a later one.
 */
#include "imaging/web_template_values.h"

#include <gtest/gtest.h>

#include "metadata/owned_object.h"

namespace vx::testing {
namespace {

struct ApplyCase {
    const char* name;
    // A vector keeps the order of application and lets a row give the same tag twice.
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string line;
    std::string expected;
};

class ApplyTemplateValues : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyTemplateValues, RewritesTheLine) {
    const ApplyCase& c = GetParam();
    auto values = MakeObject<TWebTemplateValues>();
    for (const auto& [tag, value] : c.pairs) values->AddTemplateValue(tag, value);
    TStringList lines;
    lines.Add(c.line);
    // A second, empty line shows that the list keeps its count and that a line without tags comes
    // through unchanged.
    lines.Add("");
    values->ApplyTemplateValues(&lines);
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0], c.expected);
    EXPECT_EQ(lines[1], "");
}

// In EqualTagsBothApplied the first pair turns "%a" into "%a%a" without scanning its own output
// again; the second pair then turns both into "b", which gives "bb".
const ApplyCase kApplyCases[] = {
    {"PercentBlankKeepsMarks", {{"%", " \t"}}, "50% of %date%", "50% of %date%"},
    {"PercentValueReplacesEach", {{"%", "x"}}, "50% of %date%", "50x of xdatex"},
    {"OpenMarkBlankKeeps", {{"<%", ""}}, "<%macro%>", "<%macro%>"},
    {"OpenMarkValueReplaces", {{"<%", "["}}, "<%a%> <%b%>", "[a%> [b%>"},
    {"CloseMarkBlankKeeps", {{"%>", "\r\n"}}, "<%macro%>", "<%macro%>"},
    {"CloseMarkValueReplaces", {{"%>", "]"}}, "<%a%>", "<%a]"},
    // The mark rule is exact: "%X" with a blank value is an ordinary tag and is removed.
    {"OtherTagBlankValueRemoves", {{"%x", ""}}, "a%Xb", "ab"},
    {"MixedCase",
     {{"%SystemDate", "2026-12-26"}},
     "%systemdate / %SYSTEMDATE / %SyStEmDaTe",
     "2026-12-26 / 2026-12-26 / 2026-12-26"},
    {"NonAsciiCase", {{"%ÄNDERUNG", "v"}}, "%änderung %Änderung", "v v"},
    {"EmptyTagChangesNothing", {{"", "boom"}}, "keep me", "keep me"},
    {"EqualTagsBothApplied", {{"%a", "%a%a"}, {"%a", "b"}}, "%a", "bb"},
    {"ValueHoldingOwnTagDoesNotGrow", {{"%t", "[%t]"}}, "%t %t", "[%t] [%t]"},
    {"ValueHoldingLaterTagIsReplaced", {{"%first", "%second"}, {"%second", "done"}}, "%first", "done"},
    {"EarlierTagInLaterValueStays", {{"%second", "done"}, {"%first", "%second"}}, "%first", "%second"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ApplyTemplateValues, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WebTemplateValues, FindGivesTheFirstEqualTagIgnoringCase) {
    auto values = MakeObject<TWebTemplateValues>();
    TWebTemplateValue* first = values->AddTemplateValue("%Ötag", "1");
    values->AddTemplateValue("%ötag", "2");
    // Equal tags stay separate entries; the second add neither replaces nor merges with the first.
    EXPECT_EQ(values->Count(), 2);
    EXPECT_EQ(values->FindTemplateValue("%öTAG"), first);
    EXPECT_EQ(values->FindTemplateValue("%other"), nullptr);
    EXPECT_EQ(values->FindTemplateValue(""), nullptr);
}

TEST(WebTemplateValues, NoListOrEmptyListIsLeftAlone) {
    auto values = MakeObject<TWebTemplateValues>();
    values->AddTemplateValue("a", "b");
    values->ApplyTemplateValues(nullptr);
    TStringList empty;
    values->ApplyTemplateValues(&empty);
    EXPECT_EQ(empty.Count(), 0);
}

}  // namespace
}  // namespace vx::testing

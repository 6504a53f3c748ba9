#include <gtest/gtest.h>

#include "framework/date_functions.h"
#include "framework/message_dialogs.h"
#include "framework/variant_functions.h"

namespace vx {
namespace {

// Only null and unassigned values count as missing. An empty string and a zero are real values and
// must come back unchanged.
TEST(Nvl, NullAndEmptyGiveTheDefaultAnEmptyStringDoesNot) {
    EXPECT_EQ(VarToStr(Nvl(Variant::Null(), Variant("d"))), "d");
    EXPECT_EQ(VarToStr(Nvl(Variant(), Variant("d"))), "d");
    const Variant emptyString = Nvl(Variant(""), Variant("d"));
    EXPECT_TRUE(emptyString.IsString());
    EXPECT_EQ(VarToStr(emptyString), "");
    EXPECT_TRUE(Nvl(Variant(0), Variant(5)).Identical(Variant(0)));
    EXPECT_TRUE(Iif(true, Variant(1), Variant("x")).Identical(Variant(1)));
    EXPECT_TRUE(Iif(false, Variant(1), Variant("x")).Identical(Variant("x")));
}

TEST(VariantMessages, GoThroughTheMessageServiceWithTheVariantsText) {
    TRecordingMessageService messages;
    SetMessageService(&messages);
    messages.Answers = {mrNo};
    EXPECT_EQ(AskVariantMessage(Variant("Replace it?"), {mbYes, mbNo}, mtConfirmation), mrNo);
    ShowVariantMessage(Variant(42), {mbOK}, mtInformation);
    ShowVariantMessage(Variant::Null(), {mbOK}, mtWarning);
    // Withdrawn before the local service goes out of scope, and also needed by the last question,
    // which expects that no service is set.
    SetMessageService(nullptr);
    ASSERT_EQ(messages.Requests.size(), 3u);
    EXPECT_EQ(messages.Requests[0].Text, "Replace it?");
    EXPECT_EQ(messages.Requests[0].Kind, mtConfirmation);
    EXPECT_EQ(messages.Requests[1].Text, "42");
    EXPECT_EQ(messages.Requests[2].Text, "");
    EXPECT_EQ(messages.Requests[1].HelpContext, 0);
    // Without a service a question answers as its close button.
    EXPECT_EQ(AskVariantMessage(Variant("?"), {mbYes, mbNo, mbCancel}, mtConfirmation), mrCancel);
}

TEST(DateFunctions, MonthAndYearBounds) {
    // 1900 is divisible by 100 but not by 400, so it is no leap year; 2000 is divisible by 400 and
    // has 29 days in February.
    EXPECT_EQ(DaysInMonthOf(EncodeDate(1900, 2, 10)), 28);
    EXPECT_EQ(DaysInMonthOf(EncodeDate(2000, 2, 10)), 29);
    EXPECT_EQ(DaysInMonthOf(EncodeDate(2023, 12, 1)), 31);
    const TDateTime d = EncodeDateTime(2024, 2, 17, 13, 5, 0, 0);
    EXPECT_EQ(StartOfMonthOf(d), EncodeDate(2024, 2, 1));
    EXPECT_EQ(StartOfYearOf(d), EncodeDate(2024, 1, 1));
    // The two ends differ: the end of the year is the start of its last day, while the end of the
    // month is the last millisecond of its last day.
    EXPECT_EQ(EndOfYearOf(d), EncodeDate(2024, 12, 31));
    EXPECT_EQ(EndOfMonthOf(d), EncodeDateTime(2024, 2, 29, 23, 59, 59, 999));
    EXPECT_EQ(RoundToTenDecimals(0.12345678901234), 0.1234567890);
    EXPECT_EQ(RoundToTenDecimals(45000.5), 45000.5);
}

}  // namespace
}  // namespace vx

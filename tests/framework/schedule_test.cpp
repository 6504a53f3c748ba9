/*
 * Tests the schedule object in two ways: whether its nested parts survive a model file, and which
 * periods it generates for a given window. The generating tests set a schedule type and its
 * details first and then call Run, which fills a target class with one TPeriod per occurrence.
 * Days reduces these to short numbers for comparison. The last test works on single periods,
 * subtracting one from another and checking overlaps.
 */
#include "framework/schedule.h"

#include <gtest/gtest.h>

#include "om_fixture.h"

namespace vx::testing {
namespace {

// Owns its schedule from AfterConstruction to the destructor. The property has no setter, so
// loading fills the schedule that a new item already has.
class TPlannedItem : public TXOMObject {
public:
    VX_CLASS_INFO()
    TSchedule* Schedule = nullptr;
    void AfterConstruction() override {
        TXOMObject::AfterConstruction();
        Schedule = Construct<TSchedule>();
    }
    ~TPlannedItem() override { delete Schedule; }
};

const TClassInfo& TPlannedItem::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TPlannedItem>("TPlannedItem", &TXOMObject::StaticClass())
                                        .Obj<TSchedule>(
                                            "Schedule", [](const TPlannedItem& i) { return i.Schedule; }, nullptr, true)
                                        .Register();
    return info;
}

class TPlannedModel : public TXOMModel {
public:
    VX_CLASS_INFO()
    TPlannedModel() : TXOMModel(nullptr) {}
    TXOMClass* Items = nullptr;
    void AfterConstruction() override {
        TXOMModel::AfterConstruction();
        // The list is created with the model, so a loaded model has a place to put the items from
        // the file.
        CreateClassOnce(Items, TPlannedItem::StaticClass(), "Items", 0, this);
    }
};

const TClassInfo& TPlannedModel::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TPlannedModel>("TPlannedModel", &TXOMModel::StaticClass())
                                        .Obj<TXOMClass>(
                                            "Items", [](const TPlannedModel& m) { return m.Items; }, nullptr, true)
                                        .Register();
    return info;
}

TEST(Schedule, DefaultsSurviveAModelFile) {
    Owned<TPlannedModel> m(Construct<TPlannedModel>());
    auto* item = static_cast<TPlannedItem*>(m->Items->AddObject());
    TSchedule* s = item->Schedule;
    EXPECT_EQ(s->ScheduleType, stDaily);
    EXPECT_EQ(s->StartMoment, Date());
    EXPECT_EQ(s->Repeating->MaxOccurences, 10);
    // By default repetition ends a week after the start, at the last millisecond of that day and
    // not at its midnight.
    EXPECT_EQ(s->Repeating->RepeatUntil(), Date() + 7 + EncodeTime(23, 59, 59, 999));
    EXPECT_EQ(s->DaySched->Interval, 1);
    // The week days are a bit mask: 0x15 sets bits 0, 2 and 4, while 0x7F further down sets all
    // seven. Like the next two lines, this gives the file a value to carry that the test has
    // chosen.
    s->WeekSched->WeekDays = 0x15;
    s->MonthDaySched->Frequence = frLast;
    s->Period->Set(EncodeTime(10, 0, 0, 0), EncodeTime(11, 0, 0, 0));

    TMemoryStream file;
    m->SaveModelToStream(file, true);
    Owned<TPlannedModel> back(Construct<TPlannedModel>());
    back->LoadModelFromStream(file, true);
    ASSERT_EQ(back->Items->Count(), 1);
    TSchedule* t = static_cast<TPlannedItem*>(back->Items->GetItem(0))->Schedule;
    EXPECT_EQ(t->StartMoment, s->StartMoment);
    EXPECT_EQ(t->Repeating->RepeatUntil(), s->Repeating->RepeatUntil());
    // A value left at its default has to come back too, not only those changed above.
    EXPECT_EQ(t->Repeating->MaxOccurences, 10);
    EXPECT_EQ(t->WeekSched->WeekDays, 0x15);
    EXPECT_EQ(t->MonthDaySched->Frequence, frLast);
    EXPECT_EQ(t->Period->ToMoment, EncodeTime(11, 0, 0, 0));
    // The part must point to the loaded schedule that contains it, not to the one that was saved.
    EXPECT_EQ(t->DaySched->Schedule, t);
}

// Turns the start of each period into month times 100 plus day, so 31 May becomes 531. The year
// and the time are lost, which suits windows within one year. The target may hold TPeriod objects
// only, because of the unchecked cast.
std::vector<int> Days(TXOMClass* target) {
    std::vector<int> out;
    for (int i = 0; i < target->Count(); ++i) {
        int y, m, d;
        DecodeDate(static_cast<TPeriod*>(target->GetItem(i))->FromMoment, y, m, d);
        out.push_back(m * 100 + d);
    }
    return out;
}

class GenerateTest : public ::testing::Test {
protected:
    Owned<TSchedule> s{Construct<TSchedule>()};
    Owned<TXOMClass> target{Construct<TXOMClass>(TPeriod::StaticClass(), "out", 0, nullptr)};
    Owned<TPeriod> window{Construct<TPeriod>()};
    // Sets both the window to search and the time of day, 10:00 to 11:00, for each occurrence.
    // Type and interval have to be set before the call.
    void Run(TDateTime from, TDateTime to) {
        window->Set(from, to);
        s->Period->Set(EncodeTime(10, 0, 0, 0), EncodeTime(11, 0, 0, 0));
        s->GenerateOccurrences(window.get(), target.get(), true);
    }
};

TEST_F(GenerateTest, WeeklyIntervalTwoFromAWednesdayCountsWeeksFromTuesday) {
    s->ScheduleType = stWeekly;
    s->WeekSched->Interval = 2;
    s->WeekSched->WeekDays = 0x7F;
    ASSERT_EQ(IsoDayOfWeek(EncodeDate(2023, 3, 1)), 3);
    // The end is put at 23:00, so that the occurrence at 10:00 on the 31st still lies inside the
    // window.
    Run(EncodeDate(2023, 3, 1), EncodeDate(2023, 3, 31) + EncodeTime(23, 0, 0, 0));
    std::vector<int> expected;
    // Weeks run from Tuesday to Monday. The 1st is a Wednesday, so the first week ends on Monday
    // the 6th; the 7th to the 13th are skipped, the 14th to the 20th count, the 21st to the 27th
    // are skipped, and the 28th starts the next one.
    for (int d : {1, 2, 3, 4, 5, 6, 14, 15, 16, 17, 18, 19, 20, 28, 29, 30, 31}) expected.push_back(300 + d);
    EXPECT_EQ(Days(target.get()), expected);
}

TEST_F(GenerateTest, DayThirtyOneOnlyInLongMonthsAndLastFridays) {
    s->ScheduleType = stMonthlyInterval;
    s->MonthIntSched->DayNumber = 31;
    Run(EncodeDate(2023, 4, 1), EncodeDate(2023, 6, 30) + EncodeTime(23, 0, 0, 0));
    // April and June have 30 days and yield nothing; the date is not moved to the last day of a
    // short month.
    EXPECT_EQ(Days(target.get()), (std::vector<int>{531}));

    // The date only selects the month. The Fridays of March 2023 are 3, 10, 17, 24 and 31, and the
    // Mondays begin with 6 and 13. An unknown frequency of 9 gives day 1.
    EXPECT_EQ(s->MonthDaySched->NthWeekdayOfMonth(frLast, wdFr, EncodeDate(2023, 3, 10)), 31);
    EXPECT_EQ(s->MonthDaySched->NthWeekdayOfMonth(frSecond, wdMo, EncodeDate(2023, 3, 10)), 13);
    EXPECT_EQ(s->MonthDaySched->NthWeekdayOfMonth(9, wdMo, EncodeDate(2023, 3, 10)), 1);
}

TEST_F(GenerateTest, YearlyOnFebruaryTwentyNinthOnlyInLeapYears) {
    s->ScheduleType = stYearlyInterval;
    s->YearIntSched->Month = moFeb;
    s->YearIntSched->DayNumber = 29;
    Run(EncodeDate(2023, 1, 1), EncodeDate(2028, 12, 31));
    // Of the years 2023 to 2028 only 2024 and 2028 have a 29 February, and the other years get no
    // substitute day.
    ASSERT_EQ(target->Count(), 2);
    EXPECT_EQ(static_cast<TPeriod*>(target->GetItem(0))->FromMoment, EncodeDate(2024, 2, 29) + EncodeTime(10, 0, 0, 0));
    EXPECT_EQ(static_cast<TPeriod*>(target->GetItem(1))->FromMoment, EncodeDate(2028, 2, 29) + EncodeTime(10, 0, 0, 0));
}

TEST_F(GenerateTest, MaximizedStopsAndAnIntervalBelowOneStillEnds) {
    s->ScheduleType = stDaily;
    // A step of 0 would never move forward. The result of three consecutive days shows that it
    // acts like 1, and the maximum of 3 ends the run long before the window does.
    s->DaySched->Interval = 0;
    s->Repeating->RepeatType = rtMaximized;
    s->Repeating->MaxOccurences = 3;
    Run(EncodeDate(2023, 1, 1), EncodeDate(2023, 12, 31));
    EXPECT_EQ(Days(target.get()), (std::vector<int>{101, 102, 103}));
}

TEST(Period, SubtractSplitsAndOverlapsAtTheEnds) {
    Owned<TXOMClass> pieces(Construct<TXOMClass>(TPeriod::StaticClass(), "pieces", 0, nullptr));
    Owned<TPeriod> day(Construct<TPeriod>());
    Owned<TPeriod> lunch(Construct<TPeriod>());
    day->Set(EncodeTime(9, 0, 0, 0), EncodeTime(17, 0, 0, 0));
    lunch->Set(EncodeTime(10, 0, 0, 0), EncodeTime(12, 0, 0, 0));
    // Durations are fractions of a day, so the two hours from 10:00 to 12:00 are 2/24; the
    // tolerance absorbs rounding.
    EXPECT_NEAR(day->OverlapDuration(lunch.get()), 2.0 / 24, 1e-9);
    // Cutting from the middle leaves two pieces. The period itself shrinks to 9:00 to 10:00, and
    // the rest, 12:00 to 17:00, is added to the class as a new period with Split set to 1.
    day->Subtract(lunch.get(), pieces.get());
    EXPECT_EQ(day->ToMoment, EncodeTime(10, 0, 0, 0));
    ASSERT_EQ(pieces->Count(), 1);
    auto* rest = static_cast<TPeriod*>(pieces->GetItem(0));
    EXPECT_EQ(rest->FromMoment, EncodeTime(12, 0, 0, 0));
    EXPECT_EQ(rest->ToMoment, EncodeTime(17, 0, 0, 0));
    EXPECT_EQ(rest->Split, 1);

    Owned<TPeriod> point(Construct<TPeriod>());
    // A period of no length placed exactly on the start or the end still overlaps, so both ends
    // belong to the period.
    for (double at : {rest->FromMoment, rest->ToMoment}) {
        point->Set(at, at);
        EXPECT_TRUE(rest->Overlaps(point.get()));
    }
    // One hour past the end at 17:00, to show that a point outside is refused.
    point->Set(EncodeTime(18, 0, 0, 0), EncodeTime(18, 0, 0, 0));
    EXPECT_FALSE(rest->Overlaps(point.get()));
}

}  // namespace
}  // namespace vx::testing

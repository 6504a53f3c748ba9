/*
 * Turns a repeating schedule into concrete periods inside a time window. TSchedule owns one
 * sub-schedule per schedule type, and GenerateOccurrences clips the window and passes it to the
 * one selected. That sub-schedule walks days, months or years from the start moment and offers
 * each candidate day to Emit, which adds the times of day, drops what lies outside the window and
 * says whether to go on. The rest registers the types, so that the same fields can be streamed by
 * name. AfterConstruction must have run before generating, since it makes the sub-schedules and
 * sets the back pointers Emit needs.
 */
#include "framework/schedule.h"

#include <algorithm>
#include <cmath>

#include "framework/date_functions.h"

namespace vx {

const TEnumType& ScheduleTypeType() {
    static const TEnumType t{
        "TScheduleType",
        {"stDaily", "stWeekly", "stMonthlyInterval", "stMonthlyDay", "stYearlyInterval", "stYearlyDay"}};
    return t;
}
const TEnumType& RepeatTypeType() {
    static const TEnumType t{"TRepeatType", {"rtForever", "rtMaximized", "rtLimited"}};
    return t;
}
const TEnumType& MonthType() {
    static const TEnumType t{
        "TMonth",
        {"moJan", "moFeb", "moMar", "moApr", "moMay", "moJun", "moJul", "moAug", "moSep", "moOct", "moNov", "moDec"}};
    return t;
}
// Monday comes first here, unlike DayOfWeek, which starts with Sunday; IsoDayOfWeek bridges the
// two.
const TEnumType& WeekDayType() {
    static const TEnumType t{"TWeekDay", {"wdMo", "wdTu", "wdWe", "wdTh", "wdFr", "wdSa", "wdSu"}};
    return t;
}
const TEnumType& FrequenceType() {
    static const TEnumType t{"TFrequence", {"frFirst", "frSecond", "frThird", "frFourth", "frLast"}};
    return t;
}

int IsoDayOfWeek(TDateTime value) {
    int d = DayOfWeek(value);  // 1 Sunday .. 7 Saturday
    // Sunday moves from 1 to 7 and the other days go down by one: Monday 2 becomes 1, Saturday 7
    // becomes 6.
    return d == 1 ? 7 : d - 1;
}

namespace {
template <class T, class F>
auto Field(F T::*member) {
    // Makes a getter and a setter from a member pointer, so plain fields can be published without
    // accessor methods.
    return std::make_pair([member](const T& o) { return o.*member; }, [member](T& o, F v) { o.*member = v; });
}
// The property name is the member's own name, so renaming a field also changes the name it is
// published under.
#define VX_FIELD_PROP(builder, kind, T, member) builder.kind(#member, Field(&T::member).first, Field(&T::member).second)

// Intervals below 1 would never advance; they count as 1.
int Step(int interval) {
    // This guards the loops that add the interval to their counter; a 0 would keep them on the
    // same day or month for good.
    return interval < 1 ? 1 : interval;
}

void DateParts(TDateTime d, int& y, int& m, int& day) {
    DecodeDate(d, y, m, day);
}
}  // namespace

const TClassInfo& TScheduleObject::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TScheduleObject>("TScheduleObject", &TXOMObject::StaticClass()).Register();
    return info;
}

const TClassInfo& TSubScheduleObject::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TSubScheduleObject>("TSubScheduleObject", &TScheduleObject::StaticClass()).Register();
    return info;
}

const TClassInfo& TDailySchedule::StaticClass() {
    // The lambda lets several statements run inside the one-time initialization of the static.
    // std::cref makes it return a reference; a plain return would copy the class info.
    static const TClassInfo& info = [] {
        TClassBuilder<TDailySchedule> b("TDailySchedule", &TSubScheduleObject::StaticClass());
        VX_FIELD_PROP(b, Int, TDailySchedule, Interval);
        return std::cref(b.Register());
    }();
    return info;
}

const TClassInfo& TWeeklySchedule::StaticClass() {
    static const TClassInfo& info = [] {
        TClassBuilder<TWeeklySchedule> b("TWeeklySchedule", &TSubScheduleObject::StaticClass());
        VX_FIELD_PROP(b, Int, TWeeklySchedule, Interval);
        // A set of days in one value: bit 0 is Monday and bit 6 Sunday, as the weekly generator
        // tests it.
        b.Set<TWeekDays>("WeekDays", WeekDayType(), Field(&TWeeklySchedule::WeekDays).first,
                         Field(&TWeeklySchedule::WeekDays).second);
        return std::cref(b.Register());
    }();
    return info;
}

const TClassInfo& TMonthlyIntervalSchedule::StaticClass() {
    static const TClassInfo& info = [] {
        TClassBuilder<TMonthlyIntervalSchedule> b("TMonthlyIntervalSchedule", &TSubScheduleObject::StaticClass());
        VX_FIELD_PROP(b, Int, TMonthlyIntervalSchedule, DayNumber);
        VX_FIELD_PROP(b, Int, TMonthlyIntervalSchedule, Interval);
        return std::cref(b.Register());
    }();
    return info;
}

const TClassInfo& TMonthlyDaySchedule::StaticClass() {
    static const TClassInfo& info = [] {
        TClassBuilder<TMonthlyDaySchedule> b("TMonthlyDaySchedule", &TSubScheduleObject::StaticClass());
        b.Enum<TFrequence>("Frequence", FrequenceType(), Field(&TMonthlyDaySchedule::Frequence).first,
                           Field(&TMonthlyDaySchedule::Frequence).second);
        b.Enum<TWeekDay>("WeekDay", WeekDayType(), Field(&TMonthlyDaySchedule::WeekDay).first,
                         Field(&TMonthlyDaySchedule::WeekDay).second);
        VX_FIELD_PROP(b, Int, TMonthlyDaySchedule, Interval);
        return std::cref(b.Register());
    }();
    return info;
}

const TClassInfo& TYearlyIntervalSchedule::StaticClass() {
    static const TClassInfo& info = [] {
        TClassBuilder<TYearlyIntervalSchedule> b("TYearlyIntervalSchedule", &TSubScheduleObject::StaticClass());
        b.Enum<TMonth>("Month", MonthType(), Field(&TYearlyIntervalSchedule::Month).first,
                       Field(&TYearlyIntervalSchedule::Month).second);
        VX_FIELD_PROP(b, Int, TYearlyIntervalSchedule, DayNumber);
        return std::cref(b.Register());
    }();
    return info;
}

const TClassInfo& TYearlyDaySchedule::StaticClass() {
    static const TClassInfo& info = [] {
        TClassBuilder<TYearlyDaySchedule> b("TYearlyDaySchedule", &TSubScheduleObject::StaticClass());
        b.Enum<TFrequence>("Frequence", FrequenceType(), Field(&TYearlyDaySchedule::Frequence).first,
                           Field(&TYearlyDaySchedule::Frequence).second);
        b.Enum<TWeekDay>("WeekDay", WeekDayType(), Field(&TYearlyDaySchedule::WeekDay).first,
                         Field(&TYearlyDaySchedule::WeekDay).second);
        b.Enum<TMonth>("Month", MonthType(), Field(&TYearlyDaySchedule::Month).first,
                       Field(&TYearlyDaySchedule::Month).second);
        return std::cref(b.Register());
    }();
    return info;
}

const TClassInfo& TSchedRepeating::StaticClass() {
    static const TClassInfo& info = [] {
        TClassBuilder<TSchedRepeating> b("TSchedRepeating", &TScheduleObject::StaticClass());
        b.Enum<TRepeatType>("RepeatType", RepeatTypeType(), Field(&TSchedRepeating::RepeatType).first,
                            Field(&TSchedRepeating::RepeatType).second);
        VX_FIELD_PROP(b, Int, TSchedRepeating, MaxOccurences);
        // Published through the setter rather than the field, so a date set this way is also moved
        // to the end of its day.
        b.DateTime("RepeatUntil", &TSchedRepeating::RepeatUntil, &TSchedRepeating::SetRepeatUntil);
        return std::cref(b.Register());
    }();
    return info;
}

const TClassInfo& TSchedule::StaticClass() {
    static const TClassInfo& info = [] {
        TClassBuilder<TSchedule> b("TSchedule", &TScheduleObject::StaticClass());
        // The owned parts are published without a setter: they are created in AfterConstruction
        // and freed by the destructor.
        b.Obj<TPeriod>(
            "Period", [](const TSchedule& s) { return s.Period; }, nullptr, true);
        b.Enum<TScheduleType>("ScheduleType", ScheduleTypeType(), Field(&TSchedule::ScheduleType).first,
                              Field(&TSchedule::ScheduleType).second);
        b.DateTime("StartMoment", Field(&TSchedule::StartMoment).first, Field(&TSchedule::StartMoment).second);
        b.Obj<TDailySchedule>(
            "DaySched", [](const TSchedule& s) { return s.DaySched; }, nullptr, true);
        b.Obj<TWeeklySchedule>(
            "WeekSched", [](const TSchedule& s) { return s.WeekSched; }, nullptr, true);
        b.Obj<TMonthlyIntervalSchedule>(
            "MonthIntSched", [](const TSchedule& s) { return s.MonthIntSched; }, nullptr, true);
        b.Obj<TMonthlyDaySchedule>(
            "MonthDaySched", [](const TSchedule& s) { return s.MonthDaySched; }, nullptr, true);
        b.Obj<TYearlyIntervalSchedule>(
            "YearIntSched", [](const TSchedule& s) { return s.YearIntSched; }, nullptr, true);
        b.Obj<TYearlyDaySchedule>(
            "YearDaySched", [](const TSchedule& s) { return s.YearDaySched; }, nullptr, true);
        b.Obj<TSchedRepeating>(
            "Repeating", [](const TSchedule& s) { return s.Repeating; }, nullptr, true);
        return std::cref(b.Register());
    }();
    return info;
}

// --- end rule

void TSchedRepeating::AfterConstruction() {
    TScheduleObject::AfterConstruction();
    // A new rule ends seven days from today, at the end of that day.
    SetRepeatUntil(Date() + 7);
}

void TSchedRepeating::DescribeProps() {
    TScheduleObject::DescribeProps();
    DefineProp("RepeatType", 0)->InText = true;
    DefineProp("RepeatUntil", ptcDateTime);
}

void TSchedRepeating::SetRepeatUntil(TDateTime value) {
    // The given time is dropped and the last millisecond of the day used, so occurrences later on
    // the final day still count.
    repeatUntil_ = DateOf(value) + EncodeTime(23, 59, 59, 999);
}

// --- schedule

void TSchedule::AfterConstruction() {
    TScheduleObject::AfterConstruction();
    // Makes a missing sub-schedule and sets its back pointer. Period and Repeating are created
    // separately because they get no such pointer.
    auto sub = [this](auto*& field) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(field)>>;
        if (!field) field = Construct<T>();
        field->Schedule = this;
    };
    if (!Period) Period = Construct<TPeriod>();
    sub(DaySched);
    sub(WeekSched);
    sub(MonthIntSched);
    sub(MonthDaySched);
    sub(YearIntSched);
    sub(YearDaySched);
    if (!Repeating) Repeating = Construct<TSchedRepeating>();
    ScheduleType = stDaily;
    StartMoment = Date();
}

void TSchedule::DescribeProps() {
    TScheduleObject::DescribeProps();
    for (const char* owned : {"Period", "DaySched", "WeekSched", "MonthIntSched", "MonthDaySched", "YearIntSched",
                              "YearDaySched", "Repeating"})
        DefineProp(owned, ptcLinked1);
    DefineProp("Period", 0)->InText = true;
    DefineProp("ScheduleType", 0)->InText = true;
    DefineProp("StartMoment", ptcDateTime);
}

TSchedule::~TSchedule() {
    for (TObject* owned : std::initializer_list<TObject*>{Period, DaySched, WeekSched, MonthIntSched, MonthDaySched,
                                                          YearIntSched, YearDaySched, Repeating}) {
        // An exception must not leave a destructor, as that would end the program; if FreeObject
        // throws, the part is deleted directly.
        try {
            FreeObject(owned);
        } catch (...) {
            delete owned;
        }
    }
}

void TSchedule::GenerateOccurrences(TPeriod* window, TXOMClass* target, bool useWindowStart) {
    if (!window || !target) return;
    // This changes the schedule itself: the new start moment remains after the call.
    if (useWindowStart) StartMoment = window->FromMoment;
    // The limits are adjusted on a private copy, so the caller's window keeps its values.
    TPeriod* w = Construct<TPeriod>();
    try {
        w->Set(window->FromMoment, window->ToMoment);
        // Nothing is generated before the schedule starts. Comparing at ten decimals of a day,
        // about 9 microseconds, keeps floating-point noise from deciding.
        if (RoundToTenDecimals(StartMoment) > RoundToTenDecimals(w->FromMoment)) w->FromMoment = StartMoment;
        if (Repeating->RepeatType == rtLimited) w->ToMoment = Repeating->RepeatUntil();
        // A negative length means the schedule starts after the window ends, so there is nothing
        // to generate.
        if (RoundToTenDecimals(w->Duration()) >= 0) {
            // ScheduleType is the index, so this order must follow the schedule types from stDaily
            // to stYearlyDay. A new type needs an entry here and a new upper bound in the test
            // below.
            TSubScheduleObject* subs[] = {DaySched,      WeekSched,    MonthIntSched,
                                          MonthDaySched, YearIntSched, YearDaySched};
            if (ScheduleType <= stYearlyDay) subs[ScheduleType]->Generate(w, target, StartMoment);
        }
    } catch (...) {
        // The copy is freed on this path too, and the exception goes on to the caller.
        FreeObject(w);
        throw;
    }
    FreeObject(w);
}

// --- generators

int TSubScheduleObject::NthWeekdayOfMonth(int frequence, int weekday, TDateTime date) const {
    // Just the year and month of the date matter; its day is ignored.
    int y, m, d;
    DateParts(date, y, m, d);
    // The weekday parameter counts from Monday as 0, so Tuesday, 1, becomes ISO day 2.
    const int wanted = weekday + 1;  // ISO number
    if (frequence >= frFirst && frequence <= frFourth) {
        int first = 1;
        while (IsoDayOfWeek(EncodeDate(y, m, first)) != wanted) ++first;
        // frequence is 0 for the first: if the first match is on day 3, the second is 3 + 7 = 10.
        // The first match is at most day 7, so the fourth is at most day 28 and exists in every
        // month.
        return first + 7 * frequence;
    }
    if (frequence == frLast) {
        // Searches backwards from the month's end, since the last match may be the fourth or the
        // fifth.
        int last = DaysInAMonth(y, m);
        while (IsoDayOfWeek(EncodeDate(y, m, last)) != wanted) --last;
        return last;
    }
    return 1;
}

bool TSubScheduleObject::Emit(TPeriod* window, TXOMClass* target, TDateTime day, TDateTime start) const {
    // The result tells the generator whether to continue. A missing schedule or a target that
    // cannot hold periods ends the run at once, as later days would fare no better.
    if (!Schedule || !Schedule->Period || !target->ItemClass().InheritsFrom(TPeriod::StaticClass())) return false;
    // Just the times of day are taken from the schedule's period; the date comes from the
    // candidate day.
    const double fromTime = TimeOf(Schedule->Period->FromMoment);
    const double toTime = TimeOf(Schedule->Period->ToMoment);
    double from = day + fromTime, to = day + toTime;
    // On the window's first and last day the occurrence is cut to the window. With a period of
    // 9:00 to 11:00 and a window starting at 10:00, the first occurrence runs from 10:00 to 11:00.
    if (day == DateOf(window->FromMoment) && fromTime < TimeOf(window->FromMoment))
        from = day + TimeOf(window->FromMoment);
    if (day == DateOf(window->ToMoment) && toTime > TimeOf(window->ToMoment)) to = day + TimeOf(window->ToMoment);
    // Too early, but later days may still fit, so the run continues.
    if (RoundToTenDecimals(from) < RoundToTenDecimals(start)) return true;
    auto* p = dynamic_cast<TPeriod*>(target->AddObject());
    if (!p) return false;
    p->Set(from, to);
    // The period is already in the target at this point, so one that misses the window or ends
    // before it begins is freed again.
    if (!p->Overlaps(window) || RoundToTenDecimals(p->Duration()) < 0) FreeObject(p);
    const TSchedRepeating* r = Schedule->Repeating;
    // Stops as soon as the limit is reached: with a maximum of 3, the call that stores the third
    // returns false. The target's whole count is compared, so items it held before the run count
    // as well.
    return !(r && r->RepeatType == rtMaximized && target->Count() >= r->MaxOccurences);
}

void TDailySchedule::Generate(TPeriod* window, TXOMClass* target, TDateTime start) {
    if (!window || !target) return;
    const double last = DateOf(window->ToMoment);
    // Counting starts at the schedule's start, not the window's, which keeps the rhythm the same
    // for any window. From the 1st with interval 3 the days are 1, 4, 7; those before the window
    // are dropped by Emit.
    for (double day = DateOf(start); day <= last; day += Step(Interval))
        if (!Emit(window, target, day, start)) return;
}

void TWeeklySchedule::Generate(TPeriod* window, TXOMClass* target, TDateTime start) {
    if (!window || !target) return;
    const double last = DateOf(window->ToMoment);
    // The week counter rises after each Monday, so a "week" here runs from Tuesday to Monday.
    int week = 0;
    for (double day = DateOf(start); day <= last; day += 1) {
        int wd = IsoDayOfWeek(day);
        // With interval 2 and a start on Wednesday, days up to and including the next Monday are
        // in week 0 and count, the seven days from Tuesday are skipped, and the following seven
        // count again.
        if (week % Step(Interval) == 0 && (WeekDays & (1u << (wd - 1))))
            if (!Emit(window, target, day, start)) return;
        if (wd == 1) ++week;
    }
}

namespace {
// Months from the first day of the start's month to the last day of the window's last month.
int MonthSpan(TDateTime start, TDateTime windowEnd) {
    // 30.4375 is the mean month, 365.25 / 12. From 1 January to 31 March there are 89 days, giving
    // 2, so offsets 0 to 2 cover the three months. July to August gives 61 / 30.4375, also 2; the
    // extra month lies past the window, where Emit drops its occurrence.
    return static_cast<int>(std::trunc((DateOf(EndOfMonthOf(windowEnd)) - StartOfMonthOf(start)) / 30.4375));
}
int YearSpan(TDateTime start, TDateTime windowEnd) {
    // A start and an end in the same 365-day year give just under 1, truncated to 0, so the loop
    // visits that year once.
    return static_cast<int>(std::trunc((EndOfYearOf(windowEnd) - StartOfYearOf(start)) / 365.25));
}
void AddMonths(int& y, int& m, int months) {
    // Months are counted from 0 to make the division carry into the year: November 2023 plus 3 is
    // 2023 * 12 + 10 + 3 = 24289, which is year 2024 and remainder 1, February.
    int index = (y * 12 + (m - 1)) + months;
    y = index / 12;
    m = index % 12 + 1;
}
}  // namespace

// The shared loop of the monthly schedules: dayOf supplies the day for a year and month, and the
// loop handles stepping, limits and the stop signal from Emit.
void TSubScheduleObject::EachMonth(TPeriod* window, TXOMClass* target, TDateTime start, int step,
                                   const std::function<int(int, int)>& dayOf) const {
    if (!window || !target) return;
    const int span = MonthSpan(start, window->ToMoment);
    int y0, m0, d0;
    DateParts(start, y0, m0, d0);
    for (int c = 0; c <= span; c += Step(step)) {
        // Each month is computed from the start's month rather than from the previous one.
        int y = y0, m = m0;
        AddMonths(y, m, c);
        // Four-digit years are the limit of the date type, so the walk ends here instead of
        // encoding a later date.
        if (y > 9999) return;
        int day = dayOf(y, m);
        // A day the month does not have is skipped, not moved: day 31 yields nothing in April.
        if (day >= 1 && day <= DaysInAMonth(y, m))
            if (!Emit(window, target, EncodeDate(y, m, day), start)) return;
    }
}

// The yearly counterpart, with a fixed month numbered from 1 and a step of one year. A schedule on
// 29 February produces occurrences in leap years and skips the others.
void TSubScheduleObject::EachYear(TPeriod* window, TXOMClass* target, TDateTime start, int month,
                                  const std::function<int(int, int)>& dayOf) const {
    if (!window || !target) return;
    const int span = YearSpan(start, window->ToMoment);
    int y0, m0, d0;
    DateParts(start, y0, m0, d0);
    for (int c = 0; c <= span && y0 + c <= 9999; ++c) {
        int y = y0 + c;
        int day = dayOf(y, month);
        if (day >= 1 && day <= DaysInAMonth(y, month))
            if (!Emit(window, target, EncodeDate(y, month, day), start)) return;
    }
}

void TMonthlyIntervalSchedule::Generate(TPeriod* window, TXOMClass* target, TDateTime start) {
    // The day is the same in every month, so the year and month passed in are not used.
    EachMonth(window, target, start, Interval, [this](int, int) { return DayNumber; });
}

void TMonthlyDaySchedule::Generate(TPeriod* window, TXOMClass* target, TDateTime start) {
    // The first of the month serves just to carry the year and month into the search.
    EachMonth(window, target, start, Interval,
              [this](int y, int m) { return NthWeekdayOfMonth(Frequence, WeekDay, EncodeDate(y, m, 1)); });
}

void TYearlyIntervalSchedule::Generate(TPeriod* window, TXOMClass* target, TDateTime start) {
    // Month counts from January as 0, while EachYear and the date functions expect 1 to 12.
    EachYear(window, target, start, Month + 1, [this](int, int) { return DayNumber; });
}

void TYearlyDaySchedule::Generate(TPeriod* window, TXOMClass* target, TDateTime start) {
    // Recomputed for each year, because a rule such as the last Friday of a month falls on a
    // different day from year to year.
    EachYear(window, target, start, Month + 1,
             [this](int y, int m) { return NthWeekdayOfMonth(Frequence, WeekDay, EncodeDate(y, m, 1)); });
}

}  // namespace vx

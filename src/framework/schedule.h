#pragma once
// A recurrence schedule: daily, weekly, monthly on a day number or on the n-th weekday, yearly on a date
// or on the n-th weekday, with an end rule. An image item owns one and stores it in its model file.
#include <functional>

#include "framework/periods.h"

namespace vx {

enum TScheduleType : uint8_t { stDaily, stWeekly, stMonthlyInterval, stMonthlyDay, stYearlyInterval, stYearlyDay };
enum TRepeatType : uint8_t { rtForever, rtMaximized, rtLimited };
enum TMonth : uint8_t { moJan, moFeb, moMar, moApr, moMay, moJun, moJul, moAug, moSep, moOct, moNov, moDec };
enum TWeekDay : uint8_t { wdMo, wdTu, wdWe, wdTh, wdFr, wdSa, wdSu };
using TWeekDays = uint8_t;  // bit n: TWeekDay n
enum TFrequence : uint8_t { frFirst, frSecond, frThird, frFourth, frLast };

const TEnumType& ScheduleTypeType();
const TEnumType& RepeatTypeType();
const TEnumType& MonthType();
const TEnumType& WeekDayType();
const TEnumType& FrequenceType();

// ISO day number of a date: 1 Monday .. 7 Sunday.
int IsoDayOfWeek(TDateTime value);

class TSchedule;

class TScheduleObject : public TXOMObject {
public:
    VX_CLASS_INFO()
};

class TSubScheduleObject : public TScheduleObject {
public:
    VX_CLASS_INFO()
    TSchedule* Schedule = nullptr;
    // The day of the month: the n-th (or last) given weekday of the date's month; 1 for an unknown frequence.
    virtual int NthWeekdayOfMonth(int frequence, int weekday, TDateTime date) const;
    virtual void Generate(TPeriod* window, TXOMClass* target, TDateTime start) {
        (void)window, (void)target, (void)start;
    }

protected:
    // Adds the occurrence on the day; false once the end rule says stop.
    bool Emit(TPeriod* window, TXOMClass* target, TDateTime day, TDateTime start) const;
    // Every step-th month (or every year) from the start's, while the span lasts; dayOf picks the day in it
    // (0 or a day past the month's end: none).
    void EachMonth(TPeriod* window, TXOMClass* target, TDateTime start, int step,
                   const std::function<int(int year, int month)>& dayOf) const;
    void EachYear(TPeriod* window, TXOMClass* target, TDateTime start, int month,
                  const std::function<int(int year, int month)>& dayOf) const;
};

class TDailySchedule : public TSubScheduleObject {
public:
    VX_CLASS_INFO()
    int Interval = 1;
    void Generate(TPeriod* window, TXOMClass* target, TDateTime start) override;
};

class TWeeklySchedule : public TSubScheduleObject {
public:
    VX_CLASS_INFO()
    int Interval = 1;
    TWeekDays WeekDays = 0;
    void Generate(TPeriod* window, TXOMClass* target, TDateTime start) override;
};

class TMonthlyIntervalSchedule : public TSubScheduleObject {
public:
    VX_CLASS_INFO()
    int DayNumber = 1;
    int Interval = 1;
    void Generate(TPeriod* window, TXOMClass* target, TDateTime start) override;
};

class TMonthlyDaySchedule : public TSubScheduleObject {
public:
    VX_CLASS_INFO()
    TFrequence Frequence = frFirst;
    TWeekDay WeekDay = wdMo;
    int Interval = 1;
    void Generate(TPeriod* window, TXOMClass* target, TDateTime start) override;
};

class TYearlyIntervalSchedule : public TSubScheduleObject {
public:
    VX_CLASS_INFO()
    TMonth Month = moJan;
    int DayNumber = 1;
    void Generate(TPeriod* window, TXOMClass* target, TDateTime start) override;
};

class TYearlyDaySchedule : public TSubScheduleObject {
public:
    VX_CLASS_INFO()
    TFrequence Frequence = frFirst;
    TWeekDay WeekDay = wdMo;
    TMonth Month = moJan;
    void Generate(TPeriod* window, TXOMClass* target, TDateTime start) override;
};

class TSchedRepeating : public TScheduleObject {
public:
    VX_CLASS_INFO()
    void AfterConstruction() override;
    void DescribeProps() override;
    TRepeatType RepeatType = rtForever;
    int MaxOccurences = 10;
    TDateTime RepeatUntil() const { return repeatUntil_; }
    // Stores the date part plus 23:59:59.999.
    void SetRepeatUntil(TDateTime value);

private:
    TDateTime repeatUntil_ = 0;
};

class TSchedule : public TScheduleObject {
public:
    VX_CLASS_INFO()
    ~TSchedule() override;
    void AfterConstruction() override;
    void DescribeProps() override;

    TPeriod* Period = nullptr;
    TScheduleType ScheduleType = stDaily;
    TDateTime StartMoment = 0;
    TDailySchedule* DaySched = nullptr;
    TWeeklySchedule* WeekSched = nullptr;
    TMonthlyIntervalSchedule* MonthIntSched = nullptr;
    TMonthlyDaySchedule* MonthDaySched = nullptr;
    TYearlyIntervalSchedule* YearIntSched = nullptr;
    TYearlyDaySchedule* YearDaySched = nullptr;
    TSchedRepeating* Repeating = nullptr;

    // Occurrences inside the window go into target (a class of TPeriod); the window itself is not changed.
    virtual void GenerateOccurrences(TPeriod* window, TXOMClass* target, bool useWindowStart);
};

}  // namespace vx

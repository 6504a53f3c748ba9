#pragma once
// A span of time with overlap, intersection, shifting and subtraction. Moments are compared rounded to ten
// decimals of a day.
#include "framework/planner_base.h"
#include "platform/rtl/datetime.h"

namespace vx {

class TPeriod : public TPlanObject {
public:
    VX_CLASS_INFO()
    TDateTime FromMoment = 0;
    TDateTime ToMoment = 0;
    double Data = 0;
    TObject* DataObject = nullptr;
    int Split = 0;  // 1 on a piece made by Subtract

    void DescribeProps() override;
    void AssignFrom(const TPersistent* source) override;

    virtual std::string AsText() const { return ToText(" -> ", ""); }
    virtual double Duration() const { return ToMoment - FromMoment; }
    // Empty format: the short date format, a space and the short time format.
    virtual std::string ToText(const std::string& separator, const std::string& format) const;
    using TPlanObject::ToText;
    virtual void ExtendWholeDay();
    virtual double OverlapDuration(const TPeriod* other) const;
    virtual bool ContainsMoment(TDateTime moment) const;
    virtual bool Overlaps(const TPeriod* other) const;
    virtual void Shift(int count);
    // Removes the other span; a piece cut out of the middle goes into the collection as a new period.
    virtual void Subtract(const TPeriod* other, TXOMClass* collection);
    virtual void SubtractAll(TXOMClass* periods, TXOMClass* collection);

    void Set(TDateTime from, TDateTime to) {
        FromMoment = from;
        ToMoment = to;
    }
};

bool PeriodsOverlap(double F, double T, double f, double t);

}  // namespace vx

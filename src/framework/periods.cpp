/*
 * Implements a time span that can be tested against other spans, measured, moved and cut.
 * Comparisons work on moments rounded to ten decimals, while the values written back by a cut are
 * the unrounded ones. Subtraction first asks the overlap test, then picks one of four cases by how
 * the two spans lie, and may hand a second piece to a collection supplied by the caller.
 */
#include "framework/periods.h"

#include "framework/date_functions.h"
#include "platform/rtl/format_settings.h"

namespace vx {

const TClassInfo& TPeriod::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TPeriod>("TPeriod", &TPlanObject::StaticClass())
            .DateTime(
                "FromMoment", [](const TPeriod& p) { return p.FromMoment; },
                [](TPeriod& p, double v) { p.FromMoment = v; })
            .DateTime(
                "ToMoment", [](const TPeriod& p) { return p.ToMoment; }, [](TPeriod& p, double v) { p.ToMoment = v; })
            .Float(
                "Data", [](const TPeriod& p) { return p.Data; }, [](TPeriod& p, double v) { p.Data = v; })
            .Obj<TObject>(
                "DataObject", [](const TPeriod& p) { return p.DataObject; },
                [](TPeriod& p, TObject* v) { p.DataObject = v; }, false)
            .Register();
    return info;
}

void TPeriod::DescribeProps() {
    TPlanObject::DescribeProps();
    // Both moments are published as date-times but described here with the time code.
    TOMProp* from = DefineProp("FromMoment", ptcTime);
    from->Caption = "From Moment";
    from->InText = true;
    TOMProp* to = DefineProp("ToMoment", ptcTime);
    to->Caption = "To Moment";
    to->InText = true;
    DefineProp("Data", 0)->SetOptionsFlag(false);
}

void TPeriod::AssignFrom(const TPersistent* source) {
    TPlanObject::AssignFrom(source);
    // Split is not a published property, so it is copied by hand; a source that is no TPeriod
    // leaves it unchanged.
    if (const auto* src = dynamic_cast<const TPeriod*>(source)) Split = src->Split;
}

std::string TPeriod::ToText(const std::string& separator, const std::string& format) const {
    std::string f = format;
    if (f.empty()) f = FormatSettings().ShortDateFormat + " " + FormatSettings().ShortTimeFormat;
    return FormatDateTime(f, FromMoment) + separator + FormatDateTime(f, ToMoment);
}

void TPeriod::ExtendWholeDay() {
    // Applies just to a zero-length span at midnight: 45000 to 45000 then ends at 23:59:59.999 of
    // day 45000. Other spans stay as they are.
    if (RoundToTenDecimals(FromMoment) == RoundToTenDecimals(ToMoment) &&
        RoundToTenDecimals(FromMoment) == RoundToTenDecimals(DateOf(FromMoment)))
        ToMoment = DateOf(FromMoment) + EncodeTime(23, 59, 59, 999);
}

bool PeriodsOverlap(double F, double T, double f, double t) {
    F = RoundToTenDecimals(F);
    T = RoundToTenDecimals(T);
    f = RoundToTenDecimals(f);
    t = RoundToTenDecimals(t);
    // Touching ends do not overlap: 1 to 2 and 2 to 3 fail both tests. The second test admits a
    // zero-length span lying on an edge, such as 2 to 2 against 1 to 2.
    return (f < T && t > F) || (F <= f && f <= T && F <= t && t <= T);
}

bool TPeriod::Overlaps(const TPeriod* other) const {
    return other && PeriodsOverlap(FromMoment, ToMoment, other->FromMoment, other->ToMoment);
}

bool TPeriod::ContainsMoment(TDateTime moment) const {
    // The moment is treated as a span of one millisecond, so the start counts as inside and the
    // end does not.
    return PeriodsOverlap(FromMoment, ToMoment, moment, moment + 1.0 / 86400000.0);
}

double TPeriod::OverlapDuration(const TPeriod* other) const {
    if (!other) return 0;
    const double F = RoundToTenDecimals(FromMoment), T = RoundToTenDecimals(ToMoment);
    const double f = RoundToTenDecimals(other->FromMoment), t = RoundToTenDecimals(other->ToMoment);
    // An end before the start means no overlap; if no case below matches, the result is 0. For 1
    // to 3 against 2 to 4 the first case gives 2 to 3, so 1.
    double rs = 0, re = -1;
    if (F <= f && f < T && T <= t) {
        rs = f, re = T;
    } else if (f <= F && t > F && f < T && t >= T) {
        rs = F, re = T;
    } else if (f <= F && t > F && f < T && t <= T) {
        rs = F, re = t;
    } else if (F <= f && t > F && f < T && t <= T) {
        rs = f, re = t;
    }
    return re > rs ? RoundToTenDecimals(re - rs) : 0.0;
}

void TPeriod::Shift(int count) {
    if (count == 0) return;
    // Computed before either moment changes, because Duration depends on both. A 9 to 10 span
    // shifted by 2 becomes 11 to 12; a negative count moves it back.
    double step = count * Duration();
    FromMoment += step;
    ToMoment += step;
}

void TPeriod::Subtract(const TPeriod* other, TXOMClass* collection) {
    if (!Overlaps(other)) return;
    const double F = RoundToTenDecimals(FromMoment), T = RoundToTenDecimals(ToMoment);
    const double f = RoundToTenDecimals(other->FromMoment), t = RoundToTenDecimals(other->ToMoment);
    if (F <= f && f < T && T <= t) {
        ToMoment = other->FromMoment;
    } else if (f <= F && F < t && f < T && t >= T) {
        Set(0, 0);
    } else if (f <= F && F < t && f < T && t <= T) {
        FromMoment = other->ToMoment;
    } else if (F <= f && t > F && f < T && t <= T) {
        // The earlier cases take shared edges, so here the other span lies strictly inside.
        // Cutting 3 to 4 out of 1 to 6 leaves 1 to 3 here and puts 4 to 6 in the collection;
        // without a collection that tail is dropped. The piece must be set before ToMoment is
        // shortened, and it shares the DataObject pointer.
        if (collection) {
            if (auto* piece = dynamic_cast<TPeriod*>(collection->AddObject())) {
                piece->Set(other->ToMoment, ToMoment);
                piece->DataObject = DataObject;
                piece->Split = 1;
            }
        }
        ToMoment = other->FromMoment;
    }
}

void TPeriod::SubtractAll(TXOMClass* periods, TXOMClass* collection) {
    if (!periods) return;
    // An item that is not a TPeriod casts to null, which Subtract ignores.
    for (int i = 0; i < periods->Count(); ++i) Subtract(dynamic_cast<TPeriod*>(periods->GetItem(i)), collection);
}

}  // namespace vx

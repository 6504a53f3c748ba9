/*
 * Finds month and year boundaries by decoding the calendar fields and encoding them anew, which
 * drops the time of day.
 */
#include "framework/date_functions.h"

#include <cmath>

namespace vx {

TDateTime StartOfMonthOf(TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    return EncodeDate(y, m, 1);
}

TDateTime StartOfYearOf(TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    return EncodeDate(y, 1, 1);
}

TDateTime EndOfYearOf(TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    return EncodeDate(y, 12, 31);
}

int DaysInMonthOf(TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    // The year matters for February: 29 days in 2024, 28 in 2023.
    return DaysInAMonth(y, m);
}

TDateTime EndOfMonthOf(TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    // The last millisecond keeps times during the final day within the month.
    return EncodeDateTime(y, m, DaysInAMonth(y, m), 23, 59, 59, 999);
}

double RoundToTenDecimals(double value) { return std::nearbyint(value * 1e10) / 1e10; }

}  // namespace vx

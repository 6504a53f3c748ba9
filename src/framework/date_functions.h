#pragma once
// Date helpers over the platform's date-time (days since 1899-12-30).
#include "platform/rtl/datetime.h"

namespace vx {

TDateTime StartOfMonthOf(TDateTime value);
TDateTime StartOfYearOf(TDateTime value);
TDateTime EndOfYearOf(TDateTime value);  // December 31 at midnight
int DaysInMonthOf(TDateTime value);
TDateTime EndOfMonthOf(TDateTime value);  // the last day at 23:59:59.999
// The nearest multiple of 1e-10, ties to even.
double RoundToTenDecimals(double value);

}  // namespace vx

#pragma once

#include <QString>

namespace CostFormat {

// printf's "%.Nf" of `value`, always with a dot as decimal separator whatever the process
// locale: the digits are rounded from the exact binary value (0.125 gives "0.12", and
// 12.345f, which is a little above 12.345, gives "12.35").
QString fixed(double value, int decimals);

// A cost or price in single precision, the way the editors hold it before it is written.
inline double single(double value) { return double(float(value)); }

} // namespace CostFormat

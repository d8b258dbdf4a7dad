#pragma once

#include <QString>

// Text conversions shared by the page parsers and the driver records.
namespace TextRules {

// Every word (a word starts after any white space) gets its first character in upper case and
// the rest in lower case: "FORLÌ CESENA" gives "Forlì Cesena". White space is kept as it is.
QString capitalized(const QString &text);

// The integer at the start of the text: leading white space skipped, an optional sign, then
// digits; 0 when there are none ("31 punti" gives 31, "-5" gives -5, "abc" gives 0). Values out
// of range are clamped to the int range.
int leadingInt(const QString &text);

// The decimal number at the start of the text (leading white space skipped, optional sign,
// decimal point ".", optional exponent); reading stops at the first character that does not fit
// a number, so "55,5" gives 55 and "ND" gives 0.
double leadingDouble(const QString &text);

} // namespace TextRules

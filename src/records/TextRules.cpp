/*
 * Turns portal texts into display case and reads the number at the start of a text without
 * depending on the process locale. capitalized walks code points and resets a word-start flag on
 * white space. leadingInt and leadingDouble share the blank skipping and the ASCII digit test, and
 * only leadingDouble hands the matched span to a C-locale parser.
 */
#include "records/TextRules.h"

#include <QByteArray>

#include <climits>

namespace TextRules {

QString capitalized(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool wordStart = true;
    qsizetype i = 0;
    while (i < text.size()) {
        // One code point at a time, so that letters outside the basic plane keep their pair.
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()
                               && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        const QString cp = text.mid(i, len);
        // Only a lone UTF-16 unit can be white space. A non-space word start is upper-cased even
        // when it is punctuation, so "d'ALESSIO" gives "D'alessio".
        const bool space = len == 1 && text.at(i).isSpace();
        if (space) {
            out += cp;
            wordStart = true;
        } else {
            out += wordStart ? cp.toUpper() : cp.toLower();
            wordStart = false;
        }
        i += len;
    }
    return out;
}

namespace {

// Position just after the leading white space and the optional sign.
qsizetype skipBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

bool isAsciiDigit(QChar c)
{
    // Only '0' to '9' count, so digits of other scripts end a number.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

int leadingInt(const QString &text)
{
    qsizetype i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    while (i < text.size() && isAsciiDigit(text.at(i))) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // Clamping at INT_MAX + 1 keeps long digit runs from overflowing long long and still lets
        // "-2147483648" come out as INT_MIN. "99999999999" gives INT_MAX and "-99999999999" gives
        // INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1; // saturate, keep reading the digits
        ++i;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double leadingDouble(const QString &text)
{
    const qsizetype start = skipBlanks(text);
    qsizetype i = start;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < text.size() && isAsciiDigit(text.at(i))) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        qsizetype j = i + 1;
        qsizetype fraction = 0;
        while (j < text.size() && isAsciiDigit(text.at(j))) {
            ++j;
            ++fraction;
        }
        // A point is taken only next to at least one digit: "5." and ".5" are read, while a lone
        // "." or "-." gives 0.
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0.0;
    // An exponent counts only when at least one digit follows it.
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < text.size() && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        const qsizetype expStart = j;
        while (j < text.size() && isAsciiDigit(text.at(j)))
            ++j;
        // A bare "1e" or "1e+" stops before the e, giving 1.
        if (j > expStart)
            i = j;
    }
    // QByteArray::toDouble reads the C form whatever the process locale says.
    bool ok = false;
    const double value = text.mid(start, i - start).toLatin1().toDouble(&ok);
    // Anything the parser rejects gives 0 rather than a partial value.
    return ok ? value : 0.0;
}

} // namespace TextRules

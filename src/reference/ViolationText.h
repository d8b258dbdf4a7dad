#pragma once

#include <QString>

// How a paragraph's values read on screen and in the command-line tool.
namespace ViolationText {

// "-%@" with the points, or "0" when they are "0".
inline QString points(const QString &points)
{
    return points == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("-") + points;
}

// The date from which the rule applies when it has more than 2 characters, else "Si".
inline QString dateStarted(const QString &date)
{
    return date.size() > 2 ? date : QStringLiteral("Si");
}

// The description with its first character upper-cased and all the others lower-cased.
inline QString description(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}

} // namespace ViolationText

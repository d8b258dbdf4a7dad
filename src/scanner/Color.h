#pragma once

#include <QColor>
#include <QList>
#include <QString>

// One entry of the vehicle colour list offered by the sighting report.
class Color
{
public:
    Color() = default;
    Color(const QString &name, const QString &hexCode, int id)
        : m_id(id), m_name(name), m_hexCode(hexCode)
    {
    }
    static Color initWithNameAndHexCodeAndId(const QString &name, const QString &hexCode, int id)
    {
        return Color(name, hexCode, id);
    }

    int Id() const { return m_id; }
    QString name() const { return m_name; }
    QString hexCode() const { return m_hexCode; } // six upper-case hexadecimal digits

    bool operator==(const Color &) const = default;

    // The seventeen colours in display order.
    static const QList<Color> &colorList();
    // The colour of the list with this name (compared without regard to case), or nothing.
    static const Color *colorNamed(const QString &name);

    // "FF9600", " 0xff9600 " → that colour; anything that is not six hexadecimal digits → white.
    static QColor colorWithHexString(const QString &hex);
    // "%02X%02X%02X" of the red, green and blue components.
    static QString hexStringFromColor(const QColor &color);

private:
    int m_id = 0;
    QString m_name;
    QString m_hexCode;
};

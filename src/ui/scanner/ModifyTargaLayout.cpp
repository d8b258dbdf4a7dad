/*
 * Holds the seven plate characters, the selected position and the kind of character each position
 * expects, and gives each of them its own change signal for QML. Positions are 1-based in every
 * public call and map to list index pos - 1. A call with a position outside 1-7 returns without
 * any change. The constructor reads the plate font once and starts on the one-row shape.
 */
#include "ui/scanner/ModifyTargaLayout.h"

#include "core/Logging.h"
#include "ui/scanner/PlateFont.h"

ModifyTargaLayout::ModifyTargaLayout(QObject *parent)
    : QObject(parent)
    , m_chars(kPositions, QString())
{
    const QFont font = PlateFont::font(55, 40);
    m_fontFamily = font.family();
    m_fontPointSize = font.pointSize();
    setShape(1);
}

void ModifyTargaLayout::setShape(int shape)
{
    // Any value other than 2 becomes 1, so m_types always holds kPositions entries. shapeChanged
    // is emitted even when the shape did not change.
    m_shape = shape == 2 ? 2 : 1;
    // One row: AA 000 AA. Two rows: AA over 00000.
    m_types = m_shape == 1 ? QList<int>{Letter, Letter, Digit, Digit, Digit, Letter, Letter}
                           : QList<int>{Letter, Letter, Digit, Digit, Digit, Digit, Digit};
    emit shapeChanged();
}

void ModifyTargaLayout::setTarga(const QString &targa)
{
    // Starts from seven empty strings, so a six-character targa clears every position.
    // charsChanged fires only when the result differs.
    QStringList chars(kPositions, QString());
    if (targa.size() == kPositions)
        for (int i = 0; i < kPositions; ++i)
            chars[i] = targa.at(i);
    if (chars != m_chars) {
        m_chars = chars;
        emit charsChanged();
    }
}

QString ModifyTargaLayout::getTarga() const
{
    return m_chars.join(QString());
}

void ModifyTargaLayout::setChar(const QString &text, int pos)
{
    if (pos < 1 || pos > kPositions || m_chars[pos - 1] == text)
        return;
    m_chars[pos - 1] = text;
    emit charsChanged();
}

void ModifyTargaLayout::selectBtn(int pos)
{
    if (pos < 1 || pos > kPositions || pos == m_selected)
        return;
    m_selected = pos;
    emit selectedChanged();
}

int ModifyTargaLayout::getBtnType(int pos) const
{
    return pos >= 1 && pos <= kPositions ? m_types[pos - 1] : 0;
}

void ModifyTargaLayout::pressBtn(int pos)
{
    // The check comes before selectBtn, so a second tap on the selected button emits no
    // targaBtnPressed.
    if (pos < 1 || pos > kPositions || pos == m_selected)
        return;
    selectBtn(pos);
    emit targaBtnPressed(pos, getBtnType(pos));
}

void ModifyTargaLayout::setTargaImg(const QImage &image)
{
    qCInfo(lcUi, "targaImg size=(%f,%f)", double(image.width()), double(image.height()));
    m_plateImage = image;
    emit plateImageChanged();
}

void ModifyTargaLayout::setScrollingText(const QString &text)
{
    if (text == m_message)
        return;
    m_message = text;
    emit messageChanged();
}

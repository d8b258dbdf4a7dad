/*
 * Builds one row per entry of Color::colorList() and keeps the rows in step with the selected
 * name. Every change of name rebuilds all rows, so only the matching row is checked. Picking a row
 * by index sets the name, reports it through colorPicked and then asks to close.
 */
#include "ui/scanner/ColorPicker.h"

#include "core/PageViewReporter.h"
#include "scanner/Color.h"

ColorPicker::ColorPicker(QObject *parent)
    : QObject(parent)
{
    reload();
}

void ColorPicker::setSelectedName(const QString &name)
{
    if (name == m_selectedName)
        return;
    m_selectedName = name;
    reload();
    emit selectedNameChanged();
}

int ColorPicker::checkedIndex() const
{
    const QList<Color> &colors = Color::colorList();
    for (int i = 0; i < colors.size(); ++i)
        if (!m_selectedName.isEmpty() && colors[i].name() == m_selectedName)
            return i;
    return -1;
}

void ColorPicker::reload()
{
    QVariantList rows;
    for (const Color &c : Color::colorList())
        rows.append(QVariantMap{{"title", c.name()},
                                {"hexCode", c.hexCode()},
                                {"color", Color::colorWithHexString(c.hexCode())},
                                {"checked", !m_selectedName.isEmpty() && c.name() == m_selectedName}});
    // The model is replaced as a whole; it holds no per-row state that would need keeping.
    m_rowModel.setRows(rows);
}

void ColorPicker::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("ColorPicker"));
}

void ColorPicker::selectRow(int index)
{
    const QList<Color> &colors = Color::colorList();
    if (index < 0 || index >= colors.size())
        return;
    setSelectedName(colors[index].name());
    emit colorPicked(colors[index].name());
    emit close();
}

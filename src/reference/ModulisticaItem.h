#pragma once

#include <QList>
#include <QString>

// One official form of the forms list: its title, what it is for and its PDF file.
class ModulisticaItem
{
public:
    ModulisticaItem() = default;
    ModulisticaItem(const QString &title, const QString &description, const QString &filename)
        : title(title), description(description), filename(filename)
    {
    }
    static ModulisticaItem initWithProperties(const QString &title, const QString &description, const QString &filename)
    {
        return ModulisticaItem(title, description, filename);
    }

    // The forms, in display order.
    static QList<ModulisticaItem> allItems();

    QString title;
    QString description;
    QString filename;
};

#pragma once

#include <QString>
#include <QStringList>

// The costs of one vehicle in one calendar month, by category (ids 1 to 7).
struct CostsGroup {
    int month = 0; // 1 to 12
    int year = 0;
    double totalCat1 = 0;
    double totalCat2 = 0;
    double totalCat3 = 0;
    double totalCat4 = 0;
    double totalCat5 = 0;
    double totalCat6 = 0;
    double totalCat7 = 0;
    // Names of the categories 1 to 7 in id order, as the store had them when it built the group.
    QStringList categoryNames;

    double total() const;

    // Italian month names for 1 to 12 ("Gennaio" / "Gen"), the empty text otherwise.
    static QString monthStr(int month);
    static QString monthStrShort(int month);

    QString name() const;     // "Marzo 2012"
    QString label() const;    // "Mar"
    QString titleStr() const; // "Costi di Marzo 2012"
    // One line per category, "<name>: 12.50€", with the group's category names (a missing name
    // is left empty).
    QString bodyStr() const;
    QString bodyStr(const QStringList &categoryNames) const;
    QString totalStr() const; // "TOTALE: 12.50€"
    QString description() const;
    QString description(const QStringList &categoryNames) const;

    double totalCat(int category) const; // 1 to 7, 0 otherwise

    bool operator==(const CostsGroup &) const = default;
};

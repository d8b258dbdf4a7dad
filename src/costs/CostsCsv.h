#pragma once

#include "records/MaintenanceTask.h"

#include <QList>
#include <QString>

class QIODevice;

// A vehicle's cost entries as CSV text: one header line, then one entry per line (oldest first)
// with the fields date (local time with its UTC offset, "2012-03-01T08:30:15+01:00"), category
// name, km, cost, price per litre (empty when none was recorded), full tank (1 or 0) and notes. Fields holding a comma, a quote or a line break are
// quoted, quotes doubled.
class CostsCsv
{
public:
    static QString header(); // "data,categoria,km,costo,prezzo_litro,pieno,note"

    // The entries of `plate` (plate compared without regard to case, as the cost list does).
    static QString exportText(const QString &plate, int *count = nullptr);
    // Writes exportText to `path`; false with an Italian message on failure. `count` gets the
    // number of entries written.
    static bool exportToFile(const QString &plate, const QString &path, QString *error, int *count = nullptr);

    // Reads CSV text into entries (without plate and id). The category may be given by name
    // (any case) or by id and must be one of `categories`; the date may also be local time as
    // "yyyy-MM-dd HH:mm:ss" or a day "yyyy-MM-dd" (taken at noon);
    // numbers take a dot or a comma and must fit single precision; an empty price per litre
    // reads as -1 (none recorded), which a fuel entry may not have (its price must be above 0).
    // false with a message naming the line when any line is wrong.
    static bool parse(const QString &text, const QList<MaintenanceTaskType> &categories,
                      QList<MaintenanceTask> *tasks, QString *error);
    // The same, reading the device record by record.
    static bool parse(QIODevice *device, const QList<MaintenanceTaskType> &categories,
                      QList<MaintenanceTask> *tasks, QString *error);

    // Adds the entries of the file at `path` to `plate`, creating the cost-log vehicle when the
    // plate has none, in one transaction: nothing is added when the file cannot be read in full
    // or a write fails. Returns the number
    // of entries added, -1 on failure (message in *error).
    static int importFromFile(const QString &plate, const QString &path, QString *error);
};

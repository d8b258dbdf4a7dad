#pragma once

// Shared by the cost-log tests: a fixed time zone and readable GoogleTest output of the records.

#include "records/MaintenanceTask.h"
#include "records/MaintenanceVehicle.h"

#include <QDateTime>
#include <QtGlobal>

#include <ctime>
#include <ostream>

// Months and "dd MMM" dates are local: the tests pin the zone whatever the machine's.
inline void useItalianTime()
{
    qputenv("TZ", "Europe/Rome");
    tzset();
}

// Seconds since 1970 of a local Italian date and time.
inline double localTime(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    useItalianTime();
    return double(QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toMSecsSinceEpoch()) / 1000.0;
}

inline MaintenanceTask makeTask(const QString &plate, int category, double date, double cost, qint64 kms = 1000,
                                double price = 1.5, bool full = false, const QString &notes = QString())
{
    MaintenanceTask task;
    task.vehiclePlate = plate;
    task.taskTypeId = category;
    task._date = date;
    task.cost = cost;
    task.kms = kms;
    task.costPerUnit = price;
    task.isFull = full;
    task.notes = notes;
    return task;
}

template <typename T>
void printOptional(std::ostream *os, const char *name, const std::optional<T> &value)
{
    *os << name << "=";
    if (value)
        *os << *value;
    else
        *os << "absent";
    *os << " ";
}

inline void PrintTo(const MaintenanceTask &t, std::ostream *os)
{
    *os << "{";
    printOptional(os, "_id", t._id);
    *os << "plate=" << t.vehiclePlate.toStdString() << " type=" << t.taskTypeName.toStdString() << " ";
    printOptional(os, "typeId", t.taskTypeId);
    printOptional(os, "kms", t.kms);
    printOptional(os, "_date", t._date);
    printOptional(os, "cost", t.cost);
    printOptional(os, "costPerUnit", t.costPerUnit);
    printOptional(os, "isFull", t.isFull);
    *os << "notes=" << t.notes.toStdString() << "}";
}

inline void PrintTo(const MaintenanceVehicle &v, std::ostream *os)
{
    *os << "{plate=" << v.plate.toStdString() << " name=" << v.name.toStdString() << " ";
    printOptional(os, "type", v.type);
    printOptional(os, "order", v.order);
    *os << "}";
}

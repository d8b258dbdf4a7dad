#pragma once

#include "records/MaintenanceTask.h"

#include <QDate>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The cost editor: category, km, date, cost, and for fuel the price per litre and the full tank,
// then the notes. Works on a copy of the entry; "Salva" writes it.
class EditMaintenanceTaskViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(EditMaintenanceTaskViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString vehiclePlate READ vehiclePlate WRITE setVehiclePlate NOTIFY taskChanged)
    Q_PROPERTY(int taskId READ taskId WRITE setTaskId NOTIFY taskChanged)
    Q_PROPERTY(QString categoryName READ categoryName NOTIFY taskChanged)
    Q_PROPERTY(int categoryId READ categoryId NOTIFY taskChanged)
    Q_PROPERTY(bool isFuel READ isFuel NOTIFY taskChanged)
    Q_PROPERTY(QString kmText READ kmText NOTIFY taskChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY taskChanged)
    Q_PROPERTY(QDate date READ date NOTIFY taskChanged)
    Q_PROPERTY(QString costText READ costText NOTIFY taskChanged)
    Q_PROPERTY(QString costPerUnitText READ costPerUnitText NOTIFY taskChanged)
    Q_PROPERTY(bool isFull READ isFull WRITE setFull NOTIFY taskChanged)
    Q_PROPERTY(QString notes READ notes NOTIFY taskChanged)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY taskChanged)
    Q_PROPERTY(QString saveText READ saveText NOTIFY taskChanged)
    Q_PROPERTY(bool loading READ loading CONSTANT)
public:
    explicit EditMaintenanceTaskViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Dettagli costo"); }
    QString vehiclePlate() const { return m_vehiclePlate; }
    void setVehiclePlate(const QString &plate);
    int taskId() const { return m_taskId; }
    void setTaskId(int id);
    QString categoryName() const { return m_task.taskTypeName; }
    int categoryId() const { return m_task.taskTypeId.value_or(0); }
    bool isFuel() const { return m_task.taskTypeName == QLatin1String("Carburante"); }
    QString kmText() const;
    QString dateText() const;
    QDate date() const;
    QString costText() const;
    QString costPerUnitText() const;
    bool isFull() const { return m_task.isFull.value_or(false); }
    void setFull(bool full);
    QString notes() const { return m_task.notes; }
    bool saveEnabled() const { return m_saveEnabled; }
    QString saveText() const { return m_saveEnabled ? QStringLiteral("Salva") : QStringLiteral("Non modificabile"); }
    bool loading() const { return false; }
    const MaintenanceTask &task() const { return m_task; }

    // The earliest day the date picker offers: 3,650 days before now.
    static QDate earliestDate();

    // Reads the entry (or the defaults of a new one) for the plate and row id set.
    Q_INVOKABLE void load();
    Q_INVOKABLE void viewWillAppear();
    // The end of editing of the cells: km (integer), cost and price (decimal, Italian comma), notes.
    Q_INVOKABLE void setKmText(const QString &text);
    Q_INVOKABLE void setCostText(const QString &text);
    Q_INVOKABLE void setCostPerUnitText(const QString &text);
    Q_INVOKABLE void setNotes(const QString &text);
    // From the category picker (by id) and the date picker (a day; the time of day is kept).
    Q_INVOKABLE void changeSelectedTaskType(int typeId);
    Q_INVOKABLE void changeSelectedDate(const QDate &day);
    Q_INVOKABLE void chooseCategory();
    Q_INVOKABLE void chooseDate();
    // Checks the plate, creates the vehicle of a plate without one, writes the entry and closes.
    Q_INVOKABLE void save();

signals:
    void taskChanged();
    void openPage(const QString &page, const QVariantMap &properties);
    void alert(const QString &title, const QString &message);
    void closeRequested();

private:
    QString m_vehiclePlate;
    int m_taskId = 0;
    MaintenanceTask m_task;
    bool m_saveEnabled = true;
};

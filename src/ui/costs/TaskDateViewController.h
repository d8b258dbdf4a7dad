#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class EditMaintenanceTaskViewController;

// The date picker of a cost: day, month and year, never before the earliest day allowed; each
// change goes to the editor at once.
class TaskDateViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TaskDateViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QDate selectedDate READ selectedDate WRITE setSelectedDate NOTIFY selectedDateChanged)
    // The same as "yyyy-MM-dd" (the form the editor hands over: no time zone to shift the day).
    Q_PROPERTY(QString isoDate READ isoDate WRITE setIsoDate NOTIFY selectedDateChanged)
    Q_PROPERTY(int day READ day NOTIFY selectedDateChanged)
    Q_PROPERTY(int month READ month NOTIFY selectedDateChanged)
    Q_PROPERTY(int year READ year NOTIFY selectedDateChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY selectedDateChanged)
    Q_PROPERTY(int minimumYear READ minimumYear CONSTANT)
    Q_PROPERTY(int maximumYear READ maximumYear CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QObject *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    Q_PROPERTY(bool loading READ loading CONSTANT)
public:
    explicit TaskDateViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Data"); }
    QDate selectedDate() const { return m_date; }
    // Takes the day given, moved up to the earliest one allowed; passes it to the editor.
    void setSelectedDate(const QDate &date);
    QString isoDate() const { return m_date.toString(Qt::ISODate); }
    void setIsoDate(const QString &text) { setSelectedDate(QDate::fromString(text, Qt::ISODate)); }
    int day() const { return m_date.day(); }
    int month() const { return m_date.month(); }
    int year() const { return m_date.year(); }
    QString dateText() const;
    int minimumYear() const;
    int maximumYear() const;
    QString hint() const { return QStringLiteral("Imputare la data per il costo selezionato"); }
    QObject *delegate() const;
    void setDelegate(QObject *delegate);
    bool loading() const { return false; }

    // Changes one part of the date; a day beyond the month's last is moved to the last one.
    Q_INVOKABLE void setDay(int day);
    Q_INVOKABLE void setMonth(int month);
    Q_INVOKABLE void setYear(int year);
    // One day earlier or later (the arrow keys).
    Q_INVOKABLE void addDays(int days);

signals:
    void selectedDateChanged();
    void delegateChanged();

private:
    void setParts(int year, int month, int day);

    QDate m_date = QDate::currentDate();
    QPointer<EditMaintenanceTaskViewController> m_delegate;
};

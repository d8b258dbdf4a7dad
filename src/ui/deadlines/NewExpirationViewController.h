#pragma once

#include "records/Expiration.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// A deadline of the user's own, new (expirationId -1) or edited; an automatic deadline is only
// shown ("Dettagli", nothing editable).
class NewExpirationViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(NewExpirationViewModel)
    Q_PROPERTY(int expirationId READ expirationId WRITE setExpirationId NOTIFY expirationChanged)
    Q_PROPERTY(QString title READ title NOTIFY expirationChanged)
    Q_PROPERTY(bool loading READ loading CONSTANT)
    Q_PROPERTY(bool editable READ editable NOTIFY expirationChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY expirationChanged)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    // The description and the day as the screen starts with them.
    Q_PROPERTY(QString description READ description NOTIFY expirationChanged)
    Q_PROPERTY(QDate date READ date NOTIFY expirationChanged)
    // The same day as the date field shows it ("dd/MM/yyyy").
    Q_PROPERTY(QString dateText READ dateText NOTIFY expirationChanged)
    // The earliest day that can be picked: today.
    Q_PROPERTY(QDate minimumDate READ minimumDate CONSTANT)
public:
    explicit NewExpirationViewController(QObject *parent = nullptr);

    int expirationId() const { return m_expirationId; }
    void setExpirationId(int identifier);
    QString title() const;
    bool loading() const { return false; }
    bool editable() const { return !m_expiration || m_expiration->setByUser(); }
    QString buttonText() const { return editable() ? QStringLiteral("Salva") : QStringLiteral("Non modificabile"); }
    QString placeholder() const { return QStringLiteral("Descrizione scadenza"); }
    QString description() const { return m_expiration ? m_expiration->description() : QString(); }
    QDate date() const;
    QString dateText() const { return date().toString(QStringLiteral("dd/MM/yyyy")); }
    QDate minimumDate() const { return QDate::currentDate(); }

    // A day typed as "dd/MM/yyyy" (or d/M/yyyy); invalid when it is not one.
    static QDate parseDay(const QString &text);
    // The typed day in the full Italian date style ("giovedì 31 gennaio 2030"); empty when the
    // text is not a day.
    Q_INVOKABLE QString fullDateText(const QString &text) const;
    // The typed day moved by `days` (never before today); the text itself when it is not a day.
    Q_INVOKABLE QString shiftedDateText(const QString &text, int days) const;

    Q_INVOKABLE void viewWillAppear();
    // "Salva": checks, writes and closes; an empty description, a text that is no day or a day
    // already past only alert.
    Q_INVOKABLE void save(const QString &description, const QString &dayText);

signals:
    void expirationChanged();
    void alert(const QString &title, const QString &message);
    void closeRequested();

private:
    int m_expirationId = -1;
    std::optional<Expiration> m_expiration;
};

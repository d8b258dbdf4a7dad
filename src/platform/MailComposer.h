#pragma once

#include "platform/MailAccount.h"
#include "platform/MailFormat.h"
#include "platform/MailSender.h"

#include <QObject>
#include <QString>

#include <optional>

// What the screens use to mail a list or a record: sends through the app's SMTP account when one
// is configured, otherwise saves a draft and opens it in the desktop mail program. Each compose
// ends with one finished() carrying the outcome, which is also logged ("Result: sent", ...).
class MailComposer : public QObject
{
    Q_OBJECT
public:
    enum class Result { Canceled, Saved, Sent, Failed };
    Q_ENUM(Result)

    // The alert when no way of mailing exists (canSendMail() false), and the message of the
    // alert after a failed send (its title differs between screens).
    static QString unavailableTitle() { return QStringLiteral("Impossibile inviare e-mail"); }
    static QString unavailableMessage()
    {
        return QStringLiteral("Al momento non puoi inviare i dati tramite e-mail. Probabilmente non ci sono account "
                              "di posta configurati sul telefono.");
    }
    static QString failureMessage() { return QStringLiteral("Si è verificato un errore durante l'invio della mail"); }

    // The log line of an outcome: "Result: canceled", "Result: saved", "Result: sent", and
    // "Result: not sent" for a failure.
    static QString logLine(Result result);

    explicit MailComposer(QObject *parent = nullptr);

    // The account to send through; without one, the settings file's account at each compose.
    void setAccount(const MailAccount &account);
    MailAccount account() const;

    // Whether mailing is possible at all (see MailAvailability::canSendMail).
    bool canSendMail() const;
    bool isBusy() const { return m_sender.isSending(); }

    // Sends `message`, or without a configured account saves it as a draft in `draftFolder` and
    // opens it in the desktop mail program (outcome Saved; when the desktop cannot open it, the
    // error text tells where the draft is). False while a send is under way.
    bool compose(const MailMessage &message, const QString &draftFolder);
    // Saves `message` as a draft in `folder` whatever the account (the user chose "save"): the
    // outcome Saved, or Failed with the reason. Returns the draft's path (empty on failure);
    // the draft is not opened. False-y (empty) too while a send is under way.
    QString saveDraft(const MailMessage &message, const QString &folder);
    // Stops a send under way (outcome Canceled once it has stopped); when nothing is under way,
    // reports Canceled at once (the user closed the composer without sending).
    void cancel();

    // The path of the last draft saved; empty when none was.
    QString lastDraftPath() const { return m_lastDraftPath; }

signals:
    void finished(MailComposer::Result result, const QString &errorText);
    void busyChanged();

private:
    // Writes the draft and remembers its path; empty with *error on failure.
    QString writeDraft(const MailMessage &message, const QString &folder, QString *error);
    void report(Result result, const QString &errorText);

    std::optional<MailAccount> m_account;
    MailSender m_sender;
    QString m_lastDraftPath;
};

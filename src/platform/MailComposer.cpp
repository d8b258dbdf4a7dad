/*
 * Chooses between sending directly through its MailSender member and a desktop draft: compose()
 * sends when the account is configured, and otherwise writes a draft and opens it. Every path ends
 * in report(), which logs the outcome and emits finished(). Sender outcomes arrive through the
 * connected signal; draft outcomes are posted with a zero-delay timer, so they too arrive after
 * compose() or saveDraft() has returned.
 */
#include "platform/MailComposer.h"

#include "platform/MailAvailability.h"
#include "platform/MailDraft.h"
#include "platform/PlatformLogging.h"

#include <QDir>
#include <QTimer>

QString MailComposer::logLine(Result result)
{
    switch (result) {
    case Result::Canceled:
        return QStringLiteral("Result: canceled");
    case Result::Saved:
        return QStringLiteral("Result: saved");
    case Result::Sent:
        return QStringLiteral("Result: sent");
    case Result::Failed:
        // Failed, like any value outside the enum, falls through to "not sent".
        break;
    }
    return QStringLiteral("Result: not sent");
}

MailComposer::MailComposer(QObject *parent)
    : QObject(parent)
{
    connect(&m_sender, &MailSender::sendingChanged, this, &MailComposer::busyChanged);
    // Maps each sender outcome onto the composer's own Result one to one; only a failure carries
    // the sender's error text.
    connect(&m_sender, &MailSender::finished, this, [this](MailSender::Result result, const QString &errorText) {
        switch (result) {
        case MailSender::Result::Sent:
            report(Result::Sent, QString());
            break;
        case MailSender::Result::Canceled:
            report(Result::Canceled, QString());
            break;
        case MailSender::Result::Failed:
            report(Result::Failed, errorText);
            break;
        }
    });
}

void MailComposer::setAccount(const MailAccount &account)
{
    m_account = account;
    m_sender.setAccount(account);
}

MailAccount MailComposer::account() const
{
    // Without setAccount(), the INI file is read again on every call, so edits to it take effect
    // at the next compose.
    return m_account ? *m_account : MailAccount::load();
}

bool MailComposer::canSendMail() const
{
    return MailAvailability::canSendMail(account());
}

bool MailComposer::compose(const MailMessage &message, const QString &draftFolder)
{
    if (m_sender.isSending())
        return false;
    const MailAccount current = account();
    if (current.isConfigured()) {
        // The sender gets the account just checked, so both decide on one reading of the file.
        m_sender.setAccount(current);
        return m_sender.send(message);
    }

    QString error;
    const QString path = writeDraft(message, draftFolder, &error);
    if (path.isEmpty()) {
        // The request still counts as taken (true); the failure arrives as finished() once control
        // is back in the event loop.
        QTimer::singleShot(0, this, [this, error] { report(Result::Failed, error); });
        return true;
    }
    // A draft that could not be opened is still reported as Saved; the note gives its native path.
    const QString note = MailDraft::openInMailProgram(path)
                             ? QString()
                             : QStringLiteral("La mail è stata salvata come bozza in %1, ma non è stato possibile "
                                              "aprirla nel programma di posta.")
                                   .arg(QDir::toNativeSeparators(path));
    QTimer::singleShot(0, this, [this, note] { report(Result::Saved, note); });
    return true;
}

QString MailComposer::saveDraft(const MailMessage &message, const QString &folder)
{
    if (m_sender.isSending())
        return QString();
    QString error;
    const QString path = writeDraft(message, folder, &error);
    if (path.isEmpty())
        QTimer::singleShot(0, this, [this, error] { report(Result::Failed, error); });
    else
        QTimer::singleShot(0, this, [this] { report(Result::Saved, QString()); });
    return path;
}

QString MailComposer::writeDraft(const MailMessage &message, const QString &folder, QString *error)
{
    const QString path = MailDraft::save(message, folder, account().senderAddress, error);
    if (!path.isEmpty())
        m_lastDraftPath = path;
    return path;
}

void MailComposer::cancel()
{
    if (m_sender.isSending())
        m_sender.cancel();
    else
        report(Result::Canceled, QString());
}

void MailComposer::report(Result result, const QString &errorText)
{
    qCInfo(lcPlatform).noquote() << logLine(result);
    emit finished(result, errorText);
}

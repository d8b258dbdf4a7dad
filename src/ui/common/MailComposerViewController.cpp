/*
 * Backs the mail composer screen on top of a MailComposer. It holds the recipients, subject and
 * HTML body, validates the addresses, and then either composes the mail or saves a draft to a
 * folder the user picked. The composer's finished signal returns through onFinished(), which uses
 * m_savingDraft to tell a draft save from a send. It then either keeps the screen open or marks it
 * finished and requests closing. Once finished, send, draft and cancel requests are ignored.
 */
#include "ui/common/MailComposerViewController.h"

#include "core/FSUtils.h"
#include "core/Logging.h"
#include "platform/MailDraft.h"

#include <QDir>
#include <QRegularExpression>

namespace {
// The folder of the last draft saved in this process: the folder dialog starts there.
QString &lastDraftFolder()
{
    static QString folder;
    return folder;
}
} // namespace

MailComposerViewController::MailComposerViewController(QObject *parent)
    : QObject(parent)
{
    // A later composer in the same process starts where the last draft was saved.
    m_draftFolder = lastDraftFolder().isEmpty() ? defaultDraftFolder() : lastDraftFolder();
    m_accountConfigured = m_composer.account().isConfigured();
    // The composer's busy state is forwarded as this model's loading notification.
    connect(&m_composer, &MailComposer::busyChanged, this, &MailComposerViewController::loadingChanged);
    connect(&m_composer, &MailComposer::finished, this, &MailComposerViewController::onFinished);
}

void MailComposerViewController::setTo(const QString &to)
{
    if (to == m_to)
        return;
    m_to = to;
    emit toChanged();
}

void MailComposerViewController::setSubject(const QString &subject)
{
    if (subject == m_subject)
        return;
    m_subject = subject;
    emit subjectChanged();
}

void MailComposerViewController::setHtmlBody(const QString &html)
{
    if (html == m_htmlBody)
        return;
    m_htmlBody = html;
    emit htmlBodyChanged();
}

void MailComposerViewController::setFailureTitle(const QString &title)
{
    // Empty text is ignored, so the previous title stays.
    if (title == m_failureTitle || title.isEmpty())
        return;
    m_failureTitle = title;
    emit failureTitleChanged();
}

QString MailComposerViewController::previewHtml() const
{
    // Pictures from anywhere but the app itself become nothing in the preview.
    static const QRegularExpression remoteImage(
        QStringLiteral(R"(<img\b(?![^>]*\bsrc\s*=\s*["']?(?:qrc:|data:))[^>]*>)"),
        QRegularExpression::CaseInsensitiveOption);
    // For example, an img tag whose src starts with qrc: or data: stays, while one pointing
    // elsewhere, or one with no src at all, is removed.
    return QString(m_htmlBody).remove(remoteImage);
}

QString MailComposerViewController::sendButtonText() const
{
    return QStringLiteral("Invia");
}

QStringList MailComposerViewController::recipients() const
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    // Commas, semicolons and whitespace all separate addresses, and empty pieces are dropped, so
    // "a, ;b" gives two recipients.
    return m_to.split(separators, Qt::SkipEmptyParts);
}

MailMessage MailComposerViewController::message() const
{
    return MailMessage{recipients(), m_subject, m_htmlBody};
}

QString MailComposerViewController::defaultDraftFolder()
{
    const QString documents = FSUtils::applicationDocumentsDirectory();
    return documents.isEmpty() ? QString() : QDir(documents).filePath(QStringLiteral("Bozze"));
}

void MailComposerViewController::viewWillAppear()
{
    const bool configured = m_composer.account().isConfigured();
    if (configured != m_accountConfigured) {
        m_accountConfigured = configured;
        emit accountConfiguredChanged();
    }
}

bool MailComposerViewController::checkRecipients(bool required)
{
    const QStringList to = recipients();
    // The first invalid address is named. The empty check applies only when a recipient is
    // required.
    const QString invalid = MailFormat::firstInvalidAddress(to);
    if (!invalid.isEmpty()) {
        emit alert(QStringLiteral("Indirizzo non valido"),
                   QStringLiteral("L'indirizzo e-mail \"%1\" non è valido.").arg(invalid));
        return false;
    }
    if (required && to.isEmpty()) {
        emit alert(QStringLiteral("Destinatario mancante"), QStringLiteral("Scrivi l'indirizzo e-mail del destinatario."));
        return false;
    }
    return true;
}

void MailComposerViewController::send()
{
    if (m_finished || loading())
        return;
    // Refreshes the account state first, because the account may have been set up since the screen
    // appeared.
    viewWillAppear();
    // Without an account the mail program gets the draft, and the user can add recipients there.
    if (!checkRecipients(m_accountConfigured))
        return;
    // Marks the request as a send, so onFinished() does not treat its result as a draft save.
    m_savingDraft = false;
    m_composer.compose(message(), defaultDraftFolder());
}

void MailComposerViewController::saveDraft(const QUrl &folder)
{
    if (m_finished || loading())
        return;
    // A file URL, or a URL without a scheme, is taken as a folder path. Any other scheme gives an
    // empty path and the alert below.
    const QString path = folder.isLocalFile() ? folder.toLocalFile() : folder.scheme().isEmpty() ? folder.path() : QString();
    if (path.isEmpty()) {
        emit alert(QStringLiteral("Impossibile salvare la bozza"), QStringLiteral("Scegli una cartella di questo computer."));
        return;
    }
    if (!checkRecipients(false))
        return;
    m_savingDraft = true;
    // The remembered folder changes only when the composer returns a path.
    if (!m_composer.saveDraft(message(), path).isEmpty()) {
        lastDraftFolder() = path;
        m_draftFolder = path;
        emit draftFolderChanged();
    }
}

void MailComposerViewController::openDraft()
{
    const QString path = m_composer.lastDraftPath();
    if (!MailDraft::openInMailProgram(path))
        emit alert(QStringLiteral("Impossibile aprire la bozza"),
                   QStringLiteral("Nessun programma di posta ha potuto aprire la bozza %1.").arg(QDir::toNativeSeparators(path)));
}

void MailComposerViewController::cancel()
{
    if (m_finished)
        return;
    m_composer.cancel();
}

void MailComposerViewController::screenClosed()
{
    cancel();
}

void MailComposerViewController::onFinished(MailComposer::Result result, const QString &errorText)
{
    // The flag is read and reset before handling, so a later result is not mistaken for a draft
    // save.
    const bool draft = m_savingDraft;
    m_savingDraft = false;
    if (result == MailComposer::Result::Failed && draft) {
        // The folder could not take the draft: the user may pick another one.
        emit alert(QStringLiteral("Impossibile salvare la bozza"), errorText);
        return;
    }
    // From here on the screen is finished, and every further action request is ignored.
    m_finished = true;
    emit finishedChanged();
    emit resultReported(result);
    switch (result) {
    case MailComposer::Result::Sent:
    case MailComposer::Result::Canceled:
        break;
    case MailComposer::Result::Saved:
        if (draft) {
            const QString path = QDir::toNativeSeparators(m_composer.lastDraftPath());
            emit draftSaved(path, QStringLiteral("La mail è stata salvata come bozza in %1.\nVuoi aprirla nel programma di posta?").arg(path));
            return; // the screen closes once the user answered
        }
        // A Saved result outside a draft save shows errorText, when there is any, as a note.
        if (!errorText.isEmpty())
            emit alert(QStringLiteral("Bozza salvata"), errorText);
        break;
    case MailComposer::Result::Failed:
        emit alert(m_failureTitle, errorText.isEmpty() ? MailComposer::failureMessage()
                                                      : MailComposer::failureMessage() + QStringLiteral(".\n") + errorText);
        break;
    }
    // Reached for every result except a failed draft save and a draft save still waiting for the
    // user's answer.
    emit closeRequested();
}

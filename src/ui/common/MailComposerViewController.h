#pragma once

#include "platform/MailComposer.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The mail composer screen: recipients, subject and the HTML body a screen built, sent through
// the mail account, or saved as a draft in a folder the user picks. Every way the screen closes
// ends in one outcome, logged as MailComposer logs it ("Result: sent", "Result: saved",
// "Result: canceled", "Result: not sent").
class MailComposerViewController : public QObject
{
    Q_OBJECT
    // In QML the page MailComposerPage.qml carries the screen, and this view model the one below.
    QML_NAMED_ELEMENT(MailComposerViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString to READ to WRITE setTo NOTIFY toChanged)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY subjectChanged)
    Q_PROPERTY(QString htmlBody READ htmlBody WRITE setHtmlBody NOTIFY htmlBodyChanged)
    // The body as the screen shows it: pictures on other servers left out, so that looking at a
    // mail never fetches anything.
    Q_PROPERTY(QString previewHtml READ previewHtml NOTIFY htmlBodyChanged)
    // The title of the alert after a failed send (some screens word it their own way).
    Q_PROPERTY(QString failureTitle READ failureTitle WRITE setFailureTitle NOTIFY failureTitleChanged)
    // A send is under way.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Sending goes through the configured account; otherwise "Invia" hands a draft to the mail
    // program.
    Q_PROPERTY(bool accountConfigured READ accountConfigured NOTIFY accountConfiguredChanged)
    Q_PROPERTY(QString sendButtonText READ sendButtonText NOTIFY accountConfiguredChanged)
    // The folder last used for drafts (offered first in the folder dialog).
    Q_PROPERTY(QString draftFolder READ draftFolder NOTIFY draftFolderChanged)
    Q_PROPERTY(QUrl draftFolderUrl READ draftFolderUrl NOTIFY draftFolderChanged)
    Q_PROPERTY(bool finished READ isFinished NOTIFY finishedChanged)
public:
    explicit MailComposerViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Nuovo messaggio"); }
    QString to() const { return m_to; }
    void setTo(const QString &to);
    QString subject() const { return m_subject; }
    void setSubject(const QString &subject);
    QString htmlBody() const { return m_htmlBody; }
    void setHtmlBody(const QString &html);
    QString previewHtml() const;
    QString failureTitle() const { return m_failureTitle; }
    void setFailureTitle(const QString &title);
    bool loading() const { return m_composer.isBusy(); }
    bool accountConfigured() const { return m_accountConfigured; }
    QString sendButtonText() const;
    QString draftFolder() const { return m_draftFolder; }
    QUrl draftFolderUrl() const { return QUrl::fromLocalFile(m_draftFolder); }
    bool isFinished() const { return m_finished; }

    // The recipients typed, split at commas, semicolons and blanks.
    QStringList recipients() const;
    // The message as it stands.
    MailMessage message() const;
    // The folder where "Invia" without an account puts its draft ("Bozze" in the documents folder).
    static QString defaultDraftFolder();

    // Reads the account again (the settings may have changed).
    Q_INVOKABLE void viewWillAppear();
    // "Invia": checks the recipients and sends (or, without an account, hands a draft to the mail
    // program).
    Q_INVOKABLE void send();
    // Saves the draft into `folder` (a local path or a file: URL).
    Q_INVOKABLE void saveDraft(const QUrl &folder);
    // Opens the draft just saved in the desktop mail program.
    Q_INVOKABLE void openDraft();
    // The user leaves the screen without sending: stops a send under way; Canceled once.
    Q_INVOKABLE void cancel();
    // The page is going away: cancels unless an outcome was already reported.
    Q_INVOKABLE void screenClosed();

    MailComposer &composer() { return m_composer; }

signals:
    void toChanged();
    void subjectChanged();
    void htmlBodyChanged();
    void failureTitleChanged();
    void loadingChanged();
    void accountConfiguredChanged();
    void draftFolderChanged();
    void finishedChanged();
    void alert(const QString &title, const QString &message);
    // A draft was saved at `path`: the screen offers to open it, then closes.
    void draftSaved(const QString &path, const QString &message);
    // The outcome is final: close the screen (after the alert, when one is shown).
    void closeRequested();
    void resultReported(MailComposer::Result result);

private:
    void onFinished(MailComposer::Result result, const QString &errorText);
    bool checkRecipients(bool required);

    MailComposer m_composer;
    QString m_to;
    QString m_subject;
    QString m_htmlBody;
    QString m_failureTitle = QStringLiteral("Impossibile inviare l'email");
    QString m_draftFolder;
    bool m_accountConfigured = false;
    bool m_finished = false;
    bool m_savingDraft = false;
};

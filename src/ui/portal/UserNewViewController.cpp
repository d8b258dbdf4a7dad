/*
 * Runs the new-profile login: login() checks the input, refuses a user already stored and starts a
 * ProfileUpdate whose progress and slow-server signals drive a feedback label. endRequest()
 * cancels and releases the update, and it is reached from a second press of the login button, from
 * leaving the screen and from the update's end. A successful outcome emits goBack; any other emits
 * the update's alert.
 */
#include "ui/portal/UserNewViewController.h"

#include "core/Logging.h"
#include "core/PageViewReporter.h"
#include "store/DbManager.h"
#include "ui/portal/PortalRows.h"

UserNewViewController::UserNewViewController(QObject *parent)
    : QObject(parent)
    , m_feedbackText(ProfileUpdate::slowText(ProfileUpdate::NewProfileScreen))
{
}

UserNewViewController::~UserNewViewController() = default;

void UserNewViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("UserNewViewController"));
    // On reappearance without a running request, the label keeps its text but is hidden.
    if (!loading())
        setFeedback(m_feedbackText, false);
}

void UserNewViewController::login(const QString &userName, const QString &password)
{
    // While a request runs, the login button acts as cancel.
    if (loading()) {
        qCInfo(lcUi, "Action = cancel");
        endRequest();
        return;
    }
    qCInfo(lcUi, "Action = login");
    if (userName.isEmpty() || password.isEmpty()) {
        emit alert(QStringLiteral("Attenzione"),
                   QStringLiteral("Nome Utente e Password devono essere inseriti prima di poter effettuare il login."));
        return;
    }
    // The duplicate check uses the trimmed name.
    if (DbManager::instance()->isUserStored(userName.trimmed())) {
        emit alert(QStringLiteral("Attenzione"), QStringLiteral("Utente già presente."));
        return;
    }
    const ProfileUpdate::Screen screen = ProfileUpdate::NewProfileScreen;
    m_update = std::make_unique<ProfileUpdate>(userName, password, screen);
    connect(m_update.get(), &ProfileUpdate::progress, this, [this](const QString &text) { setFeedback(text, true); });
    connect(m_update.get(), &ProfileUpdate::serverSlow, this, [this](const QString &) {
        // The label fades in with whatever text it holds.
        setFeedback(m_feedbackText, true);
    });
    connect(m_update.get(), &ProfileUpdate::finished, this,
            [this](ProfileUpdate::Outcome outcome, const QString &title, const QString &message) {
                // endRequest runs first, so loading is off and the label hidden before goBack or
                // the alert.
                endRequest();
                if (ProfileUpdate::isSuccess(outcome))
                    emit goBack();
                else
                    emit alert(title, message);
            });
    m_activity.emplace();
    emit loadingChanged();
    m_update->start();
}

void UserNewViewController::openRegistration()
{
    QString title, message;
    if (!PortalRows::openRegistrationPage(&title, &message))
        emit alert(title, message);
}

void UserNewViewController::viewWillDisappear()
{
    if (loading())
        endRequest();
}

void UserNewViewController::endRequest()
{
    if (!m_update)
        return;
    m_update->cancel();
    // The update may be the caller of this (its finished signal): it goes once control is back.
    m_update.release()->deleteLater();
    m_activity.reset();
    // The last text is kept but hidden, so the next showing starts from it.
    setFeedback(m_feedbackText, false);
    emit loadingChanged();
}

void UserNewViewController::setFeedback(const QString &text, bool visible)
{
    // Nothing is emitted when neither the text nor the visibility changes.
    if (m_feedbackText == text && m_feedbackVisible == visible)
        return;
    m_feedbackText = text;
    m_feedbackVisible = visible;
    emit feedbackChanged();
}

#pragma once

#include "portal/ProfileUpdate.h"
#include "ui/common/NetworkActivity.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// Adding a profile: logs in to the portal with the typed user name and password, downloads the
// profile's records and goes back to the list on success. While the request runs the login
// button reads "Annulla" and cancels it.
class UserNewViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(UserNewViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    // buttonState 1: a request is running.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString loginButtonText READ loginButtonText NOTIFY loadingChanged)
    Q_PROPERTY(QString feedbackText READ feedbackText NOTIFY feedbackChanged)
    Q_PROPERTY(bool feedbackVisible READ feedbackVisible NOTIFY feedbackChanged)
public:
    explicit UserNewViewController(QObject *parent = nullptr);
    ~UserNewViewController() override;

    QString title() const { return QStringLiteral("Accesso al Portale"); }
    bool loading() const { return m_update != nullptr; }
    QString loginButtonText() const { return loading() ? QStringLiteral("Annulla") : QStringLiteral("Login"); }
    QString feedbackText() const { return m_feedbackText; }
    bool feedbackVisible() const { return m_feedbackVisible; }

    // The screen is shown: reports the page view; indicator stopped, feedback hidden.
    Q_INVOKABLE void viewWillAppear();
    // The login button: starts the login with these texts, or cancels the running one.
    Q_INVOKABLE void login(const QString &userName, const QString &password);
    // Opens the portal's registration page.
    Q_INVOKABLE void openRegistration();
    // The screen goes away: a running request is cancelled and nothing is reported for it.
    Q_INVOKABLE void viewWillDisappear();

signals:
    void loadingChanged();
    void feedbackChanged();
    void alert(const QString &title, const QString &message);
    // The profile was stored: back to the list.
    void goBack();

private:
    void endRequest();
    void setFeedback(const QString &text, bool visible);

    std::unique_ptr<ProfileUpdate> m_update;
    std::optional<NetworkActivity::Request> m_activity; // the bar's spinner while the login runs
    QString m_feedbackText;
    bool m_feedbackVisible = false;
};

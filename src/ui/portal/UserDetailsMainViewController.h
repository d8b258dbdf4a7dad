#pragma once

#include "portal/ProfileSummary.h"
#include "portal/ProfileUpdate.h"
#include "ui/common/NetworkActivity.h"
#include "ui/common/RowListModel.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// A profile's overview: the points balance, the licence holder and expiry, the counts that open
// the vehicle, centre and history lists, and a footer with the last update. Stale data is
// refreshed once when the screen is first shown; the refresh button starts one by hand. An
// update goes on while a record screen is on top and is cancelled when the user goes back.
class UserDetailsMainViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(UserDetailsMainViewModel)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString pointsCaption READ pointsCaption CONSTANT)
    Q_PROPERTY(QString pointsText READ pointsText NOTIFY recordsChanged)
    // Rows 1 to 4 of the overview: holder, vehicles, centres, history (row 0 is the points cell).
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(QString footerText READ footerText NOTIFY footerTextChanged)
    Q_PROPERTY(QString refreshButtonText READ refreshButtonText CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    explicit UserDetailsMainViewController(QObject *parent = nullptr);
    ~UserDetailsMainViewController() override;

    QString userName() const { return m_userName; }
    void setUserName(const QString &userName);
    QString title() const { return QStringLiteral("Patente"); }
    QString pointsCaption() const { return QStringLiteral("Punti Attuali"); }
    QString pointsText() const;
    RowListModel *rowModel() { return &m_rowModel; }
    QString footerText() const { return m_footerText; }
    QString refreshButtonText() const { return QStringLiteral("Aggiorna"); }
    bool loading() const { return m_update != nullptr; }
    const ProfileSummary &summary() const { return m_summary; }
    bool updateAlreadyAsked() const { return m_updateAlreadyAsked; }

    // The screen is shown (pushed, or uncovered): reports the page view, reads the records again
    // and, the first time, refreshes stale data.
    Q_INVOKABLE void viewWillAppear();
    Q_INVOKABLE void reload();
    // Rows 2 to 4 of the overview (1 to 3 of rowModel) open the three lists.
    Q_INVOKABLE void selectRow(int index);
    // The refresh button: an update now, whatever the age of the data.
    Q_INVOKABLE void refresh();
    // The screen left the navigation stack: the update is cancelled and nothing more is shown.
    Q_INVOKABLE void viewRemoved();

    // The footer for an optional message, with the date of the last update.
    QString footerFor(const QString &message) const;

signals:
    void userNameChanged();
    void recordsChanged();
    void footerTextChanged();
    void loadingChanged();
    void alert(const QString &title, const QString &message);
    void openPage(const QString &page, const QVariantMap &properties);

private:
    void startUpdate();
    void finishUpdate(ProfileUpdate::Outcome outcome, const QString &title, const QString &message);
    void setFooter(const QString &message);

    QString m_userName;
    ProfileSummary m_summary;
    RowListModel m_rowModel;
    QString m_footerText;
    bool m_updateAlreadyAsked = false;
    bool m_removed = false;
    std::unique_ptr<ProfileUpdate> m_update;
    std::optional<NetworkActivity::Request> m_activity; // the bar's spinner while the update runs
};

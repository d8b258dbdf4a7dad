/*
 * Drives a profile's overview screen: reload() reads the profile summary from the store and
 * rebuilds the four rows, while a ProfileUpdate fetches new data and writes its progress into the
 * footer. loading() is true only while m_update holds an update; startUpdate creates it, and
 * finishUpdate or viewRemoved release it through deleteLater. A notification from another screen
 * reloads the overview only when this screen is still present, idle and showing the same user.
 * viewRemoved marks the screen as gone, drops the observer and cancels a running update.
 */
#include "ui/portal/UserDetailsMainViewController.h"

#include "core/Logging.h"
#include "core/NotificationCenter.h"
#include "core/PageViewReporter.h"
#include "portal/DriverInfoManager.h"
#include "portal/HttpGetter.h"
#include "store/DbManager.h"
#include "ui/portal/PortalRows.h"

#include <QDateTime>
#include <QLocale>

namespace {
const QString kWarning = QStringLiteral("Attenzione");
}

UserDetailsMainViewController::UserDetailsMainViewController(QObject *parent)
    : QObject(parent)
{
    // Another screen's update of this profile (the deadline tab refreshes stale profiles): the
    // overview shows its result too.
    NotificationCenter::defaultCenter().addObserver(
        this, DriverNotifications::driverDataUpdated, [this](const Notification &n) {
            // Skipped while this screen's own update runs (finishUpdate reloads on success), after
            // removal, and for notifications about other profiles.
            if (!m_removed && !loading() && n.userInfo.value(PortalKeys::userNameDataKey).toString() == m_userName)
                reload();
        });
}

UserDetailsMainViewController::~UserDetailsMainViewController() = default;

void UserDetailsMainViewController::setUserName(const QString &userName)
{
    if (m_userName == userName)
        return;
    m_userName = userName;
    emit userNameChanged();
    reload();
    // The footer goes back to the new profile's last-update date with no message.
    setFooter({});
}

QString UserDetailsMainViewController::pointsText() const
{
    // The store is asked whether general data exists at all, so a profile never updated shows "ND"
    // instead of whatever m_summary.general holds.
    if (!DbManager::instance()->getGeneralDataForUser(m_userName))
        return QStringLiteral("ND");
    return QString::number(m_summary.general.driverLicensePoints);
}

void UserDetailsMainViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("UserDetailsMainViewController"));
    reload();
    DriverInfoManager *manager = DriverInfoManager::instance();
    // The automatic update is asked at most once per controller, and only with a user name, stale
    // data and updating possible; the flag is set before the password check, so a missing password
    // sets its footer once and is not tried again on later appearances.
    if (!m_updateAlreadyAsked && !m_userName.isEmpty() && manager->needDataUpdateForUser(m_userName)
        && manager->canUpdateData()) {
        m_updateAlreadyAsked = true;
        if (DbManager::instance()->getPasswordForUser(m_userName))
            startUpdate();
        else
            setFooter(QStringLiteral("Password non disponibile, impossibile aggiornare i dati"));
    }
}

void UserDetailsMainViewController::reload()
{
    m_summary = ProfileSummary::load(m_userName);
    // The store keeps a holder row for every profile; one without name and licence number (and an
    // expiry read back as "ND") is no holder data.
    const std::optional<AdditionalDriverData> &holder = m_summary.history.additionalDriverData;
    // A value counts only when it is non-blank and not the literal "ND"; "  " and "ND" both fail.
    const auto present = [](const OptionalText &text) {
        return text && !text->trimmed().isEmpty() && *text != QLatin1String("ND");
    };
    QVariantMap holderRow;
    if (holder && (present(holder->driverName) || present(holder->driverLicenseNumber))) {
        // Example: licence number "AB123" with no usable expiry gives the detail "Patente n. AB123
        // ", trailing space included.
        QString detail = QStringLiteral("%1 %2 ").arg(QStringLiteral("Patente n."),
                                                      PortalRows::textOrND(holder->driverLicenseNumber));
        if (present(holder->licenseExpirationDate))
            detail += QStringLiteral("\n%1 %2").arg(QStringLiteral("Scadenza:"), *holder->licenseExpirationDate);
        holderRow = PortalRows::row(PortalRows::holderName(m_userName), detail, QStringLiteral("user.png"), false, false);
    } else {
        // Fallback row: the bare user name with "Patente n. ND", not selectable, like the holder
        // row.
        holderRow = PortalRows::row(m_userName, QStringLiteral("%1 ND").arg(QStringLiteral("Patente n.")),
                                    QStringLiteral("user.png"), false, false);
    }
    const GeneralInfoPageData &general = m_summary.general;
    // The row order must match pages[] in selectRow, which maps indexes 1 to 3 onto these three
    // list rows.
    m_rowModel.setRows(QList<QVariantMap>{
        holderRow,
        PortalRows::row(QStringLiteral("Veicoli intestati"), ProfileSummary::vehicleCountText(general.vehicles().size()),
                        QStringLiteral("vehicle_small.png"), true),
        PortalRows::row(QStringLiteral("Centri revisione"),
                        ProfileSummary::centreCountText(general.assistanceCenters().size()),
                        QStringLiteral("motor_small.png"), true),
        PortalRows::row(QStringLiteral("Cronologia punti"),
                        ProfileSummary::changeCountText(m_summary.history.events().size()),
                        QStringLiteral("tachimetro_small.png"), true),
    });
    // recordsChanged makes pointsText be read again, and it depends on the summary just loaded.
    emit recordsChanged();
}

void UserDetailsMainViewController::selectRow(int index)
{
    // Index 0 is the holder row and opens nothing; the nullptr entry keeps the indexes aligned
    // with rowModel.
    static const char *const pages[] = {nullptr, "VehiclesListViewController.qml",
                                        "AssistanceCentersListViewController.qml",
                                        "DriverLicensePointsHistoryViewController.qml"};
    if (index < 1 || index > 3)
        return;
    emit openPage(QStringLiteral("qrc:/qml/ui/portal/") + QLatin1String(pages[index]), {{"userName", m_userName}});
}

void UserDetailsMainViewController::refresh()
{
    // A second press while an update runs, or a press before a user name is set, does nothing.
    if (loading() || m_userName.isEmpty())
        return;
    if (!DriverInfoManager::instance()->canUpdateData()) {
        emit alert(kWarning, QStringLiteral("E' necessaria una connessione ad internet per recuperare le informazioni"));
        return;
    }
    if (!DbManager::instance()->getPasswordForUser(m_userName)) {
        emit alert(kWarning, QStringLiteral("La password del profilo non è disponibile: per aggiornare i dati "
                                            "eliminare il profilo e crearlo di nuovo."));
        return;
    }
    // A manual update also uses up the one automatic attempt, so a later viewWillAppear will not
    // start another.
    m_updateAlreadyAsked = true;
    startUpdate();
}

void UserDetailsMainViewController::viewRemoved()
{
    m_removed = true;
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_update) {
        m_update->cancel();
        // m_update is emptied before the deletion is queued, so loading() is already false when
        // loadingChanged is emitted.
        m_update.release()->deleteLater();
        m_activity.reset();
        emit loadingChanged();
    }
}

QString UserDetailsMainViewController::footerFor(const QString &message) const
{
    // With no stored date, 0 seconds is used, so the footer shows the epoch's date in Italian long
    // format.
    const double last = DbManager::instance()->getLastUpdateDateForUser(m_userName).value_or(0.0);
    const QString date =
        QLocale(QLocale::Italian, QLocale::Italy).toString(QDateTime::fromSecsSinceEpoch(qint64(last)).date(),
                                                           QLocale::LongFormat);
    if (message.isEmpty())
        return QStringLiteral("Ultimo aggiornamento: %1").arg(date);
    return QStringLiteral("Ultimo aggiornamento: %1\n%2").arg(date, message);
}

void UserDetailsMainViewController::startUpdate()
{
    const std::optional<QString> password = DbManager::instance()->getPasswordForUser(m_userName);
    const ProfileUpdate::Screen screen = ProfileUpdate::ProfileScreen;
    // A missing password becomes an empty string; refresh and viewWillAppear check for a password
    // before calling this.
    m_update = std::make_unique<ProfileUpdate>(m_userName, password.value_or(QString()), screen);
    // Progress and slow-server texts both end up in the footer, below the last-update date.
    connect(m_update.get(), &ProfileUpdate::progress, this, &UserDetailsMainViewController::setFooter);
    connect(m_update.get(), &ProfileUpdate::serverSlow, this, &UserDetailsMainViewController::setFooter);
    connect(m_update.get(), &ProfileUpdate::finished, this, &UserDetailsMainViewController::finishUpdate);
    // The spinner is started before loadingChanged, so it runs over the same span in which
    // loading() is true.
    m_activity.emplace();
    emit loadingChanged();
    m_update->start();
}

void UserDetailsMainViewController::finishUpdate(ProfileUpdate::Outcome outcome, const QString &title,
                                                 const QString &message)
{
    if (m_update) {
        // The update is the caller of this: it goes once control is back in the event loop.
        m_update.release()->deleteLater();
        m_activity.reset();
        emit loadingChanged();
    }
    // Only a successful outcome reloads; on DataError the footer stays as it was, and an alert
    // appears only when the update gives a title.
    if (ProfileUpdate::isSuccess(outcome))
        reload();
    if (outcome != ProfileUpdate::DataError)
        setFooter(ProfileUpdate::footerMessage(outcome));
    if (!title.isEmpty())
        emit alert(title, message);
}

void UserDetailsMainViewController::setFooter(const QString &message)
{
    const QString text = footerFor(message);
    // An unchanged text emits nothing, so repeated progress messages do not redraw the footer.
    if (text == m_footerText)
        return;
    m_footerText = text;
    emit footerTextChanged();
}

/*
 * Refreshes one profile's driver data. updateDataForUser starts a portal session with this manager
 * as its delegate, and the session's callbacks parse the two pages, compare them with the
 * database, store any change and post the outcome with the manager as sender. Pages that cannot be
 * read restart the session while the getter is not expired; after that a data error is posted. The
 * single instance is created lazily under a lock and is never deleted.
 */
#include "portal/DriverInfoManager.h"

#include "core/ConnectivityManager.h"
#include "core/Logging.h"
#include "core/NotificationCenter.h"
#include "portal/DriverLicenseHistoryPage.h"
#include "portal/GeneralInfoPage.h"
#include "store/DbManager.h"
#include "store/DriverRecordsStore.h"

#include <QDateTime>
#include <QMutex>

namespace {

QMutex g_instanceLock;
DriverInfoManager *g_instance = nullptr;

constexpr double kStaleAfterSeconds = 86400.0; // 24 hours

} // namespace

DriverInfoManager *DriverInfoManager::instance()
{
    QMutexLocker locker(&g_instanceLock);
    if (!g_instance)
        g_instance = new DriverInfoManager;
    return g_instance;
}

DriverInfoManager::DriverInfoManager() = default;

bool DriverInfoManager::canUpdateData() const
{
    return ConnectivityManager::instance()->haveConnectivity();
}

bool DriverInfoManager::needDataUpdateForUser(const QString &userName) const
{
    DbManager *db = DbManager::instance();
    if (!db->isUserStored(userName))
        return true;
    // A missing date counts as 0, the epoch, so elapsed is huge and the data is stale; all times
    // are seconds since the epoch.
    const double last = db->getLastUpdateDateForUser(userName).value_or(0.0);
    const double elapsed = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - last;
    qCInfo(lcPortal, "Last Update was %f (%f minutes) seconds ago", elapsed, elapsed / 60.0);
    // Example: a date stored 90000 seconds ago gives 90000 > 86400, so the data is stale; a date
    // 60 seconds in the future gives -60, also stale.
    return elapsed > kStaleAfterSeconds || elapsed < 0.0;
}

std::shared_ptr<HttpGetter> DriverInfoManager::updateDataForUser(const QString &userName, const QString &password)
{
    // The manager keeps no copy of the returned pointer.
    std::shared_ptr<HttpGetter> getter = HttpGetter::create();
    getter->setDelegate(this);
    getter->setUserName(userName);
    getter->setPassword(password);
    getter->getData();
    return getter;
}

void DriverInfoManager::userFeedbackTimeout()
{
    post(DriverNotifications::serverSlowToAnswer);
}

// Login success is not announced; only the data and fatal-error callbacks post outcomes.
void DriverInfoManager::httpGetterLoginSuccess(HttpGetter *, const QString &, const QString &)
{
}

void DriverInfoManager::httpGetterDataObtained(HttpGetter *getter, const QVariantMap &data, const QString &userName,
                                               const QString &password)
{
    GeneralInfoPage overviewPage(data.value(PortalKeys::generalInfoDataKey).toByteArray());
    DriverLicenseHistoryPage statementPage(data.value(PortalKeys::driverLicenseHistoryDataKey).toByteArray());
    const std::optional<GeneralInfoPageData> generalInfoData = overviewPage.parse();
    const std::optional<DriverLicenseHistoryPageData> driverLicenseHistoryPageData = statementPage.parse();
    // If either page fails to parse, both are rejected. The session is retried silently while the
    // getter is not expired; only after that is a data error posted, with the credentials.
    if (!generalInfoData || !driverLicenseHistoryPageData) {
        if (getter && !getter->isExpired()) {
            getter->retry(); // the whole session again, silently
            return;
        }
        post(DriverNotifications::driverDataError, credentials(userName, password));
        return;
    }

    DbManager *db = DbManager::instance();
    const std::optional<GeneralInfoPageData> storedGeneral = db->getGeneralDataForUser(userName);
    const DriverLicenseHistoryPageData storedHistory = db->getDriverLicenseHistoryForUser(userName);
    qCInfo(lcPortal).noquote() << "generalInfoData =" << generalInfoData->description();
    qCInfo(lcPortal).noquote() << "driverLicenseHistoryPageData =" << driverLicenseHistoryPageData->description();

    // Without a stored general record the data always counts as changed, even when the history
    // matches.
    const bool unchanged = storedGeneral && generalInfoData->isEqual(*storedGeneral)
                           && driverLicenseHistoryPageData->isEqual(storedHistory);
    if (unchanged) {
        qCInfo(lcPortal, "Data not changed!");
        // Unchanged data is not rewritten; only the last-update date is touched.
        db->updateLastUpdateDate(userName, password);
        post(DriverNotifications::userInfoNotChanged);
    } else {
        qCInfo(lcPortal, "Data changed!");
        DriverDataSet set;
        set.generalInfoData = generalInfoData;
        set.driverLicenseHistoryData = driverLicenseHistoryPageData;
        if (!db->storeData(set, userName, password)) {
            // Nothing was replaced: report the failure instead of a success over the old data.
            qCWarning(lcPortal, "Driver data of user %s could not be stored", qPrintable(userName));
            post(DriverNotifications::driverDataError, credentials(userName, password));
            return;
        }
        // Deadlines are rebuilt only after a successful store, so they never come from data that
        // was not saved.
        db->updateExpirations();
        post(DriverNotifications::userInfoChanged);
    }
    // Both the changed and the unchanged path end here; a failed store has already returned
    // without it.
    post(DriverNotifications::driverDataUpdated, credentials(userName, password));
}

void DriverInfoManager::httpGetterFatalError(HttpGetter *, HttpGetterErrorType type, const QString &userName,
                                             const QString &password)
{
    // Each error type maps to one notification; a value outside these three posts nothing.
    switch (type) {
    case HttpGetterErrorType::connectionError:
        post(DriverNotifications::connectionError, credentials(userName, password));
        break;
    case HttpGetterErrorType::loginError:
        post(DriverNotifications::loginError, credentials(userName, password));
        break;
    case HttpGetterErrorType::dataError:
        post(DriverNotifications::driverDataError, credentials(userName, password));
        break;
    }
}

QStringList DriverInfoManager::progressNotificationNames()
{
    return {PortalProgress::connected, PortalProgress::loggedIn, PortalProgress::generalInfo};
}

void DriverInfoManager::post(const QString &name, const QVariantMap &userInfo)
{
    // Every notification carries this manager as its sender.
    NotificationCenter::defaultCenter().post(name, this, userInfo);
}

QVariantMap DriverInfoManager::credentials(const QString &userName, const QString &password)
{
    // The map attached to outcome notifications, under the two portal keys.
    return {{PortalKeys::userNameDataKey, userName}, {PortalKeys::passwordDataKey, password}};
}

#pragma once

#include "portal/HttpGetter.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class HttpBolloInfoGetterByPlate;

// Names of the update manager's notifications (posted on the default notification centre with
// the manager as sender). The outcome notifications carry PortalKeys::userNameDataKey and
// PortalKeys::passwordDataKey; "userInfoChanged", "userInfoNotChanged" and "serverSlowToAnswer"
// carry nothing.
namespace DriverNotifications {
inline const QString userInfoChanged = QStringLiteral("userInfoChanged");
inline const QString userInfoNotChanged = QStringLiteral("userInfoNotChanged");
inline const QString driverDataUpdated = QStringLiteral("driverDataUpdatedNotification");
inline const QString driverDataError = QStringLiteral("driverDataErrorNotification");
inline const QString connectionError = QStringLiteral("connectionErrorNotification");
inline const QString loginError = QStringLiteral("loginErrorNotification");
inline const QString serverSlowToAnswer = QStringLiteral("serverSlowToAnswer");
} // namespace DriverNotifications

// The one place where a profile's driver data is refreshed: runs a portal session, parses the
// two pages, compares them with the stored records, stores them when they changed, rebuilds the
// automatic deadlines and announces the outcome. One update ends in exactly one of:
//   "userInfoChanged" or "userInfoNotChanged", then "driverDataUpdatedNotification";
//   "loginErrorNotification", "connectionErrorNotification" or "driverDataErrorNotification";
//   nothing, when the caller cancelled the getter.
// Pages that cannot be read start the session again (at most three starts in all) before
// "driverDataErrorNotification". Main thread only; never destroyed.
class DriverInfoManager : public QObject, public HttpGetterDelegate
{
    Q_OBJECT
public:
    static DriverInfoManager *instance();

    // Whether the network can be used now (callers check it before an update).
    bool canUpdateData() const;
    // Whether the profile's data is stale: never stored, more than 24 hours old, or stored
    // with a time in the future.
    bool needDataUpdateForUser(const QString &userName) const;
    // Starts an update and returns its session, which the caller keeps only to be able to
    // cancel it (cancelRequest) when its screen goes away. The manager keeps no reference.
    std::shared_ptr<HttpGetter> updateDataForUser(const QString &userName, const QString &password);

    // Session results (HttpGetterDelegate).
    void userFeedbackTimeout() override;
    void httpGetterLoginSuccess(HttpGetter *getter, const QString &userName, const QString &password) override;
    void httpGetterDataObtained(HttpGetter *getter, const QVariantMap &data, const QString &userName,
                                const QString &password) override;
    void httpGetterFatalError(HttpGetter *getter, HttpGetterErrorType type, const QString &userName,
                              const QString &password) override;

    // The three progress notifications of a portal session, in order.
    static QStringList progressNotificationNames();

    // --- Vehicle tax ---
    // (defined in tax/DriverInfoManagerTax.cpp)
    // Starts a direct-route lookup with the characters of the image check and returns the
    // client, which the caller keeps only to be able to cancel it.
    std::shared_ptr<HttpBolloInfoGetterByPlate> updateBolloDataForPlate(const QString &plate, int category,
                                                                        const QString &captcha = QString());
    // Handles an answer page obtained elsewhere (the web-form route, a saved page) at once: every
    // outcome notification has been posted when this returns.
    void updateBolloDataForPlateWithHTML(const QString &plate, int category, const QString &html);
    // Lookup results: parse, store, rebuild the deadlines and post "bolloInfoChanged" or
    // "bolloInfoNotChanged" then "bolloInfoByPlateAvailable", or "bolloByPlateDataError".
    void httpBolloGetterDataObtained(HttpBolloInfoGetterByPlate *getter, const QVariantMap &data);
    // Posts "connectionErrorNotification" with the plate under "plateDataKey".
    void httpBolloGetterConnectionError(HttpBolloInfoGetterByPlate *getter, const QString &plate);
    // Whether the plate's tax record is missing, more than 20 days old or written in the future.
    bool bolloDataNeedsUpateForPlate(const QString &plate) const;
    // --- end of vehicle tax ---

private:
    DriverInfoManager();
    void post(const QString &name, const QVariantMap &userInfo = {});
    static QVariantMap credentials(const QString &userName, const QString &password);
};

// The tax side of the driver-data manager: starting lookups, handling their answer page and
// deciding when a stored tax record is stale.

#include "portal/DriverInfoManager.h"

#include "core/Logging.h"
#include "core/NotificationCenter.h"
#include "store/DbManager.h"
#include "records/BolloByPlatePageData.h"
#include "tax/BolloInfoByPlatePage.h"
#include "tax/HttpBolloInfoGetterByPlate.h"

#include <QDateTime>

namespace {

// Every notification posted from this file carries the plate under this key.
const QString kPlateDataKey = QStringLiteral("plateDataKey");

// Every lookup client reports to the manager through this delegate.
class ManagerBolloDelegate : public HttpBolloByPlateGetterDelegate
{
public:
    void httpBolloGetterDataObtained(HttpBolloInfoGetterByPlate *getter, const QVariantMap &data) override
    {
        DriverInfoManager::instance()->httpBolloGetterDataObtained(getter, data);
    }
    void httpBolloGetterConnectionError(HttpBolloInfoGetterByPlate *getter, const QString &plate) override
    {
        DriverInfoManager::instance()->httpBolloGetterConnectionError(getter, plate);
    }
    void userFeedbackTimeout() override { DriverInfoManager::instance()->userFeedbackTimeout(); }
};

HttpBolloByPlateGetterDelegate *managerDelegate()
{
    // A function-local static, so all clients share one delegate that is built on first use and
    // lives until program exit; the raw pointer given to each client therefore stays valid.
    static ManagerBolloDelegate delegate;
    return &delegate;
}

// Each call makes a fresh client wired to the shared delegate, with plate and category set before
// any request is made.
std::shared_ptr<HttpBolloInfoGetterByPlate> newClient(const QString &plate, int category)
{
    std::shared_ptr<HttpBolloInfoGetterByPlate> client = HttpBolloInfoGetterByPlate::create();
    client->setDelegate(managerDelegate());
    client->setPlate(plate);
    client->setCategory(category);
    return client;
}

} // namespace

std::shared_ptr<HttpBolloInfoGetterByPlate> DriverInfoManager::updateBolloDataForPlate(const QString &plate,
                                                                                       int category,
                                                                                       const QString &captcha)
{
    // The answer comes later through the delegate into httpBolloGetterDataObtained; the returned
    // client lets the caller keep hold of the lookup.
    std::shared_ptr<HttpBolloInfoGetterByPlate> client = newClient(plate, category);
    client->setCaptcha(captcha);
    client->getData();
    return client;
}

void DriverInfoManager::updateBolloDataForPlateWithHTML(const QString &plate, int category, const QString &html)
{
    // No request is made: the given HTML goes straight to onRequestSuccess as if it had been
    // downloaded, so it follows the same path to httpBolloGetterDataObtained.
    newClient(plate, category)->onRequestSuccess(html.toUtf8());
}

void DriverInfoManager::httpBolloGetterDataObtained(HttpBolloInfoGetterByPlate *getter, const QVariantMap &data)
{
    // The page bytes sit under the client's dataKey; a missing key gives an empty byte array,
    // which reaches the parser like any other page.
    BolloInfoByPlatePage page(data.value(HttpBolloInfoGetterByPlate::dataKey()).toByteArray());
    const std::optional<BolloByPlatePageData> record = page.parse();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    if (!record) {
        // On a parse failure the plate comes from the getter, or is empty when no getter was
        // passed.
        center.post(QStringLiteral("bolloByPlateDataError"), this,
                    {{kPlateDataKey, getter ? getter->plate() : QString()}});
        return;
    }

    DbManager *db = DbManager::instance();
    // The previous record is read before the save overwrites it, so the two can still be compared
    // afterwards.
    const std::optional<BolloByPlatePageData> stored = db->getBolloInfoByPlate(record->plate);
    if (!db->storeBolloInfosByPlate(*record)) {
        // Nothing was saved: the previous record (if any) stays, and the lookup failed.
        center.post(QStringLiteral("bolloByPlateDataError"), this,
                    {{kPlateDataKey, getter ? getter->plate() : record->plate}, {QStringLiteral("saveFailed"), true}});
        return;
    }
    db->updateExpirations();
    // A first lookup for a plate has no stored record and so always counts as changed.
    const bool unchanged = stored && record->isEqual(&*stored);
    // Only one of the changed or unchanged notices is posted, then availability with the plate
    // read from the page.
    center.post(unchanged ? QStringLiteral("bolloInfoNotChanged") : QStringLiteral("bolloInfoChanged"), this);
    center.post(QStringLiteral("bolloInfoByPlateAvailable"), this, {{kPlateDataKey, record->plate}});
}

void DriverInfoManager::httpBolloGetterConnectionError(HttpBolloInfoGetterByPlate *, const QString &plate)
{
    NotificationCenter::defaultCenter().post(QStringLiteral("connectionErrorNotification"), this,
                                             {{kPlateDataKey, plate}});
}

bool DriverInfoManager::bolloDataNeedsUpateForPlate(const QString &plate) const
{
    DbManager *db = DbManager::instance();
    // A plate with no stored tax data always needs a lookup.
    if (!db->isBolloDataPresentForPlate(plate))
        return true;
    const std::optional<double> lastUpdate = db->getLastUpdateDateForBolloInfoForPlate(plate);
    if (!lastUpdate)
        return true; // two rows for the plate: read it again
    // Current time in seconds, with milliseconds as a fraction, minus the stored seconds.
    const double elapsed = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - *lastUpdate;
    qCInfo(lcTax, "Last Update was %f (%f minutes) seconds ago", elapsed, elapsed / 60.0);
    // 1728000 seconds is 20 days: a record 10 days old (864000) is kept. A negative value, meaning
    // the stored time lies in the future, also forces a refresh.
    return elapsed > 1728000.0 || elapsed < 0.0;
}

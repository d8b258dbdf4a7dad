/*
 * Builds a user's profile from the stored records and flattens it into one JSON object. The count
 * texts give singular or plural Italian labels.
 */
#include "portal/ProfileSummary.h"

#include "store/DbManager.h"

ProfileSummary ProfileSummary::load(const QString &userName)
{
    DbManager *db = DbManager::instance();
    ProfileSummary summary;
    summary.userName = userName;
    // With no stored general data the record is empty, and with no stored update date the time is
    // 0.0.
    summary.general = db->getGeneralDataForUser(userName).value_or(GeneralInfoPageData{});
    summary.history = db->getDriverLicenseHistoryForUser(userName);
    summary.lastUpdateDate = db->getLastUpdateDateForUser(userName).value_or(0.0);
    return summary;
}

QJsonObject ProfileSummary::toJson() const
{
    const QJsonObject g = general.toJson();
    const QJsonObject h = history.toJson();
    // Values are taken from the records' own JSON; a key missing there yields an undefined value.
    return QJsonObject{
        {"userName", userName},
        {"driverLicensePoints", general.driverLicensePoints},
        {"lastUpdateDate", lastUpdateDate},
        {"vehicles", g.value("vehicles")},
        {"assistanceCenters", g.value("assistanceCenters")},
        {"additionalDriverData", h.value("additionalDriverData")},
        {"events", h.value("events")},
    };
}

QString ProfileSummary::vehicleCountText(qsizetype count)
{
    // Only a count of 1 is singular: 1 gives "1 Veicolo", while 0 gives "0 Veicoli".
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("Veicolo") : QStringLiteral("Veicoli"));
}

QString ProfileSummary::centreCountText(qsizetype count)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("Centro") : QStringLiteral("Centri"));
}

QString ProfileSummary::changeCountText(qsizetype count)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("Variazione")
                                                             : QStringLiteral("Variazioni"));
}

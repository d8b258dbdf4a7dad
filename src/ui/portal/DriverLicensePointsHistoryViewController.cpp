/*
 * Turns the licence's points history in the summary into rows, one per event with its texts,
 * signed points and a colour. The mail is built from the same events.
 */
#include "ui/portal/DriverLicensePointsHistoryViewController.h"

#include <QColor>

DriverLicensePointsHistoryViewController::DriverLicensePointsHistoryViewController(QObject *parent)
    : RecordListViewController(QStringLiteral("Impossibile inviare l'email"), parent)
{
}

QString DriverLicensePointsHistoryViewController::deltaText(int delta)
{
    // QString::number already prints the minus, so only the other values need a "+": -3 gives
    // "-3", 0 gives "+0", 5 gives "+5".
    return delta < 0 ? QString::number(delta) : QStringLiteral("+%1").arg(delta);
}

QString DriverLicensePointsHistoryViewController::deltaColour(int delta)
{
    // The colour comes back as a "#rrggbb" name. Zero counts as a gain and is green.
    return delta < 0 ? QColor::fromRgbF(0.8f, 0.1f, 0.1f).name() : QColor::fromRgbF(0.1f, 0.8f, 0.1f).name();
}

QList<QVariantMap> DriverLicensePointsHistoryViewController::rows() const
{
    QList<QVariantMap> list;
    for (const DriverLicenseHistoryEntry &e : summary().history.events())
        list.append({{"description", e.eventDescription.value_or(QString())},
                     {"cause", e.cause.value_or(QString())},
                     {"date", e.date.value_or(QString())},
                     {"points", deltaText(e.pointsDelta)},
                     {"pointsColour", deltaColour(e.pointsDelta)}});
    return list;
}

DriverRecordsMail::Mail DriverLicensePointsHistoryViewController::mail() const
{
    return DriverRecordsMail::history(summary().history.events());
}

/*
 * Lists the inspection centres from the profile summary held by the base class, one row per centre
 * with its name and city. A chosen row opens the detail page, passing the user name and the index
 * so that page can read the centre back from the store.
 */
#include "ui/portal/AssistanceCentersListViewController.h"

#include "ui/portal/PortalRows.h"

AssistanceCentersListViewController::AssistanceCentersListViewController(QObject *parent)
    : RecordListViewController(QStringLiteral("Impossibile inviale l'email"), parent)
{
}

QList<QVariantMap> AssistanceCentersListViewController::rows() const
{
    const QList<AssistanceCenterData> &centres = summary().general.assistanceCenters();
    // With no centres there is a single placeholder row, and selectRow() rejects every index
    // because the size is zero.
    if (centres.isEmpty())
        return {PortalRows::emptyRow(QStringLiteral("Nessun centro di assistenza trovato"))};
    QList<QVariantMap> list;
    for (const AssistanceCenterData &c : centres)
        list.append(PortalRows::row(c.name.value_or(QString()), c.city.value_or(QString()), QStringLiteral("motor.png"),
                                    true));
    return list;
}

void AssistanceCentersListViewController::selectRow(int index)
{
    if (index < 0 || index >= summary().general.assistanceCenters().size())
        return;
    // The index must follow the order of assistanceCenters(), since the detail page looks the
    // centre up again by position.
    emit openPage(QStringLiteral("qrc:/qml/ui/portal/AssistanceCenterDetailsViewController.qml"),
                  {{"userName", userName()}, {"centreIndex", index}});
}

DriverRecordsMail::Mail AssistanceCentersListViewController::mail() const
{
    return DriverRecordsMail::centres(summary().general.assistanceCenters());
}

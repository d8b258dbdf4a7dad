/*
 * Shows one inspection centre of a user's profile, picked by user name and by index into the
 * stored general data. Either setter reloads from the store, so the two can be set in any order;
 * until both point at an existing centre every row shows empty text. load() fills the six-field
 * model and the two-row action model and keeps a copy of the centre, which selectAction() reads
 * later for the map query or the phone number. A failed open is reported through alert.
 */
#include "ui/portal/AssistanceCenterDetailsViewController.h"

#include "store/DbManager.h"
#include "ui/common/UrlOpener.h"
#include "ui/portal/PortalRows.h"


AssistanceCenterDetailsViewController::AssistanceCenterDetailsViewController(QObject *parent)
    : QObject(parent)
{
}

void AssistanceCenterDetailsViewController::setUserName(const QString &userName)
{
    // An unchanged value returns early, so there is no reload and no centreChanged.
    if (m_userName == userName)
        return;
    m_userName = userName;
    load();
}

void AssistanceCenterDetailsViewController::setCentreIndex(int index)
{
    if (m_centreIndex == index)
        return;
    m_centreIndex = index;
    load();
}

void AssistanceCenterDetailsViewController::load()
{
    const std::optional<GeneralInfoPageData> general = DbManager::instance()->getGeneralDataForUser(m_userName);
    // No stored data, or an index out of range (such as the starting -1), gives a default centre
    // whose fields all read as empty strings.
    m_centre = general && m_centreIndex >= 0 && m_centreIndex < general->assistanceCenters().size()
                   ? general->assistanceCenters().at(m_centreIndex)
                   : AssistanceCenterData{};
    const AssistanceCenterData &c = m_centre;
    const auto field = [](const OptionalText &value, const char *name) {
        return PortalRows::row(value.value_or(QString()), QString::fromUtf8(name), {}, false, false);
    };
    m_rowModel.setRows(QList<QVariantMap>{field(c.name, "Nome"), field(c.province, "Provincia"), field(c.city, "Città"),
                                          field(c.address, "Indirizzo"), field(c.phoneNumber, "Numero di Telefono"),
                                          field(c.types, "Veicoli")});
    // The order of these rows must match selectAction(): row 0 is the map, row 1 the call.
    m_actionModel.setRows(QList<QVariantMap>{
        PortalRows::row(QStringLiteral("%1 %2").arg(c.address.value_or(QString()), c.city.value_or(QString())),
                        QStringLiteral("Vedi sulla mappa"), {}, true),
        PortalRows::row(c.phoneNumber.value_or(QString()), QStringLiteral("Chiama"), {}, true)});
    emit centreChanged();
}

QString AssistanceCenterDetailsViewController::mapQuery() const
{
    // City comes first here, while the map row shows address first: city "Roma" and address "Via X
    // 1" give "Roma Via X 1".
    return QStringLiteral("%1 %2").arg(m_centre.city.value_or(QString()), m_centre.address.value_or(QString()));
}

void AssistanceCenterDetailsViewController::selectAction(int index)
{
    if (index == 0) {
        const QString query = mapQuery();
        if (!UrlOpener::openMapSearch(query))
            emit alert(UrlOpener::mapFailureTitle(), UrlOpener::mapFailureMessage(query));
    } else if (index == 1) {
        const QString number = m_centre.phoneNumber.value_or(QString());
        if (!UrlOpener::call(number))
            emit alert(UrlOpener::callFailureTitle(), UrlOpener::callFailureMessage(number));
    }
}

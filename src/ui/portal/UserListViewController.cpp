/*
 * Backs the profiles tab: reload() reads the user names from the store and builds one row per
 * profile with its points and last update. m_users keeps the same order as rowModel, so a row
 * index is also an index into m_users. Editing mode allows deletion and blocks opening profiles,
 * and it is switched off whenever the list becomes empty. The two menu rows are fixed at
 * construction.
 */
#include "ui/portal/UserListViewController.h"

#include "core/Logging.h"
#include "core/PageViewReporter.h"
#include "store/DbManager.h"
#include "ui/portal/PortalRows.h"

#include <QDateTime>

UserListViewController::UserListViewController(QObject *parent)
    : QObject(parent)
{
    // selectMenuRow relies on this order: index 0 is the new profile, index 1 the registration.
    m_menuModel.setRows(QList<QVariantMap>{
        PortalRows::row(QStringLiteral("Crea nuovo profilo"), {}, QStringLiteral("add-user.png"), true),
        PortalRows::row(QStringLiteral("Registrati sul portale"), {}, QStringLiteral("register-user.png"), true)});
}

QString UserListViewController::menuFooter() const
{
    return QStringLiteral("'Crea nuovo profilo': accedi al Portale dell'Automobilista.\n"
                          "'Registrati sul portale': se non sei ancora registrato.");
}

QString UserListViewController::profilesFooter() const
{
    // With no profiles the footer is empty.
    if (m_users.isEmpty())
        return {};
    return QStringLiteral("Le informazioni sul bollo vengono aggiornate manualmente cliccando sull'icona in alto a "
                          "destra del \"Dettaglio Bollo\".\n E' necessaria una connessione ad internet.");
}

void UserListViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("UserListViewController"));
    reload();
}

void UserListViewController::reload()
{
    DbManager *db = DbManager::instance();
    m_users = db->getUsersList();
    QList<QVariantMap> rows;
    for (const QString &user : std::as_const(m_users)) {
        // A negative point count shows as "ND"; for example -1 with no stored date gives "Punti:
        // ND · Agg. mai".
        const int points = db->getDriverLicensePointsForUser(user);
        // A missing date, or 0, shows as "mai"; any other value is shown as a local
        // day/month/year.
        const double last = db->getLastUpdateDateForUser(user).value_or(0.0);
        const QString pointsText = points < 0 ? QStringLiteral("ND") : QString::number(points);
        const QString lastText =
            last > 0 ? QDateTime::fromSecsSinceEpoch(qint64(last)).toString(QStringLiteral("dd/MM/yyyy"))
                     : QStringLiteral("mai");
        QVariantMap row = PortalRows::row(PortalRows::holderName(user),
                                          QStringLiteral("Profilo Utente\nPunti: %1 · Agg. %2")
                                              .arg(pointsText, lastText),
                                          QStringLiteral("user.png"), true);
        // The row also carries the user name, because the title may be the holder's name rather
        // than the profile's key.
        row.insert("userName", user);
        rows.append(row);
    }
    m_rowModel.setRows(rows);
    // Deleting the last profile ends editing here too, since editEnabled is then false.
    if (m_users.isEmpty())
        setEditing(false);
    emit rowsChanged();
}

void UserListViewController::selectMenuRow(int index)
{
    if (index == 0) {
        emit openPage(QStringLiteral("qrc:/qml/ui/portal/UserNewViewController.qml"), {});
    } else if (index == 1) {
        QString title, message;
        if (!PortalRows::openRegistrationPage(&title, &message))
            emit alert(title, message);
    }
}

void UserListViewController::selectRow(int index)
{
    // In editing mode taps on profile rows are ignored, so deleting cannot also open the overview.
    if (index < 0 || index >= m_users.size() || m_editing)
        return;
    emit openPage(QStringLiteral("qrc:/qml/ui/portal/UserDetailsMainViewController.qml"),
                  {{"userName", m_users.at(index)}});
}

void UserListViewController::toggleEditing()
{
    // Editing can always be switched off, but it is switched on only when there is at least one
    // profile.
    if (!m_editing && m_users.isEmpty())
        return;
    setEditing(!m_editing);
}

void UserListViewController::deleteRow(int index)
{
    if (!m_editing || index < 0 || index >= m_users.size())
        return;
    const QString user = m_users.at(index);
    // With one profile left, editing ends before the removal.
    if (m_users.size() == 1)
        setEditing(false);
    // A failed removal is only logged; the list is still read again from the store, so a profile
    // that remains stays listed.
    if (!DbManager::instance()->removeAllDataForUser(user))
        qCWarning(lcUi, "Removing profile %s did not complete", qPrintable(user));
    reload();
}

void UserListViewController::setEditing(bool editing)
{
    // An unchanged value emits nothing.
    if (m_editing == editing)
        return;
    m_editing = editing;
    emit editingChanged();
}

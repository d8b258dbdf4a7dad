/*
 * The deadlines tab. It lists pending or completed deadlines (segment 0 or 1) below an "add" row,
 * queues dialogs and shows them one at a time, and acts on each answer by its tag. When some
 * profiles' data are stale and the user agrees, it refreshes them one user after another, showing
 * a progress row per user in place of the list. Driver notifications for the user being updated
 * advance the run, and after the last user stopUpdate removes the observers and reloads. Every row
 * rebuild goes through the rowsChanged handler, which reads either m_progressRows or
 * m_expirationsList.
 */
#include "ui/deadlines/ScadenzeViewController.h"

#include "core/AppConfig.h"
#include "core/NotificationCenter.h"
#include "core/PageViewReporter.h"
#include "platform/DeadlineBadge.h"
#include "platform/MailAccount.h"
#include "platform/MailAvailability.h"
#include "portal/DriverInfoManager.h"
#include "portal/HttpGetter.h"
#include "store/DbManager.h"
#include "ui/common/EmailHelper.h"
#include "ui/deadlines/ExpirationCell.h"


namespace {
// The notification that drives reloads of the list and the badge.
const QString kExpirationsChanged = QStringLiteral("expirationsDataChangedNotification");

QString htmlEscaped(const QString &text)
{
    // Every text put into the mail HTML passes through here, the image URL included.
    return text.toHtmlEscaped();
}

// The colour of a deadline's description in the mail, by urgency class.
QString mailColour(int status)
{
    switch (status) {
    case Expiration::Warning:
        return QStringLiteral("#AAAA00");
    case Expiration::Urgent:
        return QStringLiteral("#880000");
    case Expiration::Expired:
        return QStringLiteral("#DD0000");
    case Expiration::Completed:
        return QStringLiteral("#888888");
    default:
        return QStringLiteral("#008800");
    }
}
} // namespace

ScadenzeViewController::ScadenzeViewController(QObject *parent)
    : QObject(parent)
{
    // Code elsewhere only emits rowsChanged; this handler alone fills the row model.
    connect(this, &ScadenzeViewController::rowsChanged, this, [this] {
        // During an update the progress rows replace the whole list, add row included.
        if (m_updatingInformations) {
            m_rowModel.setRows(m_progressRows);
            return;
        }
        // Row 0 adds a deadline; then one cell per deadline.
        QList<QVariantMap> rows{{{"kind", "add"}, {"title", QStringLiteral("Nuova scadenza")},
                                 {"detail", QStringLiteral("Aggiungi manualmente")},
                                 {"image", QStringLiteral("expiration_add.png")}}};
        for (const Expiration &e : std::as_const(m_expirationsList)) {
            QVariantMap cell = ExpirationCell::cellData(e);
            // The "kind" key lets selection and drawing tell deadline cells from the add row.
            cell.insert(QStringLiteral("kind"), QStringLiteral("deadline"));
            rows.append(cell);
        }
        m_rowModel.setRows(rows);
    });
    // The list follows every change of the deadlines for the life of the screen.
    NotificationCenter::defaultCenter().addObserver(this, kExpirationsChanged, [this](const Notification &) {
        DeadlineBadge::instance()->update();
        if (m_listShown && !m_updatingInformations)
            reloadList();
    });
    // Badge changes are relayed as this object's badgeChanged.
    connect(DeadlineBadge::instance(), &DeadlineBadge::countChanged, this, &ScadenzeViewController::badgeChanged);
    DeadlineBadge::instance()->update();
}

ScadenzeViewController::~ScadenzeViewController()
{
    // A request still running is cancelled when the controller is destroyed.
    if (m_userGetter)
        m_userGetter->cancelRequest();
}

void ScadenzeViewController::setSegment(int segment)
{
    // Any value other than 1 becomes 0.
    segment = segment == 1 ? 1 : 0;
    if (segment == m_segment)
        return;
    m_segment = segment;
    emit segmentChanged();
    // During an update the reload waits; stopUpdate reloads with the segment then current.
    if (!m_updatingInformations)
        reloadList();
}

QString ScadenzeViewController::footerText() const
{
    return QStringLiteral("Le scadenze del Bollo devono essere aggiornate\n manualmente in \"Dettaglio Bollo\"");
}

QString ScadenzeViewController::emptyText() const
{
    // The empty text appears only for a shown, empty list outside an update.
    if (m_updatingInformations || !m_listShown || !m_expirationsList.isEmpty())
        return QString();
    return m_segment == 0 ? QStringLiteral("Nessuna scadenza in corso.") : QStringLiteral("Nessuna scadenza completata.");
}

QString ScadenzeViewController::badgeText() const
{
    return DeadlineBadge::instance()->badgeText();
}

QVariantMap ScadenzeViewController::dialog() const
{
    // Only the front of the queue is exposed.
    if (m_dialogs.isEmpty())
        return {};
    const Dialog &d = m_dialogs.first();
    return {{"tag", d.tag}, {"title", d.title}, {"message", d.message}, {"buttons", d.buttons}};
}

void ScadenzeViewController::showDialog(const QString &tag, const QString &title, const QString &message,
                                        const QStringList &buttons)
{
    m_dialogs.append({tag, title, message, buttons});
    // Only the first queued dialog signals. Later ones wait until answerDialog removes the front
    // and signals again; the tax reminder and the update question queued by one load are shown in
    // turn.
    if (m_dialogs.size() == 1)
        emit dialogChanged();
}

void ScadenzeViewController::answerDialog(int button)
{
    if (m_dialogs.isEmpty())
        return;
    // The answered dialog is removed before acting, so a dialog its action queues lands behind any
    // still waiting.
    const Dialog answered = m_dialogs.takeFirst();
    emit dialogChanged();
    if (answered.tag == QLatin1String("firstUse")) {
        // The first-use note, once answered, records its flag and then carries on with the load
        // that viewDidAppear skipped.
        DbManager::instance()->checkHasEnteredRodidariFlag();
        loadExpirations();
    } else if (answered.tag == QLatin1String("updateQuestion")) {
        // Button 1 is "Si", the second button of the question.
        if (button == 1) {
            startAutoUpdate();
        } else {
            // "No" shows the stored data without updating.
            m_errorsOccurred = false;
            reloadList();
        }
    } else if (answered.tag == QLatin1String("cancelled")) {
        // The cancel notice ends the run only once it is acknowledged, and stopUpdate then reloads
        // the list.
        stopUpdate();
    }
}

void ScadenzeViewController::viewDidAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("ScadenzeViewController"));
    DeadlineBadge::instance()->update();
    updateToolbar();
    // While an update runs or a dialog waits, nothing reloads, so the same question is not queued
    // twice.
    if (m_updatingInformations || !m_dialogs.isEmpty())
        return;
    if (DbManager::instance()->isFirstTimeInNewRodidari()) {
        showDialog(QStringLiteral("firstUse"), QStringLiteral("Info"),
                   QStringLiteral("Tutte le scadenze sono create come 'in corso'. Puoi segnarle come 'completate' nei dettagli."));
        return;
    }
    loadExpirations();
}

void ScadenzeViewController::viewDidDisappear()
{
    if (m_editing) {
        m_editing = false;
        emit editingChanged();
    }
    // An update in progress keeps its progress rows when the tab is left.
    if (m_updatingInformations)
        return;
    // Otherwise the list is dropped, so a hidden tab ignores change notifications and the next
    // appearance reads it afresh.
    m_listShown = false;
    m_expirationsList.clear();
    emit rowsChanged();
}

void ScadenzeViewController::loadExpirations()
{
    DriverInfoManager *manager = DriverInfoManager::instance();
    // Without the possibility to update, stored data are shown at once.
    if (!manager->canUpdateData()) {
        reloadList();
        return;
    }
    DbManager *db = DbManager::instance();
    m_usersThatNeedsDataUpdate.clear();
    for (const QString &user : db->getUsersList()) {
        if (manager->needDataUpdateForUser(user))
            m_usersThatNeedsDataUpdate.append(user);
    }
    bool staleTax = false;
    for (const QString &plate : db->getAllStoredPlatesInBolloData())
        staleTax = staleTax || manager->bolloDataNeedsUpateForPlate(plate);
    if (staleTax) {
        // Tax records are refreshed from the tax tab only: a reminder at the first such load and
        // then at every tenth.
        if (m_bolloCounter == 0)
            showDialog(QStringLiteral("taxReminder"), QStringLiteral("Attenzione"),
                       QStringLiteral("Per aggiornare le scadenze del bollo,\noccorre passare dal tab \"Bollo\""));
        // The counter moves only on loads that find stale tax data.
        m_bolloCounter = (m_bolloCounter + 1) % 10;
    }
    if (!m_usersThatNeedsDataUpdate.isEmpty()) {
        showDialog(QStringLiteral("updateQuestion"), QStringLiteral("Attenzione"),
                   QStringLiteral("Alcuni dei dati sulle scadenze potrebbero non essere aggiornati. E' consigliabile "
                                  "eseguire un aggiornamento, l'applicazione può aggiornare tutti i dati in modo "
                                  "automatico tuttavia l'operazione può richiedere fino a due minuti in caso di "
                                  "connessione lenta. Vuoi aggiornare i dati?"),
                   {QStringLiteral("No"), QStringLiteral("Si")});
        // The list is not shown until the question is answered.
        return;
    }
    m_errorsOccurred = false;
    reloadList();
}

void ScadenzeViewController::reloadList()
{
    // The load runs synchronously between the two loading changes.
    setLoading(true);
    filterExpirations();
    updateToolbar();
    setLoading(false);
}

void ScadenzeViewController::filterExpirations()
{
    DbManager *db = DbManager::instance();
    // Segment 0 shows pending deadlines, segment 1 completed ones.
    m_expirationsList = m_segment == 0 ? db->getUnfinishedExpirations() : db->getFinishedExpirations();
    m_listShown = true;
    redraw();
}

void ScadenzeViewController::updateToolbar()
{
    DbManager *db = DbManager::instance();
    // Both counts are read whatever the segment, and countsChanged fires only when one of them
    // differs.
    const int pending = int(db->getUnfinishedExpirations().size());
    const int completed = int(db->getFinishedExpirations().size());
    if (pending != m_pendingCount || completed != m_completedCount) {
        m_pendingCount = pending;
        m_completedCount = completed;
        emit countsChanged();
    }
}

void ScadenzeViewController::redraw()
{
    emit rowsChanged();
}

void ScadenzeViewController::setLoading(bool loading)
{
    if (m_loading != loading) {
        m_loading = loading;
        emit loadingChanged();
    }
}

void ScadenzeViewController::selectRow(int index)
{
    if (m_updatingInformations)
        return;
    if (index == 0) {
        // -1 asks for a new deadline.
        emit openNewExpiration(-1);
        return;
    }
    // Deadline rows start at index 1, after the add row, so a deadline sits at index - 1 in the
    // list.
    if (index < 1 || index > m_expirationsList.size())
        return;
    emit openExpirationActions(m_expirationsList.at(index - 1).identifier());
}

void ScadenzeViewController::toggleEditing()
{
    if (m_updatingInformations)
        return;
    m_editing = !m_editing;
    emit editingChanged();
}

void ScadenzeViewController::deleteRow(int index)
{
    if (m_updatingInformations || index < 1 || index > m_expirationsList.size())
        return;
    const Expiration &e = m_expirationsList.at(index - 1);
    // Automatic deadlines cannot be deleted from the list.
    if (!e.setByUser())
        return;
    // The result is not checked; the reload shows what is actually stored.
    DbManager::instance()->deleteUserSetExpirationWithId(e.identifier());
    reloadList();
}

// --- update of every stale profile ---

void ScadenzeViewController::startAutoUpdate()
{
    // With no stale user there is nothing to run, and the list is simply shown.
    if (m_usersThatNeedsDataUpdate.isEmpty()) {
        reloadList();
        return;
    }
    DbManager *db = DbManager::instance();
    m_editing = false;
    emit editingChanged();
    m_errorsOccurred = false;
    m_progressRows.clear();
    for (const QString &user : std::as_const(m_usersThatNeedsDataUpdate)) {
        // A user without a stored real name is shown by username.
        QString name = db->getRealNameForUserWithUsername(user);
        m_progressRows.append({{"kind", "progress"},
                               {"title", name.isEmpty() ? user : name},
                               {"detail", QStringLiteral("Attendere...")},
                               {"image", QStringLiteral("user.png")},
                               {"accessory", QStringLiteral("spinner")}});
    }
    // The flag is set before rowsChanged so the handler draws the progress rows.
    m_updatingInformations = true;
    emit updatingChanged();
    emit titleChanged();
    emit rowsChanged();

    NotificationCenter &center = NotificationCenter::defaultCenter();
    // stopUpdate removes observers for this same list of names, so the two lists must match.
    const QStringList names{DriverInfoManager::progressNotificationNames().value(0),
                            DriverNotifications::driverDataUpdated, DriverNotifications::driverDataError,
                            DriverNotifications::loginError, DriverNotifications::connectionError};
    // Observers are added only here, at the start of a run.
    for (const QString &name : names)
        center.addObserver(this, name, [this](const Notification &n) { onUpdateEvent(n); });

    m_userBeingUpdated = 0;
    updateCurrentUser();
}

void ScadenzeViewController::updateCurrentUser()
{
    // m_userBeingUpdated must be in range; both callers ensure it.
    const QString user = m_usersThatNeedsDataUpdate.at(m_userBeingUpdated);
    setProgress(m_userBeingUpdated, QStringLiteral("Aggiornamento dati utente..."), QStringLiteral("spinner"));
    const std::optional<QString> password = DbManager::instance()->getPasswordForUser(user);
    // A user with no stored password is tried with an empty one.
    m_userGetter = DriverInfoManager::instance()->updateDataForUser(user, password.value_or(QString()));
}

void ScadenzeViewController::setProgress(int index, const QString &detail, const QString &accessory)
{
    if (index < 0 || index >= m_progressRows.size())
        return;
    m_progressRows[index].insert(QStringLiteral("detail"), detail);
    m_progressRows[index].insert(QStringLiteral("accessory"), accessory);
    emit rowsChanged();
}

void ScadenzeViewController::onUpdateEvent(const Notification &n)
{
    // After a cancel the index equals the list size, so late outcomes are dropped here.
    if (!m_updatingInformations || m_userBeingUpdated >= m_usersThatNeedsDataUpdate.size())
        return;
    const QString user = n.userInfo.value(PortalKeys::userNameDataKey).toString();
    // Notifications about a plate, without a username, or for another user are ignored.
    if (n.userInfo.contains(QStringLiteral("plateDataKey")) || !n.userInfo.contains(PortalKeys::userNameDataKey)
        || user != m_usersThatNeedsDataUpdate.at(m_userBeingUpdated))
        return;
    // A progress notice only refreshes the row and does not advance the run.
    if (n.name == DriverInfoManager::progressNotificationNames().value(0)) {
        setProgress(m_userBeingUpdated, QStringLiteral("Aggiornamento dati utente..."), QStringLiteral("spinner"));
        return;
    }
    if (n.name == DriverNotifications::driverDataUpdated) {
        setProgress(m_userBeingUpdated, QStringLiteral("Dati aggiornati"), QStringLiteral("success.png"));
    } else {
        m_errorsOccurred = true;
        // Any failure other than login or data errors is reported as a connection error.
        const QString detail = n.name == DriverNotifications::loginError ? QStringLiteral("Errore di accesso")
                               : n.name == DriverNotifications::driverDataError ? QStringLiteral("Dati non validi")
                                                                                : QStringLiteral("Errore di connessione");
        setProgress(m_userBeingUpdated, detail, QStringLiteral("error.png"));
    }
    updateNextUserOrFinish();
}

void ScadenzeViewController::updateNextUserOrFinish()
{
    // The finished request is released before the next user starts.
    m_userGetter.reset();
    ++m_userBeingUpdated;
    if (m_userBeingUpdated >= m_usersThatNeedsDataUpdate.size()) {
        checkIfAllUpdatesAreFinished();
        return;
    }
    updateCurrentUser();
}

void ScadenzeViewController::checkIfAllUpdatesAreFinished()
{
    if (m_userBeingUpdated < m_usersThatNeedsDataUpdate.size())
        return;
    // The flag is copied because stopUpdate clears it.
    const bool errors = m_errorsOccurred;
    stopUpdate();
    // Any error is reported only after the list is back.
    if (errors)
        showDialog(QStringLiteral("partialFailure"), QStringLiteral("Attenzione"),
                   QStringLiteral("Non è stato possibile aggiornare alcune informazioni."));
}

void ScadenzeViewController::cancelButtonAction()
{
    if (!m_updatingInformations)
        return;
    if (m_userGetter) {
        m_userGetter->cancelRequest();
        m_userGetter.reset();
    }
    // No further outcome counts for this run.
    m_userBeingUpdated = int(m_usersThatNeedsDataUpdate.size());
    showDialog(QStringLiteral("cancelled"), QStringLiteral("Attenzione"),
               QStringLiteral("Non è stato completato l'aggiornamento."));
}

void ScadenzeViewController::stopUpdate()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    const QStringList names{DriverInfoManager::progressNotificationNames().value(0),
                            DriverNotifications::driverDataUpdated, DriverNotifications::driverDataError,
                            DriverNotifications::loginError, DriverNotifications::connectionError};
    for (const QString &name : names)
        center.removeObserver(this, name);
    // The reset flags and empty lists leave the controller ready for a new run.
    m_userGetter.reset();
    m_updatingInformations = false;
    m_errorsOccurred = false;
    m_userBeingUpdated = 0;
    m_usersThatNeedsDataUpdate.clear();
    m_progressRows.clear();
    emit updatingChanged();
    emit titleChanged();
    reloadList();
}

// --- mail ---

QString ScadenzeViewController::mailHtml(const QList<Expiration> &list)
{
    QString html = EmailHelper::getHeader();
    // The image URL gets exactly one slash, whether or not the configured base ends with one.
    const QString base = AppConfig::instance().value("links", "mail_images_base_url");
    const QString image = base.endsWith(QLatin1Char('/')) ? base + QStringLiteral("lista_scadenze.png")
                                                          : base + QStringLiteral("/lista_scadenze.png");
    html += QStringLiteral("<table><tr><td><img src='%1' /></td><td><span style='font-size:20px'><b>Lista "
                           "scadenze</b></span></td></tr></table><br>")
                .arg(htmlEscaped(image));
    for (const Expiration &e : list) {
        // Expired deadlines are marked with " !!!" after the description.
        const QString suffix = e.status() == Expiration::Expired ? QStringLiteral(" !!!") : QString();
        html += QStringLiteral("<span style='font-size:17px; color:%1'><b>%2%3</b></span><br>")
                    .arg(mailColour(e.status()), htmlEscaped(e.description()), suffix);
        // The action line is written only when the deadline has one.
        if (!e.action().isEmpty())
            html += QStringLiteral(" %1<br>").arg(htmlEscaped(e.action()));
        html += QStringLiteral("<br>");
    }
    html += EmailHelper::getFooter();
    return html;
}

void ScadenzeViewController::sendButtonAction()
{
    if (m_updatingInformations)
        return;
    // Without a usable mail account, the mail is replaced by a notice.
    if (!MailAvailability::canSendMail(MailAccount::load())) {
        showDialog(QStringLiteral("mailUnavailable"), QStringLiteral("Impossibile inviare e-mail"),
                   QStringLiteral("Al momento non puoi inviare i dati tramite e-mail. Probabilmente non ci sono "
                                  "account di posta configurati sul telefono."));
        return;
    }
    // The mail holds the list as it is shown, that is the current segment, and has an empty
    // recipient.
    emit openMailComposer({{"to", QString()}, {"subject", mailSubject()}, {"htmlBody", mailHtml(m_expirationsList)},
                           {"failureTitle", QStringLiteral("Impossibile inviale l'email")}});
}

#pragma once

#include "records/Expiration.h"
#include "ui/common/RowListModel.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class HttpGetter;
struct Notification;

// The deadlines tab: pending and completed deadlines with their urgency bands, the first-use
// notice, the stale-data question with the update of every stale profile in one run, the tax
// reminder, the mail of the shown list. Alerts and questions go one at a time through `dialog`;
// the page answers them with answerDialog().
class ScadenzeViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ScadenzeViewModel)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int segment READ segment WRITE setSegment NOTIFY segmentChanged)
    Q_PROPERTY(QString pendingSegmentText READ pendingSegmentText NOTIFY countsChanged)
    Q_PROPERTY(QString completedSegmentText READ completedSegmentText NOTIFY countsChanged)
    Q_PROPERTY(bool updatingInformations READ updatingInformations NOTIFY updatingChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(QString editButtonText READ editButtonText NOTIFY editingChanged)
    Q_PROPERTY(QString footerText READ footerText CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY rowsChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY badgeChanged)
    Q_PROPERTY(QVariantMap dialog READ dialog NOTIFY dialogChanged)
public:
    explicit ScadenzeViewController(QObject *parent = nullptr);
    ~ScadenzeViewController() override;

    QString title() const { return m_updatingInformations ? QStringLiteral("Aggiornamento...") : QStringLiteral("Scadenze"); }
    RowListModel *rowModel() { return &m_rowModel; }
    bool loading() const { return m_loading; }
    int segment() const { return m_segment; }
    void setSegment(int segment);
    QString pendingSegmentText() const { return QStringLiteral("In corso (%1)").arg(m_pendingCount); }
    QString completedSegmentText() const { return QStringLiteral("Completate (%1)").arg(m_completedCount); }
    bool updatingInformations() const { return m_updatingInformations; }
    bool editing() const { return m_editing; }
    QString editButtonText() const { return m_editing ? QStringLiteral("Fatto") : QStringLiteral("Modifica"); }
    QString footerText() const;
    QString emptyText() const;
    QString badgeText() const;
    QVariantMap dialog() const;

    const QList<Expiration> &expirationsList() const { return m_expirationsList; }
    int bolloCounter() const { return m_bolloCounter; }
    QStringList usersThatNeedsDataUpdate() const { return m_usersThatNeedsDataUpdate; }

    // The screen came on screen: badge, counts, then the first-use notice or the loading.
    Q_INVOKABLE void viewDidAppear();
    // The screen left: the list is dropped, editing ends.
    Q_INVOKABLE void viewDidDisappear();
    // Reads the selected segment's list from the store (no questions asked).
    Q_INVOKABLE void reloadList();
    // The button of the shown dialog (0 the first).
    Q_INVOKABLE void answerDialog(int button);
    // A row of the list: 0 is "Nuova scadenza", then one per deadline.
    Q_INVOKABLE void selectRow(int index);
    Q_INVOKABLE void toggleEditing();
    Q_INVOKABLE void deleteRow(int index);
    Q_INVOKABLE void cancelButtonAction();
    Q_INVOKABLE void sendButtonAction();

    // The HTML body of the mail of `list` (header and footer of the common mail frame around it).
    static QString mailHtml(const QList<Expiration> &list);
    static QString mailSubject() { return QStringLiteral("Lista scadenze - by Motorina per iPhone"); }

signals:
    void titleChanged();
    void loadingChanged();
    void segmentChanged();
    void countsChanged();
    void updatingChanged();
    void editingChanged();
    void rowsChanged();
    void badgeChanged();
    void dialogChanged();
    // Navigation: the new/edit screen (-1 for a new deadline) and the actions screen.
    void openNewExpiration(int expirationId);
    void openExpirationActions(int expirationId);
    // The mail composer with {to, subject, htmlBody}.
    void openMailComposer(const QVariantMap &properties);

private:
    struct Dialog {
        QString tag;
        QString title;
        QString message;
        QStringList buttons;
    };
    void showDialog(const QString &tag, const QString &title, const QString &message,
                    const QStringList &buttons = {QStringLiteral("OK")});
    void loadExpirations();
    void filterExpirations();
    void updateToolbar();
    void redraw();
    void startAutoUpdate();
    void updateCurrentUser();
    void updateNextUserOrFinish();
    void checkIfAllUpdatesAreFinished();
    void stopUpdate();
    void setProgress(int index, const QString &detail, const QString &accessory);
    void onUpdateEvent(const Notification &notification);
    void setLoading(bool loading);

    RowListModel m_rowModel;
    int m_segment = 0;
    int m_pendingCount = 0;
    int m_completedCount = 0;
    QList<Expiration> m_expirationsList;
    bool m_listShown = false;
    bool m_loading = false;
    bool m_editing = false;
    bool m_updatingInformations = false;
    bool m_errorsOccurred = false;
    QStringList m_usersThatNeedsDataUpdate;
    QList<QVariantMap> m_progressRows;
    int m_userBeingUpdated = 0;
    int m_bolloCounter = 0;
    std::shared_ptr<HttpGetter> m_userGetter;
    QList<Dialog> m_dialogs;
};

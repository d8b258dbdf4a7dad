#pragma once

#include "portal/ProfileSummary.h"
#include "ui/common/RowListModel.h"
#include "ui/portal/DriverRecordsMail.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the three record lists of a profile share: the profile's user name, the records read
// again from the store each time the screen is shown, the rows, and the mail button.
class RecordListViewController : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(QString sectionHeader READ sectionHeader CONSTANT)
    Q_PROPERTY(int rowHeight READ rowHeight CONSTANT)
    // The list reads the store at once; the mail goes from the composer screen.
    Q_PROPERTY(bool loading READ loading CONSTANT)
public:
    QString userName() const { return m_userName; }
    void setUserName(const QString &userName);
    virtual QString title() const = 0;
    virtual QString sectionHeader() const { return {}; }
    virtual int rowHeight() const { return 70; }
    RowListModel *rowModel() { return &m_rowModel; }
    bool loading() const { return false; }
    const ProfileSummary &summary() const { return m_summary; }

    // The screen is shown: reads the records again.
    Q_INVOKABLE void viewWillAppear();
    Q_INVOKABLE void reload();
    Q_INVOKABLE virtual void selectRow(int index) { Q_UNUSED(index) }
    // The mail button: the list as an HTML mail.
    Q_INVOKABLE void mailList();

signals:
    void userNameChanged();
    void alert(const QString &title, const QString &message);
    void openPage(const QString &page, const QVariantMap &properties);

protected:
    RecordListViewController(const QString &mailFailureTitle, QObject *parent);
    virtual QList<QVariantMap> rows() const = 0;
    virtual DriverRecordsMail::Mail mail() const = 0;
    virtual void reportPageView() {}

private:
    QString m_userName;
    ProfileSummary m_summary;
    RowListModel m_rowModel;
    RecordsMailSender m_mail;
};

#pragma once

#include "records/DriverRecords.h"
#include "ui/common/RowListModel.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// One inspection centre: its six fields, and two rows that open the address on the map service
// and call the phone number.
class AssistanceCenterDetailsViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AssistanceCenterDetailsViewModel)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY centreChanged)
    Q_PROPERTY(int centreIndex READ centreIndex WRITE setCentreIndex NOTIFY centreChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(RowListModel *actionModel READ actionModel CONSTANT)
    Q_PROPERTY(bool loading READ loading CONSTANT)
public:
    explicit AssistanceCenterDetailsViewController(QObject *parent = nullptr);

    QString userName() const { return m_userName; }
    void setUserName(const QString &userName);
    int centreIndex() const { return m_centreIndex; }
    void setCentreIndex(int index);
    QString title() const { return QStringLiteral("Dettagli"); }
    RowListModel *rowModel() { return &m_rowModel; }
    RowListModel *actionModel() { return &m_actionModel; }
    bool loading() const { return false; }
    const AssistanceCenterData &centre() const { return m_centre; }

    // The text searched on the map service: city, a blank, address.
    QString mapQuery() const;

    // Action 0 opens the map search, action 1 calls the number.
    Q_INVOKABLE void selectAction(int index);

signals:
    void centreChanged();
    void alert(const QString &title, const QString &message);

private:
    void load();

    QString m_userName;
    int m_centreIndex = -1;
    AssistanceCenterData m_centre;
    RowListModel m_rowModel;
    RowListModel m_actionModel;
};

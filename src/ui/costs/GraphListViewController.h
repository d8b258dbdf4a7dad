/*
 * Declares the chart-list object for QML; licensePlate is a MEMBER property, so a QML write stores
 * into m_licensePlate and Qt emits licensePlateChanged when the value changes.
 */
#pragma once

#include "ui/common/RowListModel.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The list of a vehicle's charts: by category (pie) and by month (bars).
class GraphListViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(GraphListViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString licensePlate MEMBER m_licensePlate NOTIFY licensePlateChanged)
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(bool loading READ loading CONSTANT)
public:
    explicit GraphListViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Grafici"); }
    // Returns the model this object owns; it lives exactly as long as the controller.
    RowListModel *rowModel() { return &m_rowModel; }
    bool loading() const { return false; }

    Q_INVOKABLE void viewWillAppear();
    // Row 0 opens the pie chart, row 1 the bar chart; any other row is ignored.
    Q_INVOKABLE void selectRow(int row);

signals:
    void licensePlateChanged();
    void openPage(const QString &page, const QVariantMap &properties);

private:
    RowListModel m_rowModel;
    QString m_licensePlate;
};

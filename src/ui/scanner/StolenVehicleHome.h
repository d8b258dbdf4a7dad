#pragma once

#include "ui/common/RowListModel.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The home of the stolen-vehicle tab: the live scanner, the plate search and the chassis search,
// one row each.
class StolenVehicleHome : public QObject
{
    Q_OBJECT
    // The page StolenVehicleHome.qml carries the screen's name, this view model the one below.
    QML_NAMED_ELEMENT(StolenVehicleHomeModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(int rowHeight READ rowHeight CONSTANT)
public:
    explicit StolenVehicleHome(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Furti"); }
    RowListModel *rowModel() { return &m_rowModel; }
    int rowHeight() const { return 99; }

    Q_INVOKABLE void viewWillAppear();
    // Opens the screen of the row (openPage with its address and properties); a screen missing
    // from the build opens nothing.
    Q_INVOKABLE void selectRow(int index);

signals:
    void openPage(const QUrl &url, const QVariantMap &properties);

private:
    RowListModel m_rowModel;
};

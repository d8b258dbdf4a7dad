#pragma once

#include "records/CostsGroup.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A vehicle's costs by month (at most the last 12 months with costs): one bar per month, and the
// month's totals by category when its bar is tapped.
class BarViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(BarViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString licensePlate READ licensePlate WRITE setLicensePlate NOTIFY licensePlateChanged)
    Q_PROPERTY(QVariantList values READ values NOTIFY dataChanged)
    Q_PROPERTY(QStringList labels READ labels NOTIFY dataChanged)
    Q_PROPERTY(double yMax READ yMax NOTIFY dataChanged)
    // The value axis labels: {label: "100€", value: 100}, from 0 up to the top, about five.
    Q_PROPERTY(QVariantList yTicks READ yTicks NOTIFY dataChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY dataChanged)
    Q_PROPERTY(QString overlayTitle READ overlayTitle NOTIFY overlayChanged)
    Q_PROPERTY(QString overlayBody READ overlayBody NOTIFY overlayChanged)
    Q_PROPERTY(QString overlayTotal READ overlayTotal NOTIFY overlayChanged)
    Q_PROPERTY(bool loading READ loading CONSTANT)
public:
    explicit BarViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Costi mensili"); }
    QString licensePlate() const { return m_licensePlate; }
    void setLicensePlate(const QString &plate);
    QVariantList values() const;
    QStringList labels() const;
    // The top of the value axis: 1.02 times the largest month (1 when there is none).
    double yMax() const;
    QVariantList yTicks() const;
    // Shown over the empty chart of a vehicle without costs.
    QString emptyText() const;
    QString overlayTitle() const { return m_overlayTitle; }
    QString overlayBody() const { return m_overlayBody; }
    QString overlayTotal() const { return m_overlayTotal; }
    bool loading() const { return false; }
    const QList<CostsGroup> &costsGroupList() const { return m_groups; }

    Q_INVOKABLE void viewWillAppear();
    Q_INVOKABLE void load();
    // A tap on the bar of month `index` (oldest first).
    Q_INVOKABLE void selectBar(int index);

signals:
    void licensePlateChanged();
    void dataChanged();
    void overlayChanged();

private:
    QString m_licensePlate;
    QList<CostsGroup> m_groups;
    QString m_overlayTitle;
    QString m_overlayBody;
    QString m_overlayTotal;
};

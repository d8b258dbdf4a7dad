#pragma once

#include "costs/FuelAnalysisHelper.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A vehicle's fuel consumption: the newest interval's figures (L/100 km, km/L, €/km), the last
// intervals as bars, and the comparison with another vehicle or a reference one as a line.
class FuelAnalysisViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FuelAnalysisViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString licensePlate READ licensePlate WRITE setLicensePlate NOTIFY licensePlateChanged)
    Q_PROPERTY(QString litresPer100KmLabel READ litresPer100KmLabel NOTIFY dataChanged)
    Q_PROPERTY(QString kmsPerLitreLabel READ kmsPerLitreLabel NOTIFY dataChanged)
    Q_PROPERTY(QString eurPerKmLabel READ eurPerKmLabel NOTIFY dataChanged)
    Q_PROPERTY(bool compareEnabled READ compareEnabled NOTIFY dataChanged)
    Q_PROPERTY(QString compareLabel READ compareLabel NOTIFY comparisonChanged)
    Q_PROPERTY(QString comparisonSelectedName READ comparisonSelectedName NOTIFY comparisonChanged)
    Q_PROPERTY(double comparisonSelectedValue READ comparisonSelectedValue NOTIFY comparisonChanged)
    // The bars, oldest first: one map per interval (title, value, overlayTitle, overlayBody, overlayTotal).
    Q_PROPERTY(QVariantList items READ items NOTIFY dataChanged)
    Q_PROPERTY(QStringList labels READ labels NOTIFY dataChanged)
    Q_PROPERTY(QVariantList values READ values NOTIFY dataChanged)
    Q_PROPERTY(double yMin READ yMin NOTIFY rangeChanged)
    Q_PROPERTY(double yMax READ yMax NOTIFY rangeChanged)
    // The comparison value the chart draws as a line; 0 for none.
    Q_PROPERTY(double comparisonLine READ comparisonLine NOTIFY rangeChanged)
    Q_PROPERTY(QString overlayTitle READ overlayTitle NOTIFY overlayChanged)
    Q_PROPERTY(QString overlayBody READ overlayBody NOTIFY overlayChanged)
    Q_PROPERTY(QString overlayTotal READ overlayTotal NOTIFY overlayChanged)
    Q_PROPERTY(bool loading READ loading CONSTANT)
public:
    explicit FuelAnalysisViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Consumi carburante"); }
    QString licensePlate() const { return m_licensePlate; }
    void setLicensePlate(const QString &plate);
    QString litresPer100KmLabel() const { return m_summary.litresPer100KmLabel; }
    QString kmsPerLitreLabel() const { return m_summary.kmsPerLitreLabel; }
    QString eurPerKmLabel() const { return m_summary.eurPerKmLabel; }
    bool compareEnabled() const { return !m_items.isEmpty(); }
    QString compareLabel() const;
    QString comparisonSelectedName() const { return m_comparisonName; }
    double comparisonSelectedValue() const { return m_comparisonValue; }
    QVariantList items() const;
    QStringList labels() const;
    QVariantList values() const;
    double yMin() const;
    double yMax() const;
    double comparisonLine() const { return m_comparisonValue > 0 ? double(m_comparisonValue) : 0.0; }
    QString overlayTitle() const { return m_overlayTitle; }
    QString overlayBody() const { return m_overlayBody; }
    QString overlayTotal() const { return m_overlayTotal; }
    bool loading() const { return false; }

    // The value range of the chart: {start, length} over the bars and the comparison.
    static QPair<double, double> plotRange(const QList<FuelGraphItem> &items, float comparison);
    // The overlay body of an interval.
    static QString overlayBodyOf(const FuelGraphItem &item);

    // Each time the screen is shown: reads the refills and computes the intervals; the alert when
    // none can be measured.
    Q_INVOKABLE void viewWillAppear();
    Q_INVOKABLE void load();
    // Opens the comparison list.
    Q_INVOKABLE void compare();
    // From the comparison list: an empty name clears the comparison.
    Q_INVOKABLE void setComparisonWithName(const QString &name, double value);
    // A tap on bar `index` (oldest first).
    Q_INVOKABLE void selectBar(int index);

signals:
    void licensePlateChanged();
    void dataChanged();
    void comparisonChanged();
    void rangeChanged();
    void overlayChanged();
    void openPage(const QString &page, const QVariantMap &properties);
    void alert(const QString &title, const QString &message);

private:
    void showInsufficientData();

    QString m_licensePlate;
    FuelConsumptionSummary m_summary;
    QList<FuelGraphItem> m_items; // oldest first
    QString m_comparisonName;
    float m_comparisonValue = -1;
    QString m_overlayTitle;
    QString m_overlayBody;
    QString m_overlayTotal;
};

#pragma once

#include "records/MaintenanceTask.h"
#include "ui/common/RowListModel.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A vehicle's costs by category: the pie (one slice per category, labelled with its share when
// that is 3.3% or more), the table of category totals and the text shown when a slice is tapped.
class PieViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PieViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString licensePlate READ licensePlate WRITE setLicensePlate NOTIFY licensePlateChanged)
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    // One map per slice: name, value, color, label (empty for a small share).
    Q_PROPERTY(QVariantList slices READ slices NOTIFY dataChanged)
    Q_PROPERTY(QString sectionHeader READ sectionHeader CONSTANT)
    Q_PROPERTY(QString overlayText READ overlayText NOTIFY overlayChanged)
    Q_PROPERTY(bool loading READ loading CONSTANT)
public:
    explicit PieViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Costi Categorie"); }
    QString licensePlate() const { return m_licensePlate; }
    void setLicensePlate(const QString &plate);
    RowListModel *rowModel() { return &m_rowModel; }
    QVariantList slices() const;
    QString sectionHeader() const { return QStringLiteral("Costi per categoria"); }
    QString overlayText() const { return m_overlayText; }
    bool loading() const { return false; }
    const QList<MaintenanceTaskType> &taskTypeList() const { return m_types; }

    // The fill of slice `index`.
    static QColor sliceColor(int index);
    // The share of a category in percent, as the labels and the overlay count it.
    float percentOf(int index) const;

    Q_INVOKABLE void viewWillAppear();
    Q_INVOKABLE void load();
    // A tap on slice `index`: the overlay's text.
    Q_INVOKABLE void selectSlice(int index);

signals:
    void licensePlateChanged();
    void dataChanged();
    void overlayChanged();

private:
    RowListModel m_rowModel;
    QString m_licensePlate;
    QList<MaintenanceTaskType> m_types;
    QString m_overlayText;
};

#pragma once

#include "scanner/StolenVehiclePageData.h"
#include "ui/common/RowListModel.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The answer of the stolen-vehicle archive for one plate or chassis number. Asks again each time
// the screen comes into view; while waiting, a tap on the waiting row cancels the request. For a
// listed vehicle it offers the sighting report, which gets the record, the photos and the position.
class StolenVehicleResultViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(StolenVehicleResultModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString plate READ plate WRITE setPlate NOTIFY inputChanged)
    Q_PROPERTY(QString telaio READ telaio WRITE setTelaio NOTIFY inputChanged)
    Q_PROPERTY(QVariant gpsCoord READ gpsCoord WRITE setGpsCoord NOTIFY inputChanged)
    Q_PROPERTY(QVariant vehiclePhoto READ vehiclePhoto WRITE setVehiclePhoto NOTIFY inputChanged)
    Q_PROPERTY(QVariant platePhoto READ platePhoto WRITE setPlatePhoto NOTIFY inputChanged)
    Q_PROPERTY(bool plateLoaded READ plateLoaded NOTIFY stateChanged)
    // The spinner runs while the archive has not answered.
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool isStolen READ isStolen NOTIFY stateChanged)
    // Every row of both sections; each row names its section's header in "header".
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
public:
    explicit StolenVehicleResultViewController(QObject *parent = nullptr);
    ~StolenVehicleResultViewController() override;

    QString title() const { return QStringLiteral("Risultati ricerca"); }
    QString plate() const { return m_plate; }
    void setPlate(const QString &plate);
    QString telaio() const { return m_telaio; }
    void setTelaio(const QString &telaio);
    QVariant gpsCoord() const { return m_gpsCoord; }
    void setGpsCoord(const QVariant &coord);
    QVariant vehiclePhoto() const { return m_vehiclePhoto; }
    void setVehiclePhoto(const QVariant &photo);
    QVariant platePhoto() const { return m_platePhoto; }
    void setPlatePhoto(const QVariant &photo);
    bool plateLoaded() const { return m_plateLoaded; }
    bool loading() const { return m_loading; }
    bool isStolen() const { return m_info && m_info->isStolen; }
    RowListModel *rowModel() { return &m_rowModel; }
    const std::optional<StolenVehiclePageData> &info() const { return m_info; }

    // The screen came into view: waiting again, then the query (or the failure at once when the
    // input is too short).
    Q_INVOKABLE void viewDidAppear();
    // A tap on row `index` of the model.
    Q_INVOKABLE void selectRow(int index);

signals:
    void inputChanged();
    void stateChanged();
    // The report form's properties: the record, the photos and the position.
    void openReport(const QVariantMap &properties);

private:
    void answered(const StolenVehiclePageData &data);
    void failed();
    void reload();

    QString m_plate;
    QString m_telaio;
    QVariant m_gpsCoord;
    QVariant m_vehiclePhoto;
    QVariant m_platePhoto;
    std::optional<StolenVehiclePageData> m_info;
    bool m_plateLoaded = false;
    bool m_loading = false;
    RowListModel m_rowModel;
};

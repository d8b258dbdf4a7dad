#pragma once

#include "records/DriverRecords.h"
#include "ui/common/RowListModel.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

class HttpBolloInfoGetterByPlate;

// One vehicle of a profile: the links to its tax record and its cost log, and its ten fields.
class VehicleDetailsViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(VehicleDetailsViewModel)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY vehicleChanged)
    Q_PROPERTY(int vehicleIndex READ vehicleIndex WRITE setVehicleIndex NOTIFY vehicleChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    // Section 0: "Informazioni bollo", "Lista Costi".
    Q_PROPERTY(RowListModel *linkModel READ linkModel CONSTANT)
    // Section 1: the fields, value as title and field name as detail.
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    explicit VehicleDetailsViewController(QObject *parent = nullptr);
    ~VehicleDetailsViewController() override;

    QString userName() const { return m_userName; }
    void setUserName(const QString &userName);
    int vehicleIndex() const { return m_vehicleIndex; }
    void setVehicleIndex(int index);
    QString title() const { return QStringLiteral("Dettagli Veicolo"); }
    RowListModel *linkModel() { return &m_linkModel; }
    RowListModel *rowModel() { return &m_rowModel; }
    bool loading() const { return m_lookup != nullptr; }
    const VehicleData &vehicle() const { return m_vehicle; }
    int guessedCategory() const { return m_guessedCategory; }

    // The pause before the next category is tried after a tax lookup error (tests shorten it).
    static void setRetryDelay(std::chrono::milliseconds delay);

    // The screen is shown: reports the page view and observes the tax lookup's notices.
    Q_INVOKABLE void viewWillAppear();
    // The screen is hidden: the observation ends.
    Q_INVOKABLE void viewWillDisappear();
    // Link 0: the tax record (or a new lookup for the plate); link 1: the cost log of the plate.
    Q_INVOKABLE void selectLink(int index);

signals:
    void vehicleChanged();
    void loadingChanged();
    void alert(const QString &title, const QString &message);
    void openPage(const QString &page, const QVariantMap &properties);

private:
    void load();
    void setLinks(const QString &taxDetail);
    void onTaxDataError();
    void openFirst(const QStringList &pages, const QVariantMap &properties);

    QString m_userName;
    int m_vehicleIndex = -1;
    VehicleData m_vehicle;
    RowListModel m_linkModel;
    RowListModel m_rowModel;
    int m_guessedCategory = 0;
    std::shared_ptr<HttpBolloInfoGetterByPlate> m_lookup;
};

#pragma once

#include "ui/common/RowListModel.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The tax tab's root: the start of a new lookup and the plates whose tax has been looked up.
class BolloListViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(BolloListViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    // One row per stored plate: title (plate), detail ("Scadenza: ..."), image.
    Q_PROPERTY(RowListModel *plateModel READ plateModel CONSTANT)
    Q_PROPERTY(bool hasPlates READ hasPlates NOTIFY platesChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(QString editButtonTitle READ editButtonTitle NOTIFY editingChanged)
    Q_PROPERTY(QString newLookupTitle READ newLookupTitle CONSTANT)
    Q_PROPERTY(QString newLookupDetail READ newLookupDetail CONSTANT)
    Q_PROPERTY(QString platesHeader READ platesHeader CONSTANT)
    Q_PROPERTY(QString platesFooter READ platesFooter CONSTANT)
    // Under the new-lookup row while no plate is stored.
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString emptyDetail READ emptyDetail CONSTANT)
public:
    explicit BolloListViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Bollo"); }
    QString newLookupTitle() const { return QStringLiteral("Informazioni bollo"); }
    QString newLookupDetail() const { return QStringLiteral("Ricerca in base alla targa"); }
    QString platesHeader() const { return QStringLiteral("Ricerche effettuate"); }
    QString platesFooter() const;
    QString emptyText() const { return QStringLiteral("Nessuna targa cercata"); }
    QString emptyDetail() const
    {
        return QStringLiteral("Scegli \"Informazioni bollo\" per calcolare il bollo di un veicolo dalla sua targa.");
    }

    RowListModel *plateModel() { return &m_plateModel; }
    const QStringList &storedPlates() const { return m_storedPlates; }
    bool hasPlates() const { return !m_storedPlates.isEmpty(); }
    bool editing() const { return m_editing; }
    QString editButtonTitle() const { return m_editing ? QStringLiteral("Fatto") : QStringLiteral("Modifica"); }

    // The screen is shown: reads the stored plates again.
    Q_INVOKABLE void viewWillAppear();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void toggleEditing();
    // Removes the plate of row `index` with its record; the automatic deadlines are rebuilt.
    Q_INVOKABLE void deletePlate(int index);
    Q_INVOKABLE void selectPlate(int index);
    Q_INVOKABLE void selectNewLookup();

    // The picture of a plate's row: the vehicle photo kept by the cost log, else the tax icon.
    static QUrl imageForPlate(const QString &plate);

signals:
    void platesChanged();
    void editingChanged();
    void openDetails(const QVariantMap &properties);
    void openNewLookup();

private:
    RowListModel m_plateModel;
    QStringList m_storedPlates;
    bool m_editing = false;
};

#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Export and import of one vehicle's costs as a CSV file (the command-line tool's format).
class MaintenanceCsvViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MaintenanceCsvViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString licensePlate READ licensePlate WRITE setLicensePlate NOTIFY licensePlateChanged)
    // The file to write or read; starts as "<documents>/costi-<plate>.csv".
    Q_PROPERTY(QString filePath READ filePath WRITE setFilePath NOTIFY filePathChanged)
    Q_PROPERTY(QString explanation READ explanation CONSTANT)
    Q_PROPERTY(bool loading READ loading CONSTANT)
public:
    explicit MaintenanceCsvViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("File CSV"); }
    QString licensePlate() const { return m_licensePlate; }
    void setLicensePlate(const QString &plate);
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path);
    QString explanation() const;
    bool loading() const { return false; }

    // Writes the vehicle's costs to the file; the outcome as an alert.
    Q_INVOKABLE void exportFile();
    // Adds the costs of the file to the vehicle: all of them, or none when a line is wrong.
    Q_INVOKABLE void importFile();

signals:
    void licensePlateChanged();
    void filePathChanged();
    void alert(const QString &title, const QString &message);

private:
    QString localPath() const;

    QString m_licensePlate;
    QString m_filePath;
};

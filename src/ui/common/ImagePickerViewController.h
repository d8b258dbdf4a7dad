#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The choice of a photo from the computer: the file dialog's filter and the check of the file
// the user picked (a local file that Qt can read as an image).
class ImagePickerViewController : public QObject
{
    Q_OBJECT
    // In QML ImagePicker.qml carries the dialog, and this view model the one below.
    QML_NAMED_ELEMENT(ImagePickerModel)
    Q_PROPERTY(QStringList nameFilters READ nameFilters CONSTANT)
    Q_PROPERTY(QString dialogTitle READ dialogTitle CONSTANT)
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)
public:
    explicit ImagePickerViewController(QObject *parent = nullptr);

    // "Immagini (*.jpg *.jpeg *.png ...)" with the types this Qt reads, then "Tutti i file (*)".
    static QStringList nameFilters();
    QString dialogTitle() const { return QStringLiteral("Scegli una foto"); }
    // The user's pictures folder (home when there is none).
    static QUrl startFolder();

    // The user picked `file`: picked(path) for a readable image, otherwise alert().
    Q_INVOKABLE void choose(const QUrl &file);

signals:
    void picked(const QString &path);
    void alert(const QString &title, const QString &message);
};

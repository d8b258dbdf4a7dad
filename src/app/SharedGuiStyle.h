#pragma once

#include "QmlInstance.h"

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The shared look of lists and bars: bar tint, alternate row colour and the row marks.
// In QML the singleton SharedGuiStyle of Motorina.Style: the instance the app delegate hands over
// with QmlInstance<SharedGuiStyle>::set().
class SharedGuiStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor navigationBarColor READ getDefaultNavigationBarColor CONSTANT)
    Q_PROPERTY(QColor cellAlternateColor READ getCellAlternateColor CONSTANT)
    Q_PROPERTY(QUrl cellDisclosure READ getDefaultCellDisclosureAccessory CONSTANT)
    Q_PROPERTY(QUrl externalWebsiteDisclosure READ getExternalWebsiteCellDisclosureAccessory CONSTANT)
    Q_PROPERTY(QUrl facebookDisclosure READ getFacebookCellDisclosureAccessory CONSTANT)
public:
    // No default constructor: Qt 6.4 would build the QML singleton with it and never call create().
    explicit SharedGuiStyle(QObject *parent) : QObject(parent) {}

    static SharedGuiStyle *create(QQmlEngine *qml, QJSEngine *js) { return QmlInstance<SharedGuiStyle>::create(qml, js); }

    static QColor getDefaultNavigationBarColor() { return QColor::fromRgbF(0.5f, 0.0f, 0.0f, 1.0f); }
    static QColor getCellAlternateColor() { return QColor::fromRgbF(1.0f, 0.95f, 0.95f, 1.0f); }
    static QUrl getDefaultCellDisclosureAccessory() { return imageUrl("cell_disclosure.png"); }
    static QUrl getExternalWebsiteCellDisclosureAccessory() { return imageUrl("Internet.png"); }
    static QUrl getFacebookCellDisclosureAccessory() { return imageUrl("facebook.png"); }

    // Odd rows take the alternate colour, even rows pure white.
    Q_INVOKABLE static QColor rowColor(int index)
    {
        return index % 2 == 1 ? getCellAlternateColor() : QColor::fromRgbF(1, 1, 1, 1);
    }
    // An image the app carries, by file name.
    Q_INVOKABLE static QUrl imageUrl(const QString &name) { return QUrl("qrc:/images/" + name); }
};

#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Sets a PdfDocument's source. Qt 6.4's PdfDocument, on every change of its source, calls
// deleteLater() on a helper file it has not created yet (a null pointer), which prints
// "QCoreApplication::postEvent: Unexpected null receiver" each time a document opens or closes;
// nothing else goes wrong. The change is made here, with that one message of that one call left
// out of the log; every other message passes.
class PdfSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // document.source = url, without Qt's spurious warning.
    Q_INVOKABLE void assign(QObject *document, const QUrl &url);

    // The message left out while the source changes.
    static bool isSpurious(const QString &message);
};

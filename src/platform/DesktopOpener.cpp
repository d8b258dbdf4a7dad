/*
 * Opens a data-folder file with its desktop program: the path is checked to be an existing file,
 * turned into a local file URL and handed to the injected handler, or, when none is set and a GUI
 * application is running, to QDesktopServices; every refusal is logged.
 */
#include "platform/DesktopOpener.h"

#include "platform/PlatformLogging.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>

namespace {
std::function<bool(const QUrl &)> &handler()
{
    // Function-local static, so the handler exists before the first call and is shared by every
    // caller; it stays empty until setHandler() fills it.
    static std::function<bool(const QUrl &)> current;
    return current;
}
} // namespace

bool DesktopOpener::openFile(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        qCWarning(lcPlatform, "Not opened, no such file: %s", qPrintable(path));
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    // The handler is asked before the GUI check, so it also answers in a CLI or test process
    // without a QGuiApplication.
    if (handler())
        return handler()(url);
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qCWarning(lcPlatform, "Not opened without a desktop session: %s", qPrintable(info.fileName()));
        return false;
    }
    const bool opened = QDesktopServices::openUrl(url);
    if (!opened)
        qCWarning(lcPlatform, "The desktop could not open %s", qPrintable(info.fileName()));
    return opened;
}

void DesktopOpener::setHandler(std::function<bool(const QUrl &)> newHandler)
{
    handler() = std::move(newHandler);
}

#pragma once

// Set-up shared by the fuzz targets over Qt code: one application object for the whole run and
// no log output, so that libFuzzer's own lines stay readable.

#include <QCoreApplication>
#include <QtGlobal>

namespace motorina_fuzz {

inline void quietMessageHandler(QtMsgType, const QMessageLogContext &, const QString &)
{
}

// Creates the application object on the first call; later calls do nothing.
inline void ensureQtApplication()
{
    static int argc = 1;
    static char name[] = "motorina-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = [] {
        qInstallMessageHandler(quietMessageHandler);
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
}

} // namespace motorina_fuzz

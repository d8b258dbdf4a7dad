// Motorina: the app. Builds the managers, runs the launch sequence and shows the tab shell.

#include "GuidabookAppDelegate.h"

#include "core/Logging.h"
#include "core/StartupOptions.h"
#include "ui/scanner/ScannerScreenOptions.h"
#include "ui/tax/CaptchaViewController.h"

#include <QApplication>
#include <QDirIterator>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>
#include <memory>

namespace {

// Loads every QML page the app carries; prints each failure. Returns the number of failures.
int selfTest(QQmlApplicationEngine &engine)
{
    int failures = 0;
    int pages = 0;
    QDirIterator it(QStringLiteral(":/qml"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The window page is skipped because didFinishLaunching already loaded it into this
        // engine.
        if (file.endsWith(QLatin1String("/Main.qml")))
            continue; // already loaded as the window
        // The iterator yields paths such as ":/qml/ui/x.qml", so prefixing "qrc" gives
        // "qrc:/qml/ui/x.qml".
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + file));
        // Each page object is deleted as soon as it has been checked, so pages do not pile up
        // during the run. A null object means creation failed, and the component's errorString()
        // holds the reasons.
        std::unique_ptr<QObject> object(component.create());
        ++pages;
        if (!object) {
            ++failures;
            std::fprintf(stderr, "FALLITO %s\n%s\n", qPrintable(file), qPrintable(component.errorString()));
        } else {
            std::fprintf(stdout, "ok %s\n", qPrintable(file));
        }
    }
    std::fprintf(stdout, "%d pagine caricate, %d errori\n", pages, failures);
    return failures;
}

const char *const kUsage =
    "Uso: motorina [OPZIONI]\n"
    "Avvia Motorina, il compagno dell'automobilista.\n"
    "\n"
    "Opzioni:\n"
    "  --data-dir CARTELLA  cartella dei dati (anche MOTORINA_DATA_DIR)\n"
    "  --config FILE        file di configurazione INI (anche MOTORINA_CONFIG)\n"
    "  --frames PERCORSO    lo scanner targhe legge un video o una cartella di immagini\n"
    "                       invece della fotocamera\n"
    "  --self-test          carica ogni pagina senza mostrarla ed esce\n"
    "  -h, --help           mostra questo aiuto ed esce\n"
    "  -v, --version        mostra la versione ed esce\n";

} // namespace

int main(int argc, char **argv)
{
    // Answered before anything starts (no window, no display needed).
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--version" || argument == "-v") {
            std::fprintf(stdout, "motorina %s\n", MOTORINA_VERSION);
            return 0;
        }
    }

    QtWebEngineQuick::initialize(); // must precede the application object
    CaptchaViewController::setWebViewAvailable(true);
    QApplication app(argc, argv);    // the charts need a QApplication
    QApplication::setApplicationName(QStringLiteral("motorina"));
    QApplication::setOrganizationName(QStringLiteral("motorina"));
    QApplication::setApplicationDisplayName(QStringLiteral("Motorina"));
    QApplication::setApplicationVersion(QStringLiteral(MOTORINA_VERSION));

    // Options are read without the program name. A parse error exits with 2, which sets usage
    // errors apart from the 1 used when the window or a self-tested page fails.
    const StartupOptions options = StartupOptions::parse(app.arguments().mid(1));
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(options.error));
        return 2;
    }
    // This runs before the delegate is built and launched, so whatever it sets is already in place
    // when the launch sequence starts.
    options.apply();
    // --frames PATH: where the plate scanner reads its frames.
    QString framesError;
    // The frames option is taken only from what StartupOptions left over, and whatever remains
    // after that is searched for --self-test.
    const QStringList remaining = ScannerScreenOptions::current().takeFramesOption(options.remaining, &framesError);
    if (!framesError.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(framesError));
        return 2;
    }
    const bool runSelfTest = remaining.contains(QStringLiteral("--self-test"));

    // The Basic style is forced only when the environment names none, so QT_QUICK_CONTROLS_STYLE
    // can still pick another style.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        QQuickStyle::setStyle(QStringLiteral("Basic"));

    // The delegate is the engine's AppDelegate singleton: it outlives the engine.
    GuidabookAppDelegate delegate(nullptr);
    QQmlApplicationEngine engine;
    // willTerminate runs here while the application object still exists, and it runs again from
    // the delegate's destructor when main returns.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &GuidabookAppDelegate::willTerminate);
    // State changes are only logged; nothing else reacts to them.
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &app, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            qCInfo(lcApp, "applicationWillEnterForeground");
        else if (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden)
            qCInfo(lcApp, "applicationDidEnterBackground");
    });

    if (!delegate.didFinishLaunching(engine)) {
        std::fprintf(stderr, "Impossibile caricare la finestra principale\n");
        return 1;
    }
    // The self-test returns before app.exec(), so the event loop never runs. It exits with 0 only
    // when every page loaded.
    if (runSelfTest) {
        QStringList titles;
        for (const TabInfo &tab : delegate.tabList())
            titles << tab.title;
        std::fprintf(stdout, "Schede: %s\n", qPrintable(titles.join(QStringLiteral(", "))));
        return selfTest(engine) == 0 ? 0 : 1;
    }
    return app.exec();
}

#include "GuidabookAppDelegate.h"

#include "SharedGuiStyle.h"
#include "core/AppConfig.h"
#include "core/Logging.h"
#include "core/PageViewReporter.h"
#include "reference/ViolationsDbManager.h"
#include "platform/DeadlineBadge.h"
#include "store/DbManager.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>

QVariantMap TabInfo::toVariant() const
{
    return {{"className", className}, {"title", title}, {"icon", SharedGuiStyle::imageUrl(icon)}, {"page", page}};
}

const QList<TabInfo> &GuidabookAppDelegate::knownTabs()
{
    static const QList<TabInfo> tabs{
        {"UserListViewController", "Patente", "user-tabbar.png", "qrc:/qml/ui/portal/UserListViewController.qml"},
        {"BolloListViewController", "Bollo", "bollo_tabbar.png", "qrc:/qml/ui/tax/BolloListViewController.qml"},
        {"ScadenzeViewController", "Scadenze", "expiration-tabbar.png", "qrc:/qml/ui/deadlines/ScadenzeViewController.qml"},
        {"MaintenanceVehiclesViewController", "Costi", "costs_2.png", "qrc:/qml/ui/costs/MaintenanceVehiclesViewController.qml"},
        {"ModulisticaViewController", "Modulistica", "44-shoebox.png", "qrc:/qml/ui/reference/ModulisticaViewController.qml"},
        {"StolenVehicleHome", "Furti", "thief.png", "qrc:/qml/ui/scanner/StolenVehicleHome.qml"},
        {"ViolationsViewController", "Violazioni", "police_stop1.png", "qrc:/qml/ui/reference/ViolationsViewController.qml"},
        {"AboutVomelViewController", "Info", "info.png", "qrc:/qml/ui/about/AboutVomelViewController.qml"},
    };
    return tabs;
}

QList<TabInfo> GuidabookAppDelegate::buildTabs(bool violationsOpened,
                                               const std::function<bool(const QString &)> &pageExists)
{
    QList<TabInfo> tabs;
    for (const TabInfo &tab : knownTabs()) {
        if (tab.className == QLatin1String("ViolationsViewController") && !violationsOpened)
            continue;
        if (pageExists(tab.page))
            tabs.append(tab);
    }
    return tabs;
}

GuidabookAppDelegate::GuidabookAppDelegate(QObject *parent)
    : QObject(parent)
{
    connect(DeadlineBadge::instance(), &DeadlineBadge::countChanged, this, &GuidabookAppDelegate::tabBadgesChanged);
}

GuidabookAppDelegate::~GuidabookAppDelegate()
{
    willTerminate();
}

bool GuidabookAppDelegate::didFinishLaunching(QQmlApplicationEngine &engine)
{
    // 1. Keep the screen awake while the app is in front.
    m_screenAwake.inhibit(QStringLiteral("Motorina in primo piano"));

    // 2. Page-view reporting.
    const AppConfig &config = AppConfig::instance();
    PageViewReporter::instance()->start(config.value("analytics", "account"),
                                        config.intValue("analytics", "dispatch_seconds", 10));

    // 3. The store: opening it creates and upgrades the database. The calendar feed follows the
    // deadlines from the first rebuild on.
    DbManager::instance();
    m_calendarFeed.start();
    DbManager::instance()->updateExpirations();
    // The deadlines tab's badge and the launcher's count follow the deadlines from here on.
    DeadlineBadge::instance()->start();

    // 4. The violations reference.
    m_violationsOpened = ViolationsDbManager::instance()->openViolationsDataBase();
    // A data file that is damaged, held by another program or from a newer release is left as it
    // is; the user is told at once.
    m_startupProblem = startupProblemText(DbManager::instance()->openError(),
                                          m_violationsOpened ? QString() : ViolationsDbManager::instance()->openError());
    if (!m_startupProblem.isEmpty())
        qCWarning(lcApp, "%s", qPrintable(m_startupProblem));

    // 5.–7. Tabs and window.
    m_tabs = buildTabs(m_violationsOpened, [](const QString &page) {
        return QFile::exists(page.mid(3)); // "qrc:/x" → ":/x"
    });
    QStringList names;
    for (const TabInfo &t : std::as_const(m_tabs))
        names << t.className;
    qCInfo(lcApp, "Tabs: %s", qPrintable(names.join(", ")));

    // The pages' singletons: this delegate and its shared style.
    QmlInstance<SharedGuiStyle>::set(&m_style);
    QmlInstance<GuidabookAppDelegate>::set(this);
    engine.load(QUrl(QStringLiteral("qrc:/qml/app/Main.qml")));
    return !engine.rootObjects().isEmpty();
}

QString GuidabookAppDelegate::startupProblemText(const QString &storeError, const QString &violationsError)
{
    QStringList parts;
    if (!storeError.isEmpty())
        parts << storeError;
    // A missing reference file only hides its tab; a damaged one is worth saying.
    if (violationsError.contains(QStringLiteral("danneggiato")))
        parts << violationsError + QStringLiteral(" La scheda Violazioni non è disponibile.");
    return parts.join(QStringLiteral("\n\n"));
}

void GuidabookAppDelegate::willTerminate()
{
    PageViewReporter::instance()->stop();
    m_screenAwake.release();
}

QVariantMap GuidabookAppDelegate::tabBadges() const
{
    QVariantMap badges;
    const QString deadlines = DeadlineBadge::instance()->badgeText();
    if (!deadlines.isEmpty())
        badges.insert(QStringLiteral("ScadenzeViewController"), deadlines);
    return badges;
}

QVariantList GuidabookAppDelegate::tabs() const
{
    QVariantList list;
    for (const TabInfo &t : m_tabs)
        list.append(t.toVariant());
    return list;
}

void GuidabookAppDelegate::pageView(const QString &className)
{
    PageViewReporter::instance()->pageView(className);
}

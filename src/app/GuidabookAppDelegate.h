#pragma once

#include "QmlInstance.h"
#include "ScreenAwake.h"
#include "platform/DeadlineCalendarFeed.h"
#include "SharedGuiStyle.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class QQmlApplicationEngine;

// One tab of the shell: the root screen's class name, its tab title and icon, and its QML page.
struct TabInfo {
    QString className;
    QString title;
    QString icon;
    QString page; // "qrc:/..." of the root page

    QVariantMap toVariant() const;
};

// Starts the app and owns its tab layout. In QML the singleton AppDelegate of Motorina.App: the
// delegate that ran the launch (or the one handed over with QmlInstance<GuidabookAppDelegate>::set()).
class GuidabookAppDelegate : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppDelegate)
    QML_SINGLETON
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(int maxBarTabs READ maxBarTabs CONSTANT)
    // Why the user's data (or the violations reference) cannot be used as it is, in Italian; the
    // shell shows it in an alert at launch. Empty when everything opened.
    Q_PROPERTY(QString startupProblem READ startupProblem CONSTANT)
    // Badge texts of the tabs by root screen class name (a tab without one has no badge).
    Q_PROPERTY(QVariantMap tabBadges READ tabBadges NOTIFY tabBadgesChanged)
public:
    // No default constructor: Qt 6.4 would build the QML singleton with it (an empty delegate
    // without tabs) and never call create().
    explicit GuidabookAppDelegate(QObject *parent);
    ~GuidabookAppDelegate() override;

    static GuidabookAppDelegate *create(QQmlEngine *qml, QJSEngine *js)
    {
        return QmlInstance<GuidabookAppDelegate>::create(qml, js);
    }

    // Every tab the app knows, in bar order.
    static const QList<TabInfo> &knownTabs();
    // The tabs to show: those whose page has been built, the violations tab only when its
    // database opened.
    static QList<TabInfo> buildTabs(bool violationsOpened, const std::function<bool(const QString &)> &pageExists);

    // The launch sequence; returns false when the window could not be loaded.
    bool didFinishLaunching(QQmlApplicationEngine &engine);
    void willTerminate();

    QVariantList tabs() const;
    const QList<TabInfo> &tabList() const { return m_tabs; }
    bool violationsOpened() const { return m_violationsOpened; }
    int maxBarTabs() const { return 5; }
    QString startupProblem() const { return m_startupProblem; }
    QVariantMap tabBadges() const;
    // The alert text for what the store and the violations reference said when they opened.
    static QString startupProblemText(const QString &storeError, const QString &violationsError);

    // Reports a screen shown (QML pages call it when they appear).
    Q_INVOKABLE void pageView(const QString &className);

signals:
    void tabBadgesChanged();

private:
    ScreenAwake m_screenAwake;
    SharedGuiStyle m_style{nullptr};
    QList<TabInfo> m_tabs;
    bool m_violationsOpened = false;
    QString m_startupProblem;
    // Scadenze.ics in the data folder: every pending deadline, for calendar programs to subscribe.
    DeadlineCalendarFeed m_calendarFeed{this};
};

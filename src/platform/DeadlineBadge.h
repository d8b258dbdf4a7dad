#pragma once

#include <QObject>
#include <QString>

// The count of urgent and overdue pending deadlines, shown on the deadlines tab and on the app's
// launcher icon. The launcher gets it through the desktop's launcher-entry D-Bus interface
// (com.canonical.Unity.LauncherEntry, read by KDE Plasma and the GNOME docks): the signal
// Update(app_uri, {count, count-visible}) on the session bus; without a session bus nothing is
// sent. Process-wide; main thread only.
class DeadlineBadge : public QObject
{
    Q_OBJECT
public:
    // The desktop entry the launcher knows the app by.
    static constexpr const char *kDesktopEntry = "it.motorina.Motorina.desktop";
    static constexpr const char *kObjectPath = "/it/motorina/Motorina/LauncherEntry";

    static DeadlineBadge *instance();

    // Counts now and follows every change of the deadlines from then on, also telling the
    // launcher. Calling it again only counts again.
    void start();
    // Counts again from the store (the screen calls it when it comes on screen: classes move as
    // days pass) and tells the launcher when the count differs from what it was last told.
    void update();

    int count() const { return m_count; }
    // The tab's badge text: the count, or empty when there is nothing urgent.
    QString badgeText() const { return m_count > 0 ? QString::number(m_count) : QString(); }
    // Whether the last count reached the launcher (false without a session bus).
    bool launcherUpdated() const { return m_launcherUpdated; }

    // Sends the launcher-entry signal for `desktopEntry` with `count` (hidden when 0); false
    // when there is no session bus or the signal could not be sent.
    static bool publishLauncherCount(const QString &desktopEntry, int count);

signals:
    void countChanged(int count);

private:
    DeadlineBadge() = default;
    bool m_started = false;
    int m_count = 0;
    int m_launcherCount = -1;
    bool m_launcherUpdated = false;
};

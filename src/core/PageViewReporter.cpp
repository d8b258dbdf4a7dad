/*
 * A singleton that, while running, queues page view names and writes them to the analytics log
 * each time the timer fires. stop() flushes the queue before stopping, and views reported while
 * stopped are dropped.
 */
#include "core/PageViewReporter.h"

#include "core/Logging.h"

PageViewReporter *PageViewReporter::instance()
{
    static PageViewReporter *reporter = new PageViewReporter;
    return reporter;
}

void PageViewReporter::start(const QString &account, int dispatchSeconds)
{
    m_account = account;
    m_running = true;
    // Periods below one second become one second. UniqueConnection keeps repeated start() calls
    // from dispatching twice per tick.
    m_timer.setInterval(std::max(1, dispatchSeconds) * 1000);
    connect(&m_timer, &QTimer::timeout, this, &PageViewReporter::dispatch, Qt::UniqueConnection);
    m_timer.start();
    qCInfo(lcAnalytics, "Page views for %s every %d s", qPrintable(account), dispatchSeconds);
}

void PageViewReporter::stop()
{
    if (!m_running)
        return;
    dispatch();
    m_timer.stop();
    m_running = false;
}

void PageViewReporter::pageView(const QString &name)
{
    if (m_running)
        m_pending.append(name);
}

void PageViewReporter::dispatch()
{
    for (const QString &name : std::as_const(m_pending))
        qCInfo(lcAnalytics, "Page view %s (%s)", qPrintable(name), qPrintable(m_account));
    m_pending.clear();
}

/*
 * Holds at most one freedesktop ScreenSaver inhibition on the session D-Bus. inhibit() asks the
 * service for a cookie and keeps it, and release() hands the cookie back. The destructor also
 * calls release(), so an inhibition ends when the object does. Without a session bus or the
 * service, inhibit() sends nothing and returns false.
 */
#include "ScreenAwake.h"

#include "core/Logging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

namespace {
const char *const kService = "org.freedesktop.ScreenSaver";
const char *const kPath = "/org/freedesktop/ScreenSaver";
} // namespace

ScreenAwake::~ScreenAwake()
{
    release();
}

bool ScreenAwake::inhibit(const QString &reason)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // While an inhibition is active, a second call returns true and sends no new request, so the
    // one stored cookie is never overwritten.
    if (m_active || !bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(QString::fromLatin1(kService)).value())
        return m_active;
    QDBusInterface screenSaver(kService, kPath, kService, bus);
    const QDBusReply<uint> reply = screenSaver.call("Inhibit", QCoreApplication::applicationName(), reason);
    if (reply.isValid()) {
        m_cookie = reply.value();
        m_active = true;
    }
    return m_active;
}

void ScreenAwake::release()
{
    if (!m_active)
        return;
    QDBusInterface screenSaver(kService, kPath, kService, QDBusConnection::sessionBus());
    screenSaver.call("UnInhibit", m_cookie);
    m_active = false;
}

/*
 * Counts running requests in one instance for the whole process, parented to the application
 * object. Each Request adds one when made and takes it back once, on reset() or destruction. A
 * move hands that duty to the target and leaves the source inactive, so the count never drops
 * twice.
 */
#include "NetworkActivity.h"

#include <QCoreApplication>
#include <QJSEngine>

NetworkActivity *NetworkActivity::instance()
{
    static NetworkActivity *activity = new NetworkActivity(QCoreApplication::instance());
    return activity;
}

NetworkActivity *NetworkActivity::create(QQmlEngine *, QJSEngine *)
{
    NetworkActivity *activity = instance();
    // C++ ownership keeps the QML engine from deleting the shared instance.
    QJSEngine::setObjectOwnership(activity, QJSEngine::CppOwnership);
    return activity;
}

void NetworkActivity::add(int delta)
{
    m_count += delta;
    emit runningChanged();
}

NetworkActivity::Request::Request()
{
    instance()->add(1);
}

NetworkActivity::Request::~Request()
{
    reset();
}

NetworkActivity::Request::Request(Request &&other) noexcept : m_active(other.m_active)
{
    other.m_active = false;
}

NetworkActivity::Request &NetworkActivity::Request::operator=(Request &&other) noexcept
{
    if (this != &other) {
        reset();
        m_active = other.m_active;
        other.m_active = false;
    }
    return *this;
}

void NetworkActivity::Request::reset()
{
    if (m_active) {
        m_active = false;
        instance()->add(-1);
    }
}

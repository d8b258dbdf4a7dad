#pragma once

#include <QObject>

// Keeps the screen from dimming or locking while the app is in front: the freedesktop
// ScreenSaver inhibit over D-Bus where that service runs, nothing elsewhere.
class ScreenAwake : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ScreenAwake() override;

    // True when an inhibition is in force.
    bool inhibit(const QString &reason);
    void release();

private:
    uint m_cookie = 0;
    bool m_active = false;
};

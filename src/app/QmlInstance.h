#pragma once

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

// An object made in C++ and handed to QML as the singleton of its type. The type declares
// QML_SINGLETON and a static create(QQmlEngine *, QJSEngine *) that returns
// QmlInstance<T>::create(...); its owner calls QmlInstance<T>::set() before the first page that
// uses it is loaded. The object stays owned by C++ (the engine never deletes it) and serves one
// engine at a time.
template <typename T>
class QmlInstance
{
public:
    static void set(T *instance)
    {
        s_instance = instance;
        s_engine = nullptr;
    }
    static T *instance() { return s_instance; }

    static T *create(QQmlEngine *, QJSEngine *engine)
    {
        const char *type = T::staticMetaObject.className();
        if (!s_instance) {
            qCritical("%s: no instance was handed to QML before its first use", type);
            return nullptr;
        }
        if (s_engine && s_engine != engine) {
            qCritical("%s: the instance already serves another QML engine", type);
            return nullptr;
        }
        s_engine = engine;
        QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
        return s_instance;
    }

private:
    inline static QPointer<T> s_instance;
    inline static QPointer<QJSEngine> s_engine;
};

#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

// Service addresses and other deployment settings, read from one INI file. Every key has the
// public default below; a file given with --config (or MOTORINA_CONFIG) overrides single keys.
class AppConfig
{
public:
    // Loads `path` (empty: defaults only). Replaces the process-wide configuration.
    static void load(const QString &path);
    static const AppConfig &instance();

    // Value of "section/key": the file's value, else the built-in default, else `fallback`.
    QString value(const QString &section, const QString &key, const QString &fallback = QString()) const;
    QUrl url(const QString &section, const QString &key) const;
    int intValue(const QString &section, const QString &key, int fallback) const;

    QString path() const { return m_path; }

    // The built-in defaults, as "section/key" → value.
    static const QVariantMap &defaults();

private:
    QString m_path;
    QVariantMap m_values;
};

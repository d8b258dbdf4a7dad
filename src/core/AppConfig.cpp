/*
 * Holds one process-wide configuration. load() builds a new object from the built-in defaults,
 * lays every key of the INI file over them and swaps it in for the previous one. instance() loads
 * from MOTORINA_CONFIG on first use when nothing was loaded yet. The getters read the merged map
 * by "section/key", the form QSettings gives INI keys, so a file key base_url under [portal]
 * replaces the default "portal/base_url".
 */
#include "core/AppConfig.h"

#include "core/Logging.h"

#include <QFileInfo>
#include <QSettings>

namespace {
AppConfig *g_config = nullptr;
}

const QVariantMap &AppConfig::defaults()
{
    static const QVariantMap values{
        {"portal/base_url", "https://www.ilportaledellautomobilista.it"},
        {"portal/access_manager_host", "portaleam.ilportaledellautomobilista.it"},
        {"portal/home_host", "www.ilportaledellautomobilista.it"},
        {"portal/citizen_host", "cittadino.ilportaledellautomobilista.it"},
        {"portal/registration_url", "https://registrazione.ilportaledellautomobilista.it"},
        {"tax/form_base_url", "https://servizi.agenziaentrate.gov.it"},
        {"tax/submit_base_url", "https://servizi1.agenziaentrate.gov.it"},
        {"stolen/base_url", "http://www.crimnet.dcpc.interno.it"},
        {"reports/base_url", "https://segnalazioni.motorina.it"},
        {"reports/hash_text", ""},
        {"links/product_site", "https://www.motorina.it"},
        {"links/maker_site", "https://www.motorina.it/sviluppo"},
        {"links/support_url", "https://www.motorina.it/supporto"},
        {"links/share_url", "https://www.facebook.com"},
        {"links/app_store_url", "https://www.motorina.it/scarica"},
        {"links/maker_apps_url", "https://www.motorina.it/app"},
        {"links/mail_images_base_url", "https://www.motorina.it/mail"},
        {"links/map_search_url", "https://nominatim.openstreetmap.org/ui/search.html"},
        {"analytics/account", "MO-00000000-1"},
        {"analytics/dispatch_seconds", 10},
        {"tls/extra_ca_file", ""},
    };
    return values;
}

void AppConfig::load(const QString &path)
{
    auto *config = new AppConfig;
    config->m_values = defaults();
    if (!path.isEmpty()) {
        config->m_path = QFileInfo(path).absoluteFilePath();
        // A missing file is only logged: QSettings then reads no keys, so the defaults stand.
        if (!QFileInfo::exists(path))
            qCWarning(lcApp, "Configuration file not found: %s", qPrintable(path));
        QSettings file(path, QSettings::IniFormat);
        for (const QString &key : file.allKeys())
            config->m_values.insert(key, file.value(key));
    }
    // The old object is deleted only after the new one is complete.
    delete g_config;
    g_config = config;
}

const AppConfig &AppConfig::instance()
{
    // Loads lazily from the environment; an unset variable gives an empty path and thus defaults
    // only.
    if (!g_config)
        load(qEnvironmentVariable("MOTORINA_CONFIG"));
    return *g_config;
}

QString AppConfig::value(const QString &section, const QString &key, const QString &fallback) const
{
    const QVariant v = m_values.value(section + '/' + key);
    return v.isValid() ? v.toString() : fallback;
}

QUrl AppConfig::url(const QString &section, const QString &key) const
{
    return QUrl(value(section, key));
}

int AppConfig::intValue(const QString &section, const QString &key, int fallback) const
{
    bool ok = false;
    // Stored ints and numeric text both convert. Text such as "10s" fails the conversion and gives
    // the fallback, as does a missing key.
    const int v = value(section, key).toInt(&ok);
    return ok ? v : fallback;
}

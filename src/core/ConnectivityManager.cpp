/*
 * Turns Qt's network information into one connectivity flag. mapReachability reduces reachability,
 * transport medium and captive-portal state to a ReachabilityState, and applyReachability sets the
 * flag and builds the log text from it. The singleton manager reruns both whenever Qt reports a
 * change, and emits connectivityChanged only when the flag flips. The flag starts true, so it
 * stays true when connectivity is assumed or no backend loads.
 */
#include "core/ConnectivityManager.h"

#include "core/Logging.h"

#include <QMutex>

ReachabilityState mapReachability(QNetworkInformation::Reachability reachability,
                                  QNetworkInformation::TransportMedium medium, bool behindCaptivePortal)
{
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    ReachabilityState state;
    switch (reachability) {
    case R::Disconnected:
        state.status = NetworkStatus::NotReachable;
        return state;
    case R::Unknown:
        state.status = NetworkStatus::Other;
        return state;
    case R::Local:
    case R::Site:
    case R::Online:
        break;
    }
    // Local, Site and Online reach here; every medium other than Cellular counts as Wi-Fi.
    state.status = medium == M::Cellular ? NetworkStatus::ReachableViaWWAN : NetworkStatus::ReachableViaWiFi;
    // Example: Online over Wi-Fi behind a captive portal gives ReachableViaWiFi with
    // connectionRequired set.
    state.connectionRequired = reachability != R::Online || behindCaptivePortal;
    return state;
}

QString applyReachability(const ReachabilityState &state, bool &haveConnectivity)
{
    QString text;
    // Other sets neither the flag nor the text, so the flag keeps its previous value.
    switch (state.status) {
    case NetworkStatus::ReachableViaWWAN:
        haveConnectivity = true;
        text = QStringLiteral("Reachable WWAN");
        break;
    case NetworkStatus::ReachableViaWiFi:
        haveConnectivity = true;
        text = QStringLiteral("Reachable WiFi");
        break;
    case NetworkStatus::NotReachable:
        haveConnectivity = false;
        text = QStringLiteral("Access Not Available");
        break;
    case NetworkStatus::Other:
        break;
    }
    // Example: ReachableViaWiFi with connectionRequired clears the flag and logs "Reachable WiFi,
    // Connection Required".
    if (state.status != NetworkStatus::NotReachable && state.connectionRequired) {
        haveConnectivity = false;
        text = QStringLiteral("%1, Connection Required").arg(text);
    }
    return text;
}

ConnectivityManager *ConnectivityManager::instance()
{
    // Function-local statics guarded by the mutex make concurrent first calls create a single
    // manager.
    static QMutex lock;
    static ConnectivityManager *manager = nullptr;
    QMutexLocker locker(&lock);
    if (!manager)
        manager = new ConnectivityManager;
    return manager;
}

ConnectivityManager::ConnectivityManager()
{
    // Tests and scripted runs against local servers work on machines without any network.
    if (qEnvironmentVariableIntValue("MOTORINA_ASSUME_CONNECTED") == 1) {
        // Returning before loading a backend leaves the flag true and connects no signals; only
        // updateConnectivityStatus can change it then.
        qCDebug(lcApp, "Connectivity status: %s", "assumed (MOTORINA_ASSUME_CONNECTED)");
        return;
    }
    // NetworkManager is not everywhere: fall back to any backend that reports reachability.
    if (!QNetworkInformation::loadDefaultBackend())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (auto *info = QNetworkInformation::instance()) {
        // All three changes lead to the same full recompute from Qt's current values.
        connect(info, &QNetworkInformation::reachabilityChanged, this, &ConnectivityManager::reachabilityChanged);
        connect(info, &QNetworkInformation::isBehindCaptivePortalChanged, this,
                &ConnectivityManager::reachabilityChanged);
        connect(info, &QNetworkInformation::transportMediumChanged, this, &ConnectivityManager::reachabilityChanged);
        // Reads the current state once, since the signals fire only on later changes.
        reachabilityChanged();
    } else {
        qCInfo(lcApp, "Connectivity status: %s", "no reachability monitor, assuming reachable");
    }
}

void ConnectivityManager::reachabilityChanged()
{
    auto *info = QNetworkInformation::instance();
    if (!info)
        return;
    updateConnectivityStatus(mapReachability(info->reachability(), info->transportMedium(),
                                             info->isBehindCaptivePortal()));
}

void ConnectivityManager::updateConnectivityStatus(const ReachabilityState &state)
{
    const bool before = m_haveConnectivity;
    const QString text = applyReachability(state, m_haveConnectivity);
    qCInfo(lcApp, "Connectivity status: %s", qPrintable(text));
    if (before != m_haveConnectivity)
        emit connectivityChanged();
}

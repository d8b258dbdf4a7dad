#pragma once

#include <QNetworkInformation>
#include <QObject>
#include <QString>

// Reachability as the rest of the app understands it.
enum class NetworkStatus { NotReachable, ReachableViaWiFi, ReachableViaWWAN, Other };

struct ReachabilityState {
    NetworkStatus status = NetworkStatus::Other;
    bool connectionRequired = false; // a step (login page, captive portal, link up) comes first
};

// How Qt's view of the network maps onto the three statuses:
//  - Disconnected                           → not reachable
//  - Online over Cellular                   → reachable by mobile network
//  - Online over Wi-Fi, Ethernet, Bluetooth
//    or an unknown medium                   → reachable by Wi-Fi (a local link, not metered)
//  - Local or Site (a link without internet) → reachable, connection required
//  - behind a captive portal                → reachable, connection required
//  - Unknown reachability                   → other (the flag stays as it was)
ReachabilityState mapReachability(QNetworkInformation::Reachability reachability,
                                  QNetworkInformation::TransportMedium medium, bool behindCaptivePortal);

// Applies a state to the flag; returns the logged status text ("" for an unknown status).
QString applyReachability(const ReachabilityState &state, bool &haveConnectivity);

// Process-wide answer to "can the network be used now", consulted before every network action.
class ConnectivityManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool haveConnectivity READ haveConnectivity NOTIFY connectivityChanged)
public:
    static ConnectivityManager *instance();

    bool haveConnectivity() const { return m_haveConnectivity; }

    // Recomputes the flag from a state (the monitor's, or one a test supplies).
    void updateConnectivityStatus(const ReachabilityState &state);

signals:
    void connectivityChanged();

private:
    ConnectivityManager();
    void reachabilityChanged();

    bool m_haveConnectivity = true;
};

// How the network's state becomes the connectivity flag and its log line.

#include "core/ConnectivityManager.h"

#include <gtest/gtest.h>

namespace {

using R = QNetworkInformation::Reachability;
using M = QNetworkInformation::TransportMedium;

// Checks the two steps from the platform's network state to the app's connectivity.
// mapReachability folds Qt's reachability, transport medium and captive-portal flag into a
// ReachabilityState. applyReachability turns that state into a log line and updates a flag the
// caller owns. The last test drives the ConnectivityManager singleton through
// updateConnectivityStatus and reads the result back with haveConnectivity.
struct MappingCase {
    R reachability;
    M medium;
    bool captive;
    NetworkStatus status;
    bool connectionRequired;
};

// Only cellular maps to WWAN; WiFi, Ethernet and an unknown medium all count as WiFi. A connection
// is required when the link is captive or reaches only the site or local network. A disconnected
// link is NotReachable without that requirement, even when captive, and Unknown reachability
// becomes Other.
TEST(Connectivity, QtStateMapsOntoTheThreeStatuses)
{
    const MappingCase cases[] = {
        {R::Online, M::Cellular, false, NetworkStatus::ReachableViaWWAN, false},
        {R::Online, M::WiFi, false, NetworkStatus::ReachableViaWiFi, false},
        {R::Online, M::Ethernet, false, NetworkStatus::ReachableViaWiFi, false},
        {R::Online, M::Unknown, false, NetworkStatus::ReachableViaWiFi, false},
        {R::Online, M::WiFi, true, NetworkStatus::ReachableViaWiFi, true},   // captive portal
        {R::Online, M::Cellular, true, NetworkStatus::ReachableViaWWAN, true},
        {R::Site, M::WiFi, false, NetworkStatus::ReachableViaWiFi, true},    // no internet behind the link
        {R::Local, M::Ethernet, false, NetworkStatus::ReachableViaWiFi, true},
        {R::Disconnected, M::WiFi, true, NetworkStatus::NotReachable, false},
        {R::Unknown, M::Cellular, false, NetworkStatus::Other, false},
    };
    for (const MappingCase &c : cases) {
        const ReachabilityState state = mapReachability(c.reachability, c.medium, c.captive);
        // The rows have no names, so the reachability and medium are streamed as integers to
        // identify a failing row.
        EXPECT_EQ(state.status, c.status) << int(c.reachability) << "/" << int(c.medium);
        EXPECT_EQ(state.connectionRequired, c.connectionRequired) << int(c.reachability) << "/" << int(c.medium);
    }
}

struct StatusCase {
    NetworkStatus status;
    bool required;
    bool before;
    bool after;
    const char *text;
};

// The flag is an in-out argument. Reachable without a required connection sets it, and
// NotReachable or a required connection clears it. Other returns an empty line and leaves the flag
// as it was, as the last two rows show starting from true and from false.
TEST(Connectivity, StatusTable)
{
    const StatusCase cases[] = {
        {NetworkStatus::ReachableViaWWAN, false, false, true, "Reachable WWAN"},
        {NetworkStatus::ReachableViaWiFi, false, false, true, "Reachable WiFi"},
        {NetworkStatus::NotReachable, false, true, false, "Access Not Available"},
        {NetworkStatus::NotReachable, true, true, false, "Access Not Available"},
        {NetworkStatus::ReachableViaWiFi, true, true, false, "Reachable WiFi, Connection Required"},
        {NetworkStatus::ReachableViaWWAN, true, true, false, "Reachable WWAN, Connection Required"},
        {NetworkStatus::Other, false, true, true, ""},
        {NetworkStatus::Other, false, false, false, ""},
    };
    for (const StatusCase &c : cases) {
        // Seeding the flag with `before` is what lets the Other rows prove the value is left
        // untouched.
        bool flag = c.before;
        EXPECT_EQ(applyReachability({c.status, c.required}, flag), QString::fromLatin1(c.text));
        EXPECT_EQ(flag, c.after) << c.text;
    }
}

TEST(Connectivity, ManagerFollowsTheStatus)
{
    // instance() hands back the same object on every call, so the status set here stays on the
    // manager for any later test.
    ConnectivityManager *manager = ConnectivityManager::instance();
    EXPECT_EQ(manager, ConnectivityManager::instance());
    manager->updateConnectivityStatus({NetworkStatus::NotReachable, false});
    EXPECT_FALSE(manager->haveConnectivity());
    // Other after NotReachable keeps the answer false, since applying Other leaves the flag
    // unchanged.
    manager->updateConnectivityStatus({NetworkStatus::Other, false});
    EXPECT_FALSE(manager->haveConnectivity());
    manager->updateConnectivityStatus({NetworkStatus::ReachableViaWWAN, false});
    EXPECT_TRUE(manager->haveConnectivity());
}

} // namespace

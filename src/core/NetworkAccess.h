#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <chrono>
#include <functional>

// The waits of every network exchange. Tests shorten them; nothing else changes them.
struct NetworkTimeouts {
    std::chrono::milliseconds slowNotice{7000};    // "the server is slow" notice
    std::chrono::milliseconds requestTimeout{15000}; // one request without an answer
    std::chrono::milliseconds requestLimit{90000};   // the whole exchange
    std::chrono::milliseconds uploadTimeout{120000}; // an upload without progress

    static NetworkTimeouts &current();
};

// The process's one QNetworkAccessManager with its one cookie jar. Certificates are always
// verified (against the system store plus [tls] extra_ca_file); redirects are followed, but a
// request body is never carried to another scheme, host or port.
class NetworkAccess
{
public:
    static QNetworkAccessManager &manager();

    static QNetworkReply *get(const QNetworkRequest &request);
    static QNetworkReply *post(const QNetworkRequest &request, const QByteArray &body);

    // Forgets every cookie (a new portal session starts clean).
    static void clearCookies();

    // Requests sent through get() / post() that have not finished (nor been deleted) yet.
    static int runningRequests();
    // Called on the main thread with the new number each time it changes (the screens' network
    // spinner listens); one observer, a new one replaces the old.
    static void setRunningRequestsObserver(std::function<void(int)> observer);

private:
    static QNetworkReply *guard(QNetworkReply *reply, const QUrl &origin, bool hasBody);
};

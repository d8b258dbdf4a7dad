// Redirects never carry a request body to another origin; cookies live in one jar.

#include "TestSupport.h"

#include "core/NetworkAccess.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>

#include <QNetworkCookie>
#include <QNetworkCookieJar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks NetworkAccess, the shared entry point for HTTP requests, against local servers. The tests
// cover which redirects may carry a POST body, the single cookie jar emptied by clearCookies,
// Secure cookies kept off plain http, and the running-request count with its observer. Each test
// sends requests through NetworkAccess::post or get, owns the returned reply, and turns the event
// loop with waitUntil until the reply finishes. Servers record what reaches them, so a test can
// prove that a body never arrived.
struct Received {
    QString method;
    QByteArray body;
};

// A server that records what reaches /target and redirects /go to `target` with `status`.
void serve(LocalHttpServer &server, QList<Received> &received, std::function<QUrl()> target, int status)
{
    // received is captured by reference, so the list must outlive the server; each hit on /target
    // records the method as POST or GET together with the raw body.
    server.server().route("/target", [&received](const QHttpServerRequest &request) {
        received.append({request.method() == QHttpServerRequest::Method::Post ? "POST" : "GET", request.body()});
        return QHttpServerResponse("text/html", "arrivato");
    });
    // The target URL is computed by the callback on each request and sent encoded in the Location
    // header; status is the redirect code under test.
    server.server().route("/go", [target, status](const QHttpServerRequest &) {
        QHttpServerResponse response("text/html", "", QHttpServerResponse::StatusCode(status));
        response.setHeader("Location", target().toEncoded());
        return response;
    });
}

struct Outcome {
    QNetworkReply::NetworkError error;
    QByteArray body;
};

Outcome postAndWait(const QUrl &url, const QByteArray &body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // The reply is owned here and deleted when the function returns, after waitUntil has turned
    // the event loop until it finished.
    std::unique_ptr<QNetworkReply> reply(NetworkAccess::post(request, body));
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    return {reply->error(), reply->readAll()};
}

// origin redirects /go to its own /target with 307, so the POST and its body arrive exactly once.
// bouncer sends the same 307 to another server's port, which must end in an error with nothing
// reaching that server.
TEST(NetworkAccess, BodyFollowsA307OnlyWithinTheSameOrigin)
{
    LocalHttpServer origin;
    LocalHttpServer other;
    QList<Received> atOrigin, atOther;
    serve(origin, atOrigin, [&] { return origin.baseUrl().resolved(QUrl("/target")); }, 307);
    // other only serves /target here; its /go is never requested, so its target is empty.
    serve(other, atOther, [] { return QUrl(); }, 200);

    Outcome same = postAndWait(origin.baseUrl().resolved(QUrl("/go")), "password=segreta");
    EXPECT_EQ(same.error, QNetworkReply::NoError);
    EXPECT_EQ(same.body, "arrivato");
    ASSERT_EQ(atOrigin.size(), 1);
    EXPECT_EQ(atOrigin[0].body, "password=segreta");

    // The same redirect pointing at another port is refused: the body never leaves.
    LocalHttpServer bouncer;
    QList<Received> unused;
    // unused stays empty because bouncer's /target is never requested.
    serve(bouncer, unused, [&] { return other.baseUrl().resolved(QUrl("/target")); }, 307);
    Outcome cross = postAndWait(bouncer.baseUrl().resolved(QUrl("/go")), "password=segreta");
    EXPECT_NE(cross.error, QNetworkReply::NoError);
    EXPECT_TRUE(atOther.isEmpty());
}

// Across origins a 302 is still followed, but as a GET with an empty body, so the form data never
// reaches the other server.
TEST(NetworkAccess, A302ToAnotherOriginContinuesWithoutTheBody)
{
    LocalHttpServer bouncer;
    LocalHttpServer other;
    QList<Received> unused, atOther;
    serve(other, atOther, [] { return QUrl(); }, 200);
    serve(bouncer, unused, [&] { return other.baseUrl().resolved(QUrl("/target")); }, 302);

    Outcome outcome = postAndWait(bouncer.baseUrl().resolved(QUrl("/go")), "password=segreta");
    EXPECT_EQ(outcome.error, QNetworkReply::NoError);
    ASSERT_EQ(atOther.size(), 1);
    EXPECT_EQ(atOther[0].method, "GET");
    EXPECT_TRUE(atOther[0].body.isEmpty());
}

TEST(NetworkAccess, OneCookieJarForTheProcess)
{
    LocalHttpServer server;
    server.server().route("/set", [](const QHttpServerRequest &) {
        QHttpServerResponse response("text/plain", "ok");
        response.setHeader("Set-Cookie", "JSESSIONID=abc; Path=/");
        return response;
    });
    QByteArray seenCookie;
    // Header names are compared lowercased, so any casing the client uses is matched.
    server.server().route("/check", [&](const QHttpServerRequest &request) {
        for (const auto &header : request.headers())
            if (header.first.toLower() == "cookie")
                seenCookie = header.second;
        return QHttpServerResponse("text/plain", "ok");
    });
    // Each fetch waits until its reply finishes, so the cookie from /set is stored before /check
    // is sent.
    auto fetch = [&](const char *path) {
        std::unique_ptr<QNetworkReply> reply(NetworkAccess::get(QNetworkRequest(server.baseUrl().resolved(QUrl(path)))));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    };
    fetch("/set");
    fetch("/check");
    EXPECT_EQ(seenCookie, "JSESSIONID=abc");
    // Clearing empties the shared jar, so the next /check arrives with no Cookie header.
    NetworkAccess::clearCookies();
    seenCookie.clear();
    fetch("/check");
    EXPECT_TRUE(seenCookie.isEmpty());
}

// The portal's login forwards from https to plain http: a cookie the server marked Secure stays
// with the https addresses.
TEST(NetworkAccess, SecureCookiesNeverGoOverPlainHttp)
{
    NetworkAccess::clearCookies();
    // The jar belongs to the shared manager and is reached directly to test its rule without a
    // server.
    QNetworkCookieJar *jar = NetworkAccess::manager().cookieJar();
    const QUrl https(QStringLiteral("https://www.example.test/login"));
    QNetworkCookie secure("SESSION", "s3cret");
    secure.setSecure(true);
    QNetworkCookie plain("LANG", "it");
    ASSERT_TRUE(jar->setCookiesFromUrl({secure, plain}, https));
    QStringList overHttp;
    for (const QNetworkCookie &c : jar->cookiesForUrl(QUrl(QStringLiteral("http://www.example.test/next"))))
        overHttp << QString::fromLatin1(c.name());
    QStringList overHttps;
    for (const QNetworkCookie &c : jar->cookiesForUrl(QUrl(QStringLiteral("https://www.example.test/next"))))
        overHttps << QString::fromLatin1(c.name());
    // Over http only the plain cookie is offered; over https the secure one is offered as well.
    EXPECT_EQ(overHttp, QStringList{"LANG"});
    EXPECT_TRUE(overHttps.contains("SESSION"));
    NetworkAccess::clearCookies();
}

// A request counts as running from its sending until it finishes, is aborted or deleted; the
// observer hears every change.
TEST(NetworkAccess, RunningRequestsCountUntilFinishedAbortedOrDeleted)
{
    // A server that takes connections and answers only when told.
    QTcpServer silent;
    // The silent server accepts connections but never answers by itself, so the replies stay
    // running until the test writes a response.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> clients;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { clients << silent.nextPendingConnection(); });
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort()));
    QList<int> heard;
    // The observer receives the new count on every change, and the test records each value to
    // check the sequence.
    NetworkAccess::setRunningRequestsObserver([&](int n) { heard << n; });
    // Counting from `before` lets the test pass even after other tests left requests alive.
    const int before = NetworkAccess::runningRequests();

    std::unique_ptr<QNetworkReply> answered(NetworkAccess::get(QNetworkRequest(url)));
    std::unique_ptr<QNetworkReply> aborted(NetworkAccess::get(QNetworkRequest(url)));
    auto *deleted = NetworkAccess::post(QNetworkRequest(url), "a=1");
    // The count rises as each request is sent, before any connection is made.
    EXPECT_EQ(NetworkAccess::runningRequests(), before + 3);
    // Waiting for all three connections makes sure each request reached the server before one is
    // aborted and another deleted.
    ASSERT_TRUE(waitUntil([&] { return clients.size() == 3; }));

    aborted->abort();
    EXPECT_EQ(NetworkAccess::runningRequests(), before + 2);
    // Deleting a reply that has not finished counts as its end.
    delete deleted;
    EXPECT_EQ(NetworkAccess::runningRequests(), before + 1);
    // All three sockets are answered, including those whose replies are gone; only the reply named
    // answered is waited for.
    for (QTcpSocket *client : clients)
        client->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    ASSERT_TRUE(waitUntil([&] { return answered->isFinished(); }));
    EXPECT_EQ(NetworkAccess::runningRequests(), before);
    // Finished replies deleted later do not count twice.
    answered.reset();
    // Resetting replies that already finished or were aborted leaves the count where it is.
    aborted.reset();
    EXPECT_EQ(NetworkAccess::runningRequests(), before);
    // Three rises, then three falls, one each for the abort, the delete and the finish; the later
    // resets add nothing.
    EXPECT_EQ(heard, (QList<int>{before + 1, before + 2, before + 3, before + 2, before + 1, before}));
    // The observer captures locals by reference, so it is cleared before they go out of scope.
    NetworkAccess::setRunningRequestsObserver({});
}

} // namespace

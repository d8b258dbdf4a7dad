#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

// The HTTP exchange of every web client (portal session, tax lookup and its image check,
// stolen-vehicle query, sighting-report upload): one request slot on the process's one
// QNetworkAccessManager and cookie jar, with
//  - the request built from a Request: method, extra headers, user agent, body;
//  - its waits, each a one-shot QTimer on the main loop or the request's own transfer time-out,
//    with durations given per request (the clients take them from NetworkTimeouts, which tests
//    shorten): a limit on the whole request ("Forcing network timeout") and a "slow to answer"
//    notice ("Forcing user feedback") that the first answer headers cancel;
//  - the redirect rules: only to http or https addresses; a request body (kept by 307 and 308)
//    never to another scheme, host or port; from https to plain http only when the request
//    allows it;
//  - TLS certificates always verified: TLS errors are never ignored and end the request;
//  - one rule for what is an answer of the server: any HTTP status line, error pages included,
//    unless the request's AnswerRule asks for less; everything else (refused connection, TLS,
//    time-outs, refused redirects, broken transfers) is a transport failure.
// Its own log lines go to the client's category and never carry a body, a header value (cookies,
// credentials) or an address's query or user information.
//
// A new send() ends the running request silently; cancel() ends it silently. Signals come on the
// main thread; a receiver may send(), cancel() or let go of the exchange's owner from any of them.
class HttpExchange : public QObject
{
    Q_OBJECT
public:
    using LogCategory = const QLoggingCategory &(*)();

    // Which HTTP answers the client takes; the others end in failed() with Failure::Status.
    enum class AnswerRule {
        AnyStatus,      // every answer, error pages included
        BelowStatus400, // client and server error pages are failures
        OnlyStatus200,  // only a plain 200 answer
    };

    // How a blank is written in a form value.
    enum class Blank { Plus, Percent };

    struct Request {
        QUrl url;
        QByteArray method = "GET"; // "GET" or "POST"
        QByteArray body;           // sent with POST
        QByteArray contentType;    // of the body; none when empty
        QByteArray userAgent;      // none when empty
        QList<std::pair<QByteArray, QByteArray>> headers; // further headers, in order
        // No progress on the wire for this long ends the request (transport failure).
        std::optional<std::chrono::milliseconds> transferTimeout;
        // The whole request must be over by then (Failure::TimedOut). Several requests may share
        // one deadline; a deadline already past ends the request at the next turn of the loop.
        QDeadlineTimer deadline{QDeadlineTimer::Forever};
        // slowToAnswer() once, when no answer headers came within this wait.
        std::optional<std::chrono::milliseconds> slowNotice;
        AnswerRule answerRule = AnswerRule::AnyStatus;
        // Whether a redirect from https may lead to plain http.
        bool followsToPlainHttp = false;
    };

    struct Answer {
        int status = 0;
        QUrl url;                // the address that answered, after redirects
        QByteArray contentType;  // the Content-Type header as sent
        QByteArray body;
        // The body as text, in the page's own character set (see decodePage()).
        QString text() const { return decodePage(body, contentType); }
    };

    struct Failure {
        enum Kind {
            Transport, // no usable answer: connection, TLS, transfer time-out, refused redirect
            Status,    // an answer the request's AnswerRule refuses
            TimedOut,  // the request's deadline passed
        };
        Kind kind = Transport;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString description; // the network layer's text for the error
        int status = 0;      // HTTP status, 0 without an answer
        QUrl url;            // the failing address
    };

    explicit HttpExchange(LogCategory category, QObject *parent = nullptr);
    ~HttpExchange() override;

    // Starts `request`, ending the running one silently first. False, with nothing sent and no
    // signal to follow, when the address is not a web (http or https) address.
    bool send(const Request &request);
    // Ends the running request and both waits; no signal follows.
    void cancel();
    bool isRunning() const { return m_reply != nullptr; }

    // --- Building blocks, also used on their own ---

    // The QNetworkRequest that send() issues for `request`.
    static QNetworkRequest networkRequest(const Request &request);
    // An address typed as text: characters that may not stand in an address are percent-escaped
    // (as UTF-8), everything else is kept as it is.
    static QUrl escapedUrl(const QString &text);
    // A configured base address ("section/key" of the INI configuration, trailing slashes
    // dropped) followed by `pathAndQuery`.
    static QString configuredAddress(const QString &section, const QString &key, const QString &pathAndQuery);
    // True for an http or https address with a host.
    static bool isWebAddress(const QUrl &url);
    // Whether a redirect from `from` to `to` with HTTP `status` is followed; `carriesBody` when
    // the request going to `from` has a body.
    static bool acceptsRedirect(const QUrl &from, const QUrl &to, int status, bool carriesBody, bool followsToPlainHttp);
    // True when the server answered with an HTTP status line (also an error page) rather than the
    // exchange failing on the way.
    static bool serverAnswered(const QNetworkReply *reply);
    static bool acceptsStatus(AnswerRule rule, int status);

    // application/x-www-form-urlencoded: letters, digits and "-._~" as they are, every other
    // byte of the UTF-8 text as %XX, a blank as "+" or "%20".
    static QByteArray formEncode(const QString &value, Blank blank = Blank::Plus);
    // name=value pairs joined by "&", names and values form-encoded.
    static QByteArray formBody(const QList<std::pair<QString, QString>> &fields, Blank blank = Blank::Plus);

    // The text of a page in its own character set: a byte-order mark, else the charset of the
    // Content-Type header, else the page's <meta> declaration, else UTF-8; bytes that are not
    // valid in that character set after all are read as Latin-1.
    static QString decodePage(const QByteArray &page, const QByteArray &contentType = QByteArray());
    // The charset parameter of a Content-Type value, empty when there is none.
    static QByteArray charsetOf(const QByteArray &contentType);

    // "<display name> v<version>" of the application.
    static QByteArray applicationUserAgent();

signals:
    // The answer's headers arrived (a redirect's own headers do not count); its body follows.
    void answerStarted();
    // No answer headers within the request's slow-notice wait; the request goes on.
    void slowToAnswer();
    void answered(const HttpExchange::Answer &answer);
    void failed(const HttpExchange::Failure &failure);

private:
    void guardRedirects(QNetworkReply *reply, bool hasBody, bool followsToPlainHttp);
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void onDeadline();
    void onSlowNotice();
    QNetworkReply *detach();

    LogCategory m_category;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    AnswerRule m_rule = AnswerRule::AnyStatus;
    QTimer m_deadlineTimer;
    QTimer m_slowTimer;
};

// A multipart/form-data body: parts in the order added, then the closing boundary line. No
// preamble. Names and file names have quotes and line breaks percent-escaped.
class HttpMultipartBody
{
public:
    explicit HttpMultipartBody(QByteArray boundary);

    // A text part: Content-Disposition form-data with the name, then the value (a boundary line
    // inside the value is broken up with a blank, so that a text cannot forge parts).
    void addField(const QByteArray &name, const QByteArray &value);
    // A file part with the given disposition type ("form-data" or "attachment"), name and file
    // name, and its own Content-Type.
    void addFile(const QByteArray &disposition, const QByteArray &name, const QByteArray &fileName,
                 const QByteArray &contentType, const QByteArray &bytes);

    // The body with its closing line.
    QByteArray body() const;
    // The request's Content-Type header value.
    QByteArray contentType() const;

private:
    void openPart();

    QByteArray m_boundary;
    QByteArray m_parts;
};

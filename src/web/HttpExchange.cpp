/*
 * Runs one HTTP request at a time on the process's shared network manager and reports it as
 * answered() or failed(). send() builds the request, connects the reply's callbacks and starts the
 * deadline and slow-notice timers. onMetaData(), onReadyRead() and onFinished() then collect the
 * headers and body, and guardRedirects() vets each hop. Only the reply held in m_reply is listened
 * to. detach() disconnects it and schedules its deletion before any final signal, so a receiver
 * may start the next request at once. The static helpers for form, multipart and page decoding
 * need no running request.
 */
#include "web/HttpExchange.h"

#include "core/AppConfig.h"
#include "core/NetworkAccess.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <memory>

#ifndef MOTORINA_VERSION
// An empty fallback keeps applicationUserAgent() buildable when the build defines no version.
#define MOTORINA_VERSION ""
#endif

namespace {

// An address as the log may show it: no user information, no query, no fragment.
QByteArray forLog(const QUrl &url)
{
    // Only the scheme, host, port and path reach the log.
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toUtf8();
}

bool isRedirectStatus(int status)
{
    // Only these two statuses count as keeping the body; every other redirect is treated as
    // dropping it.
    return status == 307 || status == 308;
}

int portOf(const QUrl &url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

} // namespace

HttpExchange::HttpExchange(LogCategory category, QObject *parent)
    : QObject(parent)
    , m_category(category)
{
    // One-shot, so each wait fires at most once per start; send() starts them again for every
    // request.
    m_deadlineTimer.setSingleShot(true);
    m_slowTimer.setSingleShot(true);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &HttpExchange::onDeadline);
    connect(&m_slowTimer, &QTimer::timeout, this, &HttpExchange::onSlowNotice);
}

HttpExchange::~HttpExchange()
{
    // Aborts and releases a running reply with its connections already cut, so no callback reaches
    // the object being destroyed.
    cancel();
}

// --- Requests ---

QNetworkRequest HttpExchange::networkRequest(const Request &request)
{
    QNetworkRequest out(request.url);
    if (request.transferTimeout)
        out.setTransferTimeout(int(request.transferTimeout->count()));
    // Every redirect passes guardRedirects(); cookies go through the process's one jar.
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    out.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Automatic);
    out.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Automatic);
    // The extra headers are set first, so Content-Type and User-Agent below replace a same-named
    // entry from the list, since setRawHeader overwrites.
    for (const auto &[name, value] : request.headers)
        out.setRawHeader(name, value);
    if (!request.contentType.isEmpty())
        out.setRawHeader("Content-Type", request.contentType);
    if (!request.userAgent.isEmpty())
        out.setRawHeader("User-Agent", request.userAgent);
    return out;
}

QUrl HttpExchange::escapedUrl(const QString &text)
{
    // Tolerant parsing escapes what may not appear in an address; the round trip through the
    // encoded form settles the escapes.
    return QUrl::fromEncoded(QUrl(text, QUrl::TolerantMode).toEncoded());
}

QString HttpExchange::configuredAddress(const QString &section, const QString &key, const QString &pathAndQuery)
{
    QString base = AppConfig::instance().value(section, key);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + pathAndQuery;
}

bool HttpExchange::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // An address without a host, such as a relative one, is refused along with every scheme other
    // than http and https.
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool HttpExchange::acceptsRedirect(const QUrl &from, const QUrl &to, int status, bool carriesBody,
                                   bool followsToPlainHttp)
{
    if (!isWebAddress(to))
        return false;
    const bool fromHttps = from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const bool toHttps = to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (fromHttps && !toHttps && !followsToPlainHttp)
        return false;
    if (!carriesBody || !isRedirectStatus(status))
        return true; // the other redirects go on with a GET and no body
    return from.scheme().compare(to.scheme(), Qt::CaseInsensitive) == 0
           && from.host().compare(to.host(), Qt::CaseInsensitive) == 0 && portOf(from) == portOf(to);
}

bool HttpExchange::serverAnswered(const QNetworkReply *reply)
{
    // Only the errors that the network layer derives from the status line itself (4xx and 5xx
    // answers) leave an answer; a transfer that broke or went wrong after the status line
    // (connection closed, protocol failure, time-out, cancel) is no answer.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    const QNetworkReply::NetworkError error = reply->error();
    // The two enum ranges are where the network layer files 4xx and 5xx statuses. Any other error
    // means the transfer broke, even when a status was seen.
    return error == QNetworkReply::NoError
           || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
           || error == QNetworkReply::ProtocolInvalidOperationError // 400 and 418
           || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

bool HttpExchange::acceptsStatus(AnswerRule rule, int status)
{
    switch (rule) {
    case AnswerRule::AnyStatus:
        return true;
    case AnswerRule::BelowStatus400:
        return status < 400;
    case AnswerRule::OnlyStatus200:
        return status == 200;
    }
    // Reached only for a value outside the enum, which accepts nothing.
    return false;
}

bool HttpExchange::send(const Request &request)
{
    // Cancelling first disconnects the previous reply, so its late signals cannot reach this
    // exchange or mix into the new body.
    cancel();
    if (!isWebAddress(request.url)) {
        qCWarning(m_category, "Connection could not be created for %s", forLog(request.url).constData());
        return false;
    }
    const QNetworkRequest out = networkRequest(request);
    QNetworkAccessManager &manager = NetworkAccess::manager();
    const bool post = request.method == "POST";
    QNetworkReply *reply = post                      ? manager.post(out, request.body)
                           : request.method == "GET" ? manager.get(out)
                                                     : manager.sendCustomRequest(out, request.method, request.body);
    m_reply = reply;
    m_body.clear();
    m_rule = request.answerRule;
    // Only a POST with a non-empty body counts as carrying a body for the redirect rules.
    guardRedirects(reply, post && !request.body.isEmpty(), request.followsToPlainHttp);
    connect(reply, &QNetworkReply::metaDataChanged, this, &HttpExchange::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &HttpExchange::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &HttpExchange::onFinished);
    if (!request.deadline.isForever())
        m_deadlineTimer.start(std::max<qint64>(0, request.deadline.remainingTime()));
    if (request.slowNotice)
        m_slowTimer.start(*request.slowNotice);
    return true;
}

void HttpExchange::guardRedirects(QNetworkReply *reply, bool hasBody, bool followsToPlainHttp)
{
    // The reply already shows the new address when it proposes a redirect, so the address of
    // each hop is kept here.
    struct Hop {
        QUrl url;
        bool carriesBody;
    };
    // Shared, so that each call of the lambda sees the address and body state left by the previous
    // hop.
    auto hop = std::make_shared<Hop>(Hop{reply->request().url(), hasBody});
    connect(reply, &QNetworkReply::redirected, this, [this, reply, hop, followsToPlainHttp](const QUrl &target) {
        // A relative target is resolved against this hop's address.
        const QUrl to = hop->url.resolved(target);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!acceptsRedirect(hop->url, to, status, hop->carriesBody, followsToPlainHttp)) {
            qCWarning(m_category, "Redirect refused: %s", forLog(to).constData());
            // The abort ends the reply with a cancel error, which serverAnswered() rejects, so
            // onFinished() reports a transport failure.
            reply->abort();
            return;
        }
        hop->url = to;
        // A 301, 302 or 303 turns the next hop into a GET without a body, so later hops skip the
        // same-origin body rule.
        if (!isRedirectStatus(status))
            hop->carriesBody = false;
        if (reply == m_reply)
            m_body.clear(); // the body starts afresh at the new address
        // Under the user-verified redirect policy the network layer follows the hop only after
        // this signal.
        emit reply->redirectAllowed();
    });
}

void HttpExchange::cancel()
{
    m_deadlineTimer.stop();
    m_slowTimer.stop();
    // Detaching before the abort means the finished() that abort() produces reaches no slot, so no
    // signal follows.
    if (QNetworkReply *reply = detach())
        reply->abort();
}

QNetworkReply *HttpExchange::detach()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    m_body.clear();
    if (reply) {
        reply->disconnect(this);
        // Deferred deletion keeps the reply alive while one of its signals may still be running.
        reply->deleteLater();
    }
    return reply;
}

// --- Reply callbacks ---

void HttpExchange::onMetaData()
{
    QNetworkReply *reply = m_reply;
    // Signals from a reply that was already detached or replaced are ignored.
    if (!reply || sender() != reply)
        return;
    // A redirect's headers are not the answer; the answer comes from the address it leads to.
    // (The reply's redirection target is not set yet when they arrive.)
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool followedStatus = status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
    // A redirect status without a Location header is not followed, so its headers count as the
    // answer.
    if (followedStatus && reply->hasRawHeader("Location"))
        return;
    // Only real answer headers cancel the slow notice; a chain of redirects keeps it running.
    m_slowTimer.stop();
    m_body.clear();
    emit answerStarted();
}

void HttpExchange::onReadyRead()
{
    QNetworkReply *reply = m_reply;
    if (reply && sender() == reply)
        m_body += reply->readAll();
}

void HttpExchange::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || sender() != reply)
        return;
    m_deadlineTimer.stop();
    m_slowTimer.stop();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Example: a 404 page under BelowStatus400 fails as Failure::Status with status 404. A refused
    // connection has no status attribute, so it fails as Failure::Transport with status 0.
    if (!serverAnswered(reply) || !acceptsStatus(m_rule, status)) {
        Failure failure;
        failure.kind = serverAnswered(reply) ? Failure::Status : Failure::Transport;
        failure.error = reply->error();
        failure.description = reply->errorString();
        failure.status = status;
        failure.url = reply->url();
        // Everything is read from the reply before detach(), and the signal comes after it, so a
        // receiver may send(), cancel() or delete the owner inside its slot.
        detach();
        emit failed(failure);
        return;
    }
    Answer answer;
    answer.status = status;
    answer.url = reply->url();
    answer.contentType = reply->rawHeader("Content-Type");
    // Bytes still unread when finished() arrives are appended to what onReadyRead() collected.
    answer.body = m_body + reply->readAll();
    detach();
    emit answered(answer);
}

// --- Waits ---

void HttpExchange::onDeadline()
{
    // A time-out with no running request is stale and ignored.
    if (!m_reply)
        return;
    qCWarning(m_category, "Forcing network timeout");
    m_slowTimer.stop();
    Failure failure;
    failure.kind = Failure::TimedOut;
    failure.error = QNetworkReply::TimeoutError;
    failure.description = QStringLiteral("Request time limit reached");
    // The address is read before cancel() clears m_reply. The status stays 0.
    failure.url = m_reply->url();
    // cancel() ends the reply silently, so this failed() is the request's only signal.
    cancel();
    emit failed(failure);
}

void HttpExchange::onSlowNotice()
{
    if (!m_reply)
        return;
    qCInfo(m_category, "Forcing user feedback");
    emit slowToAnswer();
}

// --- Bodies and pages ---

QByteArray HttpExchange::formEncode(const QString &value, Blank blank)
{
    if (blank == Blank::Percent)
        return QUrl::toPercentEncoding(value);
    // The blank is kept out of the escaping and then turned into '+': "a b&c" gives "a+b%26c",
    // against "a%20b%26c" in Percent mode.
    QByteArray encoded = QUrl::toPercentEncoding(value, " ");
    encoded.replace(' ', '+');
    return encoded;
}

QByteArray HttpExchange::formBody(const QList<std::pair<QString, QString>> &fields, Blank blank)
{
    QByteArray body;
    // Example: ("q", "a b") and ("n", "1") give "q=a+b&n=1"; no fields give an empty body.
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += formEncode(name, blank) + '=' + formEncode(value, blank);
    }
    return body;
}

QByteArray HttpExchange::charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parameters = contentType.split(';');
    // Item 0 is the media type itself, so the search starts at the parameters.
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        const QByteArray parameter = parameters.at(i).trimmed();
        const qsizetype equals = parameter.indexOf('=');
        // Example: "text/html; Charset = utf-8" matches, because the name is lowercased and blanks
        // around '=' are trimmed.
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        // Quotes are stripped only when they match at both ends; a lone quote stays.
        if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\'')) && value.endsWith(value.front()))
            value = value.mid(1, value.size() - 2);
        return value.trimmed();
    }
    return QByteArray();
}

QString HttpExchange::decodePage(const QByteArray &page, const QByteArray &contentType)
{
    // A default-constructed decoder is invalid, which marks each step below as still undecided.
    QStringDecoder decoder;
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(page))
        decoder = QStringDecoder(*bom);
    if (!decoder.isValid()) {
        const QByteArray declared = charsetOf(contentType);
        // A charset name the system cannot decode leaves the decoder invalid and falls through to
        // the meta declaration.
        if (!declared.isEmpty())
            decoder = QStringDecoder(declared.constData());
    }
    if (!decoder.isValid())
        decoder = QStringDecoder::decoderForHtml(page); // the <meta> declaration, else UTF-8
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Utf8); // a character set unknown here
    QString text = decoder(page);
    // The error check covers the whole page: one bad sequence sends the entire page to Latin-1,
    // which accepts every byte.
    if (decoder.hasError())
        text = QString::fromLatin1(page); // not that character set after all: a one-byte one
    return text;
}

QByteArray HttpExchange::applicationUserAgent()
{
    QString name = QCoreApplication::applicationName();
    // The display name is a property of the GUI application object, when there is one.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        const QString display = app->property("applicationDisplayName").toString();
        if (!display.isEmpty())
            name = display;
    }
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(MOTORINA_VERSION);
    // With no application version and no build version the result ends in " v".
    return QStringLiteral("%1 v%2").arg(name, version).toUtf8();
}

// --- Multipart bodies ---

namespace {

QByteArray quotedName(const QByteArray &name)
{
    QByteArray out = name;
    // Keeps the name inside one quoted string on one header line: a"b becomes a%22b.
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

} // namespace

HttpMultipartBody::HttpMultipartBody(QByteArray boundary)
    : m_boundary(std::move(boundary))
{
}

void HttpMultipartBody::openPart()
{
    m_parts += "--" + m_boundary + "\r\n";
}

void HttpMultipartBody::addField(const QByteArray &name, const QByteArray &value)
{
    openPart();
    m_parts += "Content-Disposition: form-data; name=\"" + quotedName(name) + "\"\r\n\r\n";
    // A text typed by the user never closes its part: the boundary inside it is broken up.
    QByteArray text = value;
    // Example with boundary X: a value holding "--X" is written as "- -X", which no longer matches
    // a delimiter line.
    text.replace("--" + m_boundary, "- -" + m_boundary);
    m_parts += text;
    m_parts += "\r\n";
}

void HttpMultipartBody::addFile(const QByteArray &disposition, const QByteArray &name, const QByteArray &fileName,
                                const QByteArray &contentType, const QByteArray &bytes)
{
    openPart();
    m_parts += "Content-Disposition: " + disposition + "; name=\"" + quotedName(name) + "\"; filename=\""
               + quotedName(fileName) + "\"\r\n";
    // The blank line ends the part's headers; the file bytes follow as given.
    m_parts += "Content-Type: " + contentType + "\r\n\r\n";
    m_parts += bytes;
    m_parts += "\r\n";
}

QByteArray HttpMultipartBody::body() const
{
    // The parts are not consumed, so calling body() again gives the same bytes.
    return m_parts + "--" + m_boundary + "--\r\n";
}

QByteArray HttpMultipartBody::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

#pragma once

// A motorist portal on 127.0.0.1 for the update tests: checks the login form, sets a session
// cookie, serves the overview page only with it and links the points statement by an absolute
// address on the same server.

#include "TestSupport.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrlQuery>

class LocalPortal
{
public:
    LocalPortal(const QString &userName, const QString &password) : m_userName(userName), m_password(password)
    {
        // The captured URL is ignored. answer examines the request's own path, so which page is
        // served depends only on the path substrings it tests.
        m_http.server().route("/<arg>", [this](const QUrl &, const QHttpServerRequest &request) {
            return answer(request);
        });
    }

    QString baseUrl() const { return m_http.baseUrl().toString(); }
    // The configuration entries that point the portal session here.
    QStringList configEntries() const { return {QStringLiteral("portal/base_url=") + baseUrl()}; }

    // The overview page: its statement link is rewritten to point at this server.
    void setOverview(QByteArray page)
    {
        // The fixture links the statement by an absolute portal address. Replacing that exact
        // address with this server's base URL keeps the client's follow-up request local. A page
        // that links anywhere else keeps its link unchanged.
        page.replace("https://www.ilportaledellautomobilista.it/cittadino/private/EstrattoConto.page",
                     (baseUrl() + QStringLiteral("/cittadino/private/EstrattoConto.page")).toUtf8());
        m_overview = page;
    }
    void setStatement(const QByteArray &page) { m_statement = page; }

    int logins() const { return m_logins; }
    int statementRequests() const { return m_statementRequests; }

private:
    QHttpServerResponse page(const QByteArray &body) const
    {
        return QHttpServerResponse(QByteArrayLiteral("text/html; charset=UTF-8"), body);
    }

    QHttpServerResponse answer(const QHttpServerRequest &request)
    {
        const QString path = request.url().path();
        if (path.contains(QLatin1String("amserver/UI/Login"))) {
            // Counted before the form is checked, so rejected and non-POST attempts also raise
            // logins().
            ++m_logins;
            // The body is read as a URL-encoded form and percent escapes are decoded before
            // comparison. A password containing & or = therefore matches only if the client
            // escaped it.
            const QUrlQuery form(QString::fromUtf8(request.body().trimmed()));
            const bool accepted =
                request.method() == QHttpServerRequest::Method::Post
                && form.queryItemValue(QStringLiteral("IDToken1"), QUrl::FullyDecoded) == m_userName
                && form.queryItemValue(QStringLiteral("IDToken2"), QUrl::FullyDecoded) == m_password;
            if (!accepted)
                return page("<html><body><div><span>Credenziali non valide</span></div></body></html>");
            QHttpServerResponse response =
                page("<html><body><div><span>Benvenuto</span><span>MARIO ROSSI</span></div></body></html>");
            // Path=/ lets the client send the cookie back on both page paths, which differ from
            // the login path.
            response.addHeader("Set-Cookie", "PORTALSESSION=s3ss10n; Path=/");
            return response;
        }
        // A substring test on the whole Cookie header, so the session cookie is found even among
        // other cookies.
        const bool loggedIn = request.value("Cookie").contains("PORTALSESSION=s3ss10n");
        if (path.contains(QLatin1String("Scheda.page")))
            return loggedIn ? page(m_overview) : page("<html><body>Sessione scaduta</body></html>");
        if (path.contains(QLatin1String("EstrattoConto.page"))) {
            // Counted before the session check, so statement requests without the cookie are
            // counted too.
            ++m_statementRequests;
            return loggedIn ? page(m_statement) : page("<html><body>Sessione scaduta</body></html>");
        }
        // Any path other than login, overview and statement gets 404.
        return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
    }

    LocalHttpServer m_http;
    QString m_userName;
    QString m_password;
    QByteArray m_overview;
    QByteArray m_statement;
    int m_logins = 0;
    int m_statementRequests = 0;
};

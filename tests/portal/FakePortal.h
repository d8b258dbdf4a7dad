#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A stand-in for the motorist portal on 127.0.0.1: the login form (which checks the form body,
// sets a session cookie and redirects to the welcome page), the overview page (served only with
// the session cookie, linking the points statement by an absolute address) and the points
// statement. Each page can be made slow, silent, endless or refused.
class FakePortal : public QObject
{
    Q_OBJECT
public:
    enum class Page { Login, Welcome, Overview, Statement };
    enum class Mode {
        Normal,
        Silent,            // reads the request and never answers
        Trickle,           // sends the headers, then one byte every 50 ms, never finishing
        Close,             // closes the connection without an answer
        RedirectElsewhere, // 307 to the same path on another host name ("localhost")
    };
    struct Behaviour {
        Mode mode = Mode::Normal;
        int delayMs = 0; // wait before answering
    };
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        Page page;
        bool known;
    };

    FakePortal();
    ~FakePortal() override;

    quint16 port() const { return m_server.serverPort(); }
    QUrl baseUrl() const;
    // "section/key=value" lines pointing the [portal] configuration at this server.
    QStringList configEntries() const;

    // The raw targets the client is expected to request.
    static QByteArray loginTarget();
    static QByteArray overviewTarget();
    QByteArray statementUrl() const; // absolute, as the overview page links it

    void setBehaviour(Page page, Behaviour behaviour) { m_behaviour[int(page)] = behaviour; }

    QString userName = QStringLiteral("mario.rossi");
    QString password = QStringLiteral("segreto");
    // Served pages; "{{STATEMENT_URL}}" in the overview page becomes statementUrl().
    QByteArray overviewPage;
    QByteArray statementPage;

    QList<Request> requests;
    int count(Page page) const;
    // The form fields of a login body, decoded.
    static QMap<QString, QString> formFields(const QByteArray &body);

    static const QByteArray kWelcomePage;
    static const QByteArray kLoginPage;

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const Request &request);
    void answer(QTcpSocket *socket, const Request &request);
    bool hasSession(const Request &request) const;

    QTcpServer m_server;
    QByteArray m_sessionToken;
    Behaviour m_behaviour[4];
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

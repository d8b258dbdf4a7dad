/*
 * Sends one mail at a time over SMTP with libcurl on a worker thread. send() checks the account
 * and recipients on the object's thread and copies everything the transfer needs into a shared
 * Job: URL, envelope, headers, both bodies, password, CA bundle and timeouts. It then starts a
 * thread that runs perform() and posts a queued call back to this object; that call joins the
 * thread and turns the libcurl result into finish(). The worker touches only its Job; cancel()
 * reaches it through the atomic flag polled by the progress callback.
 */
#include "platform/MailSender.h"

#include "core/AppConfig.h"
#include "platform/PlatformLogging.h"

#include <QHash>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

MailSender::Timeouts &MailSender::Timeouts::current()
{
    // One shared instance, read at each send(), so a change affects only sends started afterwards.
    static Timeouts timeouts;
    return timeouts;
}

// Everything the worker thread needs, copied out of Qt types before it starts.
struct MailSender::Job {
    // The fully encoded URL from MailAccount::serverUrl().
    std::string url;
    bool requireStartTls = true;
    // Envelope sender and recipients in angle brackets, the form SMTP MAIL FROM and RCPT TO take.
    std::string mailFrom;
    std::vector<std::string> recipients;
    // Complete header lines such as "Subject: ..."; libcurl sends them ahead of the MIME body.
    std::vector<std::string> headers;
    std::string html;
    std::string text;
    std::string userName;
    std::string password;
    std::string caBundle; // PEM; empty: libcurl's default authorities
    long connectTimeoutMs = 0;
    long totalTimeoutMs = 0;

    // Written by cancel() or the destructor on the object's thread, read by onProgress() on the
    // worker.
    std::atomic<bool> canceled{false};
    std::thread worker;

    // Results, read on the main thread once the worker is done.
    CURLcode code = CURLE_OK;
    // The last SMTP reply code, such as 550; errorTextFor() uses it to tell a server refusal from
    // a broken connection.
    long responseCode = 0;

    ~Job()
    {
        // The password does not linger in freed memory.
        std::fill(password.begin(), password.end(), '\0');
    }
};

namespace {

void initCurl()
{
    static std::once_flag once;
    // curl_global_init is not thread-safe, so it runs once, from the first MailSender's
    // constructor, before any worker exists.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The system's authorities plus the configured extra one, as one PEM bundle; empty when no
// extra authority is configured (libcurl then uses the system's bundle itself).
std::string caBundle()
{
    const QString extraFile = AppConfig::instance().value(QStringLiteral("tls"), QStringLiteral("extra_ca_file"));
    if (extraFile.isEmpty())
        return {};
    // Cached per path for the process's lifetime, including an empty result when the file held no
    // certificate; a file changed later is not read again.
    static QHash<QString, QByteArray> cache;
    auto it = cache.constFind(extraFile);
    if (it == cache.constEnd()) {
        QByteArray pem;
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(extraFile, QSsl::Pem);
        if (extra.isEmpty()) {
            qCWarning(lcPlatform, "No certificate found in %s", qPrintable(extraFile));
        } else {
            // A CA blob replaces libcurl's default authorities, so the system ones are copied in
            // first to keep ordinary servers verifiable.
            for (const QSslCertificate &certificate : QSslConfiguration::systemCaCertificates())
                pem += certificate.toPem();
            for (const QSslCertificate &certificate : extra)
                pem += certificate.toPem();
        }
        it = cache.insert(extraFile, pem);
    }
    return it->toStdString();
}

int onProgress(void *data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A non-zero return makes libcurl abort the transfer with CURLE_ABORTED_BY_CALLBACK, which
    // send() reads as a cancel.
    return static_cast<std::atomic<bool> *>(data)->load() ? 1 : 0;
}

QString errorTextFor(CURLcode code, long responseCode, const MailAccount &account)
{
    const QString host = account.host;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Server di posta %1 non trovato: controllare il nome del server e la connessione.").arg(host);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Impossibile collegarsi al server di posta %1 sulla porta %2.").arg(host).arg(account.port);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Il server di posta %1 non ha risposto in tempo.").arg(host);
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("Il server di posta %1 non offre una connessione cifrata (STARTTLS): la mail non è stata inviata.").arg(host);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return QStringLiteral("Connessione sicura con il server di posta %1 non riuscita: il certificato del server non è valido o non è attendibile.").arg(host);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("Il server di posta %1 ha rifiutato il nome utente o la password.").arg(host);
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        // A broken connection after a 4xx or 5xx reply is reported as a refusal below. Example:
        // CURLE_SEND_ERROR with 550 gives "ha rifiutato la mail (risposta 550)".
        if (responseCode >= 400)
            break;
        return QStringLiteral("La connessione con il server di posta %1 si è interrotta.").arg(host);
    default:
        break;
    }
    if (responseCode >= 400)
        return QStringLiteral("Il server di posta %1 ha rifiutato la mail (risposta %2).").arg(host).arg(responseCode);
    // Any other failure names the numeric libcurl code.
    return QStringLiteral("Invio della mail non riuscito (errore %1).").arg(int(code));
}

// The whole SMTP exchange; runs on the worker thread.
void perform(MailSender::Job &job)
{
    CURL *curl = curl_easy_init();
    if (!curl) {
        // Stored as the result, so the object's thread reports it like any other failure.
        job.code = CURLE_FAILED_INIT;
        return;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The top-level MIME holds one multipart/alternative part, with the plain text first and the
    // HTML second, both as UTF-8 quoted-printable.
    curl_mime *mime = curl_mime_init(curl);
    curl_mime *alternatives = curl_mime_init(curl);
    curl_mimepart *part = curl_mime_addpart(alternatives);
    curl_mime_data(part, job.text.data(), job.text.size());
    curl_mime_type(part, "text/plain; charset=utf-8");
    curl_mime_encoder(part, "quoted-printable");
    part = curl_mime_addpart(alternatives);
    curl_mime_data(part, job.html.data(), job.html.size());
    curl_mime_type(part, "text/html; charset=utf-8");
    curl_mime_encoder(part, "quoted-printable");
    part = curl_mime_addpart(mime);
    curl_mime_subparts(part, alternatives); // now owned by `mime`
    curl_mime_type(part, "multipart/alternative");
    curl_slist *partHeaders = curl_slist_append(nullptr, "Content-Disposition: inline");
    // With the ownership flag at 1, the list is freed together with `mime`.
    curl_mime_headers(part, partHeaders, 1);

    curl_slist *headers = nullptr;
    for (const std::string &header : job.headers)
        headers = curl_slist_append(headers, header.c_str());
    curl_slist *recipients = nullptr;
    for (const std::string &recipient : job.recipients)
        recipients = curl_slist_append(recipients, recipient.c_str());

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    // Only SMTP and SMTPS are allowed, so the URL cannot lead libcurl to any other protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for its timeouts, which a worker thread needs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (job.requireStartTls)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 checks the certificate's name against the host.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Sets TLS 1.2 as the minimum version.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!job.caBundle.empty()) {
        // With NOCOPY, libcurl reads job.caBundle's memory directly; it stays in the Job until
        // perform() returns.
        curl_blob blob{job.caBundle.data(), job.caBundle.size(), CURL_BLOB_NOCOPY};
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (!job.userName.empty()) {
        // Logs in only when a user name is set; without one, the server must accept mail without
        // login.
        curl_easy_setopt(curl, CURLOPT_USERNAME, job.userName.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, job.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, job.mailFrom.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    // For SMTP, libcurl sends this header list as the message's own headers.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, job.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, job.totalTimeoutMs);
    // Progress callbacks are off by default; turning them on lets onProgress() see the cancel
    // flag.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &job.canceled);

    job.code = curl_easy_perform(curl);
    // Read even on failure, since errorTextFor() relies on the server's last reply.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &job.responseCode);
    // A canceled transfer is not logged as a failure.
    if (job.code != CURLE_OK && !job.canceled)
        qCWarning(lcPlatform, "SMTP exchange failed: %s (%d, server answer %ld)",
                  errorBuffer[0] ? errorBuffer : curl_easy_strerror(job.code), int(job.code), job.responseCode);

    // The MIME tree and lists are freed only after the handle that used them.
    curl_easy_cleanup(curl);
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_slist_free_all(recipients);
}

} // namespace

MailSender::MailSender(QObject *parent)
    : QObject(parent)
{
    // Runs in the constructor, so the global init happens before any worker starts.
    initCurl();
}

MailSender::~MailSender()
{
    // Setting the flag makes the progress callback abort the transfer; the join then keeps the
    // worker from outliving the object it posts to.
    if (m_job && m_job->worker.joinable()) {
        m_job->canceled = true;
        m_job->worker.join();
    }
}

void MailSender::setAccount(const MailAccount &account)
{
    m_account = account;
}

void MailSender::failSoon(const QString &errorText)
{
    qCWarning(lcPlatform, "Mail not sent: %s", qPrintable(errorText));
    // Deferred, so send() returns true first and the failure arrives the way a real send's result
    // does.
    QTimer::singleShot(0, this, [this, errorText] { finish(Result::Failed, errorText); });
}

bool MailSender::send(const MailMessage &message)
{
    if (m_sending)
        return false;
    // Set before any check; every path from here ends in finish(), which clears it.
    m_sending = true;
    emit sendingChanged();

    const MailAccount account = m_account ? *m_account : MailAccount::load();
    if (!account.isConfigured()) {
        failSoon(QStringLiteral("L'account di posta non è configurato: indicare server, porta e indirizzo del mittente."));
        return true;
    }
    if (message.to.isEmpty()) {
        failSoon(QStringLiteral("Nessun destinatario: indicare almeno un indirizzo."));
        return true;
    }
    const QString invalid = MailFormat::firstInvalidAddress(message.to);
    if (!invalid.isEmpty()) {
        failSoon(QStringLiteral("Indirizzo e-mail non valido: %1").arg(invalid));
        return true;
    }

    auto job = std::make_shared<Job>();
    // The keyring is read only when a user name is set; NotFound and any other status get separate
    // messages.
    if (!account.userName.isEmpty()) {
        QString password;
        switch (account.readPassword(&password)) {
        case CredentialStore::Status::Ok:
            break;
        case CredentialStore::Status::NotFound:
            failSoon(QStringLiteral("Manca la password del server di posta: inserirla nelle impostazioni della posta."));
            return true;
        default:
            failSoon(QStringLiteral("Il portachiavi di sistema non risponde: impossibile leggere la password del server di posta."));
            return true;
        }
        job->userName = account.userName.toStdString();
        job->password = password.toStdString();
        // Overwrites the QString's characters once the std::string copy exists.
        password.fill(u'\0');
    }

    job->url = account.serverUrl().toString(QUrl::FullyEncoded).toStdString();
    // True only for STARTTLS accounts; SMTPS needs no upgrade.
    job->requireStartTls = account.security == MailAccount::Security::StartTls;
    job->mailFrom = "<" + account.senderAddress.toStdString() + ">";
    for (const QString &to : message.to)
        job->recipients.push_back("<" + to.toStdString() + ">");
    // The subject uses the one-line separator, so its whole value stays on one header line.
    job->headers = {
        "Date: " + MailFormat::dateHeader(QDateTime::currentDateTime()).toStdString(),
        "From: " + account.senderAddress.toStdString(),
        "To: " + message.to.join(QStringLiteral(", ")).toStdString(),
        "Subject: " + MailFormat::encodeHeaderText(message.subject).toStdString(),
        "Message-ID: " + MailFormat::messageId(account.senderAddress).toStdString(),
    };
    job->html = message.htmlBody.toUtf8().toStdString();
    // The text alternative is derived from the same HTML.
    job->text = MailFormat::plainTextFromHtml(message.htmlBody).toUtf8().toStdString();
    job->caBundle = caBundle();
    job->connectTimeoutMs = long(Timeouts::current().connect.count());
    job->totalTimeoutMs = long(Timeouts::current().total.count());

    qCInfo(lcPlatform, "Sending a mail to %d recipient(s) through %s", int(message.to.size()),
           qPrintable(account.serverUrl().toDisplayString()));
    // m_job owns the Job until finish() resets it; the worker and the queued call get only the raw
    // pointer.
    m_job = job;
    Job *raw = job.get();
    job->worker = std::thread([this, raw, account] {
        perform(*raw);
        // Back on the main thread; the object waits for this thread in its destructor, so it is
        // still alive here, and a queued call to a deleted object is dropped.
        QMetaObject::invokeMethod(this, [this, raw, account] {
            // A result for a Job no longer held, such as one already replaced or reset, is
            // dropped.
            if (!m_job || m_job.get() != raw)
                return;
            // perform() has already returned and the thread only has to exit, so this join waits
            // for that alone.
            if (raw->worker.joinable())
                raw->worker.join();
            if (raw->code == CURLE_OK) {
                qCInfo(lcPlatform, "Mail sent");
                finish(Result::Sent, QString());
            } else if (raw->canceled && raw->code == CURLE_ABORTED_BY_CALLBACK) {
                qCInfo(lcPlatform, "Mail sending canceled");
                finish(Result::Canceled, QString());
            } else {
                finish(Result::Failed, errorTextFor(raw->code, raw->responseCode, account));
            }
        }, Qt::QueuedConnection);
    });
    return true;
}

void MailSender::cancel()
{
    // Only raises the flag; the outcome follows through the worker's queued call.
    if (m_job)
        m_job->canceled = true;
}

void MailSender::finish(Result result, const QString &errorText)
{
    // Releases the Job, whose destructor zeroes the password copy.
    m_job.reset();
    m_sending = false;
    // sendingChanged comes first, so listeners of finished already find m_sending false.
    emit sendingChanged();
    emit finished(result, errorText);
}

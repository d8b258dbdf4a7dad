#pragma once

#include "platform/MailAccount.h"
#include "platform/MailFormat.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// Sends one mail at a time through the account's SMTP server (libcurl), on a worker thread so
// that the screen stays responsive. The message goes out as MIME: a text alternative made from
// the HTML and the HTML itself, both UTF-8, with the subject in RFC 2047 words.
//
// The connection is always encrypted and the server's certificate always verified (the system's
// authorities plus [tls] extra_ca_file of the configuration): with STARTTLS a server that does
// not offer it gets nothing, not even the login. The password is read from the keyring for each
// send and never logged.
class MailSender : public QObject
{
    Q_OBJECT
public:
    enum class Result { Sent, Failed, Canceled };
    Q_ENUM(Result)

    // The waits of one send. Tests shorten them.
    struct Timeouts {
        std::chrono::milliseconds connect{15000}; // until the server answers
        std::chrono::milliseconds total{120000};  // the whole exchange
        static Timeouts &current();
    };

    explicit MailSender(QObject *parent = nullptr);
    // Cancels a send under way and waits for its thread (at most about a second).
    ~MailSender() override;

    // The account to send through; without one, the settings file's account at each send.
    void setAccount(const MailAccount &account);

    // Starts sending `message`; every started send ends with exactly one finished(), also when
    // it fails before anything leaves (account not configured, invalid address, no password).
    // False, and nothing happens, while another send of this object is under way.
    bool send(const MailMessage &message);
    // Stops the send under way; it then finishes with Result::Canceled (unless it had already
    // finished).
    void cancel();
    bool isSending() const { return m_sending; }

    // The state of one send, shared with its worker thread (MailSender.cpp).
    struct Job;

signals:
    // `errorText` is Italian and empty for Sent and Canceled.
    void finished(MailSender::Result result, const QString &errorText);
    void sendingChanged();

private:
    void finish(Result result, const QString &errorText);
    void failSoon(const QString &errorText);

    std::optional<MailAccount> m_account;
    std::shared_ptr<Job> m_job;
    bool m_sending = false;
};

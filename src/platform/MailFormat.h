#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// One mail as the screens compose it: recipients, subject and an HTML body (already framed by
// the common header and footer; it is sent as given).
struct MailMessage {
    QStringList to;
    QString subject;
    QString htmlBody;
};

// The pieces of an Internet message (RFC 5322, MIME) shared by the sender and the draft.
namespace MailFormat {

// A header value as RFC 2047 encoded words ("=?UTF-8?B?...?="), each at most 64 characters and
// never splitting a character, separated by `separator` (" " on one line, "\r\n " folded).
// Plain printable ASCII without "=?" is kept as it is. Line breaks and tabs become blanks first,
// so a value can never start a header of its own.
QByteArray encodeHeaderText(const QString &text, const QByteArray &separator = QByteArrayLiteral(" "));

// Whether `address` is a plain mailbox "local@domain" (ASCII, no display name, no blanks, no
// angle brackets or line breaks): the only form put into a header or an SMTP command.
bool isValidAddress(const QString &address);
// The first invalid address of `addresses`; empty when all are valid.
QString firstInvalidAddress(const QStringList &addresses);

// The Date header value ("Tue, 05 Mar 2013 10:30:00 +0100").
QByteArray dateHeader(const QDateTime &when);
// A Message-ID value ("<random@domain of the sender>").
QByteArray messageId(const QString &senderAddress);

// Base64 in lines of 76 characters, each ended by CRLF.
QByteArray base64Lines(const QByteArray &data);

// A plain-text rendering of the HTML body for the text alternative: line breaks for <br>,
// paragraphs, rows and rules, tags dropped, the common entities decoded.
QString plainTextFromHtml(const QString &html);

} // namespace MailFormat

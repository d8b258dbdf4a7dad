#pragma once

#include "platform/MailFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A mail handed to the desktop mail program instead of being sent: an RFC 5322 message file
// (".eml") marked "X-Unsent: 1", which mail programs open as a new message ready to send.
namespace MailDraft {

// The message file: From (when `from` is a valid address), To, the encoded Subject, Date,
// Message-ID, MIME-Version, X-Unsent and the HTML body as UTF-8 in base64.
QByteArray toEml(const MailMessage &message, const QString &from,
                 const QDateTime &date = QDateTime::currentDateTime());

// Writes the draft atomically into `folder` (created when missing) as "Bozza <date and
// time>.eml" (with " (2)", " (3)", ... when that name is taken). Returns its path; empty with
// *error (Italian) when it cannot be written. Invalid recipient addresses are refused.
QString save(const MailMessage &message, const QString &folder, const QString &from, QString *error = nullptr);

// Opens the draft in the desktop mail program; false when the desktop could not.
bool openInMailProgram(const QString &path);

} // namespace MailDraft

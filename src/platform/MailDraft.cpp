/*
 * Writes a mail as an .eml file for the desktop mail program. toEml() builds the headers and a
 * base64 body with MailFormat's helpers. save() checks the recipients, picks a free file name and
 * writes through QSaveFile. openInMailProgram() hands the path to DesktopOpener.
 */
#include "platform/MailDraft.h"

#include "platform/DesktopOpener.h"
#include "platform/PlatformLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace MailDraft {

QByteArray toEml(const MailMessage &message, const QString &from, const QDateTime &date)
{
    QByteArray out;
    auto header = [&out](const char *name, const QByteArray &value) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    };
    // An invalid or empty sender leaves out the From header, and messageId() then falls back to
    // its fixed domain.
    if (MailFormat::isValidAddress(from))
        header("From", from.toLatin1());
    QStringList to;
    // Invalid recipients are dropped silently here; save() refuses them beforehand, so this
    // matters only to direct callers.
    for (const QString &address : message.to) {
        if (MailFormat::isValidAddress(address))
            to << address;
    }
    if (!to.isEmpty())
        header("To", to.join(QStringLiteral(",\r\n ")).toLatin1());
    // Folded with CRLF plus a blank, so a long encoded subject spans several header lines.
    header("Subject", MailFormat::encodeHeaderText(message.subject, QByteArrayLiteral("\r\n ")));
    header("Date", MailFormat::dateHeader(date));
    header("Message-ID", MailFormat::messageId(from));
    header("MIME-Version", "1.0");
    header("X-Unsent", "1");
    header("Content-Type", "text/html; charset=utf-8");
    header("Content-Transfer-Encoding", "base64");
    // The empty line that separates the headers from the body.
    out += "\r\n";
    out += MailFormat::base64Lines(message.htmlBody.toUtf8());
    return out;
}

QString save(const MailMessage &message, const QString &folder, const QString &from, QString *error)
{
    auto fail = [&](const QString &text) {
        qCWarning(lcPlatform, "Mail draft not saved: %s", qPrintable(text));
        if (error)
            *error = text;
        return QString();
    };
    // An empty recipient list passes, giving a draft without a To header.
    const QString invalid = MailFormat::firstInvalidAddress(message.to);
    if (!invalid.isEmpty())
        return fail(QStringLiteral("Indirizzo e-mail non valido: %1").arg(invalid));
    // mkpath also succeeds when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return fail(QStringLiteral("Impossibile creare la cartella della bozza: %1").arg(folder));

    const QDir dir(folder);
    const QString stem = QStringLiteral("Bozza ") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString path = dir.filePath(stem + QStringLiteral(".eml"));
    // Example: if "Bozza <stamp>.eml" exists, "Bozza <stamp> (2).eml" is tried, then " (3)", until
    // a name is free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).eml").arg(stem).arg(n));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Impossibile salvare la bozza %1: %2").arg(path, file.errorString()));
    file.write(toEml(message, from));
    // QSaveFile writes to a temporary file and only commit() renames it into place, so a failed
    // write leaves nothing under the final name.
    if (!file.commit())
        return fail(QStringLiteral("Impossibile salvare la bozza %1: %2").arg(path, file.errorString()));
    qCInfo(lcPlatform, "Mail draft saved: %s", qPrintable(QFileInfo(path).fileName()));
    return path;
}

bool openInMailProgram(const QString &path)
{
    return DesktopOpener::openFile(path);
}

} // namespace MailDraft

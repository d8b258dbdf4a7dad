/*
 * Decides whether mailing is possible: a configured account is enough; otherwise a replaceable
 * probe, by default one that runs xdg-mime, checks for a desktop mail handler.
 */
#include "platform/MailAvailability.h"

#include "platform/PlatformLogging.h"

#include <QProcess>
#include <QStandardPaths>

namespace MailAvailability {

namespace {
Probe &probe()
{
    // Function-local static shared by every caller; while empty, the xdg-mime query is used.
    static Probe current;
    return current;
}

bool hasDefault(const QString &program, const QString &mimeType)
{
    QProcess process;
    // Fixed arguments only; nothing typed by the user reaches the command.
    process.start(program, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // A hung xdg-mime is killed and counted as no handler, so the caller waits about 4 s at most.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    // Needs a normal exit, code 0 and a non-empty answer on standard output.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
        && !process.readAllStandardOutput().trimmed().isEmpty();
}
} // namespace

bool queryXdgMime()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return false;
    // The mailto query runs only when message/rfc822 has no default.
    const bool found = hasDefault(program, QStringLiteral("message/rfc822"))
                       || hasDefault(program, QStringLiteral("x-scheme-handler/mailto"));
    qCInfo(lcPlatform, "Desktop mail program registered: %s", found ? "yes" : "no");
    return found;
}

bool desktopMailProgramRegistered()
{
    return probe() ? probe()() : queryXdgMime();
}

bool canSendMail(const MailAccount &account)
{
    // A configured account short-circuits the check, so no process is started then.
    return account.isConfigured() || desktopMailProgramRegistered();
}

void setProbe(Probe newProbe)
{
    probe() = std::move(newProbe);
}

} // namespace MailAvailability

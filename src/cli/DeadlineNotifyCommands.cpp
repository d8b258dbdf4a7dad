// motorina-cli deadlines notify: desktop reminders of the deadlines that became urgent.

#include "cli/CliCommand.h"

#include "platform/DeadlineNotifier.h"

#include <QJsonArray>

namespace {

// Exit statuses: 2 for any argument, 4 when the notification service is unavailable or some
// notifications failed, and ctx.fail's default status for other errors.
int deadlinesNotify(CliContext &ctx)
{
    if (!ctx.args.isEmpty())
        return ctx.fail(QStringLiteral("Argomento non previsto: %1").arg(ctx.args.first()), 2);
    const DeadlineNotifier::Result result = DeadlineNotifier::run();
    if (!result.serviceAvailable)
        return ctx.fail(result.error, 4);
    // An error fails at once only when nothing was sent; otherwise the sent reminders are still
    // printed and the error is returned at the end.
    if (!result.error.isEmpty() && result.sent.isEmpty())
        return ctx.fail(result.error);
    if (ctx.json) {
        QJsonArray sent;
        for (const Expiration &e : result.sent)
            sent.append(e.toJson());
        ctx.printJson(QJsonObject{{"inviate", sent}, {"non_inviate", result.failed}});
    } else if (result.sent.isEmpty() && result.failed == 0) {
        ctx.out << "Nessuna nuova scadenza da segnalare." << Qt::endl;
    } else {
        for (const Expiration &e : result.sent)
            ctx.out << "Notifica inviata: " << e.description() << Qt::endl;
    }
    // Checked after printing, so the reminders that did go out are still shown; failures take
    // precedence over a leftover error.
    if (result.failed > 0)
        return ctx.fail(QStringLiteral("%1 notifiche non inviate: saranno ritentate").arg(result.failed), 4);
    return result.error.isEmpty() ? 0 : ctx.fail(result.error);
}

QList<CliCommand> deadlineNotifyCommands()
{
    return {
        {"deadlines notify", "deadlines notify [--json]",
         "Invia una notifica del desktop per ogni scadenza diventata urgente o scaduta dall'ultima volta",
         deadlinesNotify},
    };
}

const CliRegistration registration(deadlineNotifyCommands);

} // namespace

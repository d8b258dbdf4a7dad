// motorina-cli deadlines rebuild / export-ics: the automatic deadlines and the calendar copy.

#include "cli/CliCommand.h"

#include "deadlines/CalendarExport.h"
#include "store/DbManager.h"

#include <QFileInfo>

namespace {

// Shared by both commands: names the database file that could not be opened, with ctx.fail's
// default status.
int noDatabase(CliContext &ctx, DbManager *db)
{
    return ctx.fail(QStringLiteral("Impossibile aprire il database: %1").arg(db->databasePath()));
}

int deadlinesRebuild(CliContext &ctx)
{
    if (!ctx.args.isEmpty())
        return ctx.fail(QStringLiteral("Argomento non previsto: %1").arg(ctx.args.first()), 2);
    DbManager *db = DbManager::instance();
    if (!db->isOpen())
        return noDatabase(ctx, db);
    // Rebuilt before counting, so the two counts describe the rebuilt deadlines.
    db->updateExpirations();
    const qsizetype pending = db->getUnfinishedExpirations().size();
    const qsizetype completed = db->getFinishedExpirations().size();
    if (ctx.json) {
        ctx.printJson(QJsonObject{{"inCorso", pending}, {"completate", completed}});
        return 0;
    }
    ctx.out << "Scadenze ricostruite: " << pending << " in corso, " << completed << " completate" << Qt::endl;
    return 0;
}

int deadlinesExportIcs(CliContext &ctx)
{
    // Taken before the argument count is checked, so "FILE --completed" and "--completed FILE"
    // both leave exactly one argument.
    const bool withCompleted = ctx.takeFlag(QStringLiteral("--completed"));
    // No file or more than one argument is a usage error with status 2.
    if (ctx.args.size() != 1)
        return ctx.fail(QStringLiteral("Indicare il file da scrivere"), 2);
    const QString path = ctx.args.first();
    DbManager *db = DbManager::instance();
    if (!db->isOpen())
        return noDatabase(ctx, db);
    // In-progress deadlines come first; completed ones are appended only with --completed.
    QList<Expiration> list = db->getUnfinishedExpirations();
    if (withCompleted)
        list += db->getFinishedExpirations();
    QString error;
    if (!CalendarExport::writeFile(path, list, &error))
        return ctx.fail(QStringLiteral("Impossibile scrivere %1: %2").arg(path, error));
    // Reported as an absolute path, so a relative FILE shows where it was written.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The reported count is the size of CalendarExport::distinctEvents(list), not of list itself.
    const qsizetype events = CalendarExport::distinctEvents(list).size();
    if (ctx.json) {
        ctx.printJson(QJsonObject{{"file", absolute}, {"eventi", events}});
        return 0;
    }
    ctx.out << "Calendario scritto: " << absolute << " (" << events << " scadenze)" << Qt::endl;
    return 0;
}

QList<CliCommand> deadlineRebuildCommands()
{
    return {
        {"deadlines rebuild", "deadlines rebuild", "Ricostruisce le scadenze automatiche", deadlinesRebuild},
        {"deadlines export-ics", "deadlines export-ics FILE [--completed]",
         "Scrive le scadenze in corso (anche le completate con --completed) in un file iCalendar",
         deadlinesExportIcs},
    };
}

const CliRegistration registration(deadlineRebuildCommands);

} // namespace

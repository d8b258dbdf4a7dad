// motorina-cli deadlines ...: the deadline list and the user's own deadlines.

#include "cli/CliCommand.h"

#include "deadlines/DeadlineActions.h"
#include "store/DbManager.h"

#include <QDate>
#include <QJsonArray>

namespace {

int noDatabase(CliContext &ctx, DbManager *db)
{
    return ctx.fail(QStringLiteral("Impossibile aprire il database: %1").arg(db->databasePath()));
}

// Reads ctx.args.first(), so every caller invokes it only after seeing that args is not empty.
int unexpectedArgument(CliContext &ctx)
{
    return ctx.fail(QStringLiteral("Argomento non previsto: %1").arg(ctx.args.first()), 2);
}

// Reads the one numeric deadline Id the command expects.
bool takeIdentifier(CliContext &ctx, int *identifier, int *status)
{
    // Anything other than exactly one argument, or one that toInt rejects, stores ctx.fail's
    // status-2 result in *status and returns false. Callers then return that status.
    if (ctx.args.size() != 1) {
        *status = ctx.fail(QStringLiteral("Indicare il numero della scadenza"), 2);
        return false;
    }
    bool ok = false;
    *identifier = ctx.args.first().toInt(&ok);
    if (!ok) {
        *status = ctx.fail(QStringLiteral("Numero di scadenza non valido: %1").arg(ctx.args.first()), 2);
        return false;
    }
    return true;
}

// Maps an Expiration status to its word; any value not listed shows as "in corso".
QString statusText(int status)
{
    switch (status) {
    case Expiration::Completed:
        return QStringLiteral("completata");
    case Expiration::Expired:
        return QStringLiteral("scaduta");
    case Expiration::Urgent:
        return QStringLiteral("urgente");
    case Expiration::Warning:
        return QStringLiteral("entro 60 giorni");
    default:
        return QStringLiteral("in corso");
    }
}

void printExpiration(CliContext &ctx, const Expiration &e)
{
    // The first line holds the identifier in brackets, the date and time, and the status word. The
    // action line is printed only when it is non-empty.
    ctx.out << QStringLiteral("[%1] %2 (%3)").arg(e.identifier()).arg(e.when().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                                                   statusText(e.status()))
            << Qt::endl;
    ctx.out << "    " << e.description() << Qt::endl;
    if (!e.action().isEmpty())
        ctx.out << "    " << e.action() << Qt::endl;
}

// --completed is taken before the argument check so the flag is not seen as a stray argument. It
// switches the list from unfinished to finished deadlines.
int deadlinesList(CliContext &ctx)
{
    const bool completed = ctx.takeFlag(QStringLiteral("--completed"));
    if (!ctx.args.isEmpty())
        return unexpectedArgument(ctx);
    DbManager *db = DbManager::instance();
    if (!db->isOpen())
        return noDatabase(ctx, db);
    const QList<Expiration> list = completed ? db->getFinishedExpirations() : db->getUnfinishedExpirations();
    if (ctx.json) {
        QJsonArray array;
        for (const Expiration &e : list)
            array.append(e.toJson());
        ctx.printJson(QJsonDocument(array));
        return 0;
    }
    if (list.isEmpty()) {
        ctx.out << (completed ? "Nessuna scadenza completata." : "Nessuna scadenza in corso.") << Qt::endl;
        return 0;
    }
    for (const Expiration &e : list)
        printExpiration(ctx, e);
    return 0;
}

// Both options are taken before the argument check. The date must match yyyy-MM-dd, and a missing
// or whitespace-only description fails, all with status 2 before the database is touched.
int deadlinesAdd(CliContext &ctx)
{
    bool hasDate = false;
    bool hasDescription = false;
    const QString dateText = ctx.takeOption(QStringLiteral("--date"), &hasDate);
    const QString description = ctx.takeOption(QStringLiteral("--description"), &hasDescription);
    if (!ctx.args.isEmpty())
        return unexpectedArgument(ctx);
    if (!hasDate)
        return ctx.fail(QStringLiteral("Indicare la data con --date AAAA-MM-GG"), 2);
    const QDate day = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return ctx.fail(QStringLiteral("Data non valida: %1 (formato AAAA-MM-GG)").arg(dateText), 2);
    if (!hasDescription || description.trimmed().isEmpty())
        return ctx.fail(QStringLiteral("Inserire una descrizione"), 2);

    DbManager *db = DbManager::instance();
    if (!db->isOpen())
        return noDatabase(ctx, db);
    // The stored date and action are both derived from the day by Expiration::userDeadlineDate and
    // userDeadlineAction. The description is passed as given, untrimmed.
    if (!db->addUserSetExpirationWithDate(Expiration::userDeadlineDate(day), description,
                                          Expiration::userDeadlineAction(day)))
        return ctx.fail(QStringLiteral("Impossibile salvare la scadenza"));
    // The new Id is read back as the current primary key of Expirations. If it cannot be re-read,
    // JSON falls back to the identifier alone and text prints only the Id line.
    const int identifier = db->getCurrentPrimaryKeyFromTable(QStringLiteral("Expirations"));
    const std::optional<Expiration> stored = db->getExpirationWithId(identifier);
    if (ctx.json) {
        ctx.printJson(stored ? stored->toJson() : QJsonObject{{"identifier", identifier}});
        return 0;
    }
    ctx.out << "Scadenza aggiunta: " << identifier << Qt::endl;
    if (stored)
        printExpiration(ctx, *stored);
    return 0;
}

// Shared by complete and reopen, with finished choosing the direction. Existence is checked first,
// so a missing Id gets its own message.
int setFinished(CliContext &ctx, bool finished)
{
    int identifier = 0;
    int status = 0;
    if (!takeIdentifier(ctx, &identifier, &status))
        return status;
    DbManager *db = DbManager::instance();
    if (!db->isOpen())
        return noDatabase(ctx, db);
    if (!db->expirationExistsWithId(identifier))
        return ctx.fail(QStringLiteral("Scadenza %1 non trovata").arg(identifier));
    // DeadlineActions::setFinished returns the Id the deadline has afterwards, which can differ
    // from the one given, or a negative number on failure. Everything after uses the returned Id.
    const int changed = DeadlineActions::setFinished(*db, identifier, finished); // a tax one may move
    if (changed < 0)
        return ctx.fail(QStringLiteral("Impossibile aggiornare la scadenza %1").arg(identifier));
    identifier = changed;
    const std::optional<Expiration> stored = db->getExpirationWithId(identifier);
    if (ctx.json) {
        ctx.printJson(stored ? stored->toJson() : QJsonObject{{"identifier", identifier}});
        return 0;
    }
    ctx.out << (finished ? "Scadenza completata: " : "Scadenza di nuovo in corso: ") << identifier << Qt::endl;
    return 0;
}

int deadlinesComplete(CliContext &ctx)
{
    return setFinished(ctx, true);
}

int deadlinesReopen(CliContext &ctx)
{
    return setFinished(ctx, false);
}

int deadlinesDelete(CliContext &ctx)
{
    int identifier = 0;
    int status = 0;
    if (!takeIdentifier(ctx, &identifier, &status))
        return status;
    DbManager *db = DbManager::instance();
    if (!db->isOpen())
        return noDatabase(ctx, db);
    const std::optional<Expiration> stored = db->getExpirationWithId(identifier);
    if (!stored)
        return ctx.fail(QStringLiteral("Scadenza %1 non trovata").arg(identifier));
    // Only deadlines set by the user may be deleted; others fail with ctx.fail's default status.
    if (!stored->setByUser())
        return ctx.fail(QStringLiteral("Non puoi modificare questa scadenza"));
    if (!db->deleteUserSetExpirationWithId(identifier))
        return ctx.fail(QStringLiteral("Impossibile eliminare la scadenza %1").arg(identifier));
    if (ctx.json) {
        ctx.printJson(QJsonObject{{"identifier", identifier}, {"eliminata", true}});
        return 0;
    }
    ctx.out << "Scadenza eliminata: " << identifier << Qt::endl;
    return 0;
}

QList<CliCommand> deadlineCommands()
{
    return {
        {"deadlines list", "deadlines list [--completed] [--json]",
         "Elenca le scadenze in corso (per data) o completate (dalla più recente)", deadlinesList},
        {"deadlines add", "deadlines add --date AAAA-MM-GG --description TESTO",
         "Aggiunge una scadenza personale", deadlinesAdd},
        {"deadlines complete", "deadlines complete ID", "Segna una scadenza come completata", deadlinesComplete},
        {"deadlines reopen", "deadlines reopen ID", "Rimette una scadenza in corso", deadlinesReopen},
        {"deadlines delete", "deadlines delete ID", "Elimina una scadenza personale", deadlinesDelete},
    };
}

const CliRegistration registration(deadlineCommands);

} // namespace

// motorina-cli deadlines edit ...: changing a deadline of the user's own.

#include "cli/CliCommand.h"

#include "deadlines/DeadlineActions.h"
#include "store/DbManager.h"

#include <QDate>

namespace {

// Edits a user deadline. The options are taken first, then exactly one integer Id must remain and
// at least one of --date or --description is required. The date is parsed before the database is
// opened.
int deadlinesEdit(CliContext &ctx)
{
    bool hasDate = false;
    bool hasDescription = false;
    const QString dateText = ctx.takeOption(QStringLiteral("--date"), &hasDate);
    const QString description = ctx.takeOption(QStringLiteral("--description"), &hasDescription);
    if (ctx.args.size() != 1)
        return ctx.fail(QStringLiteral("Indicare il numero della scadenza"), 2);
    bool ok = false;
    const int identifier = ctx.args.first().toInt(&ok);
    if (!ok)
        return ctx.fail(QStringLiteral("Numero di scadenza non valido: %1").arg(ctx.args.first()), 2);
    if (!hasDate && !hasDescription)
        return ctx.fail(QStringLiteral("Indicare la nuova data (--date) o la nuova descrizione (--description)"), 2);
    QDate day;
    if (hasDate) {
        day = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            return ctx.fail(QStringLiteral("Data non valida: %1 (formato AAAA-MM-GG)").arg(dateText), 2);
    }

    DbManager *db = DbManager::instance();
    if (!db->isOpen())
        return ctx.fail(QStringLiteral("Impossibile aprire il database: %1").arg(db->databasePath()));
    const std::optional<Expiration> stored = db->getExpirationWithId(identifier);
    if (!stored)
        return ctx.fail(QStringLiteral("Scadenza %1 non trovata").arg(identifier));
    const DeadlineActions::SaveResult result = DeadlineActions::saveUserDeadline(
        *db, identifier, hasDate ? day : stored->when().date(), hasDescription ? description : stored->description());
    if (result != DeadlineActions::SaveResult::Saved) {
        // An empty description is a usage error with status 2; every other failed result exits
        // with 1, with its text from saveResultText.
        const int status = result == DeadlineActions::SaveResult::EmptyDescription ? 2 : 1;
        return ctx.fail(DeadlineActions::saveResultText(result), status);
    }
    // The deadline is re-read so the output shows what was saved, including the action
    // saveUserDeadline stored.
    const std::optional<Expiration> edited = db->getExpirationWithId(identifier);
    if (ctx.json) {
        ctx.printJson(edited ? edited->toJson() : QJsonObject{{"identifier", identifier}});
        return 0;
    }
    ctx.out << "Scadenza modificata: " << identifier << Qt::endl;
    if (edited) {
        ctx.out << "    " << edited->description() << Qt::endl;
        ctx.out << "    " << edited->action() << Qt::endl;
    }
    return 0;
}

QList<CliCommand> deadlineEditCommands()
{
    return {
        {"deadlines edit", "deadlines edit ID [--date AAAA-MM-GG] [--description TESTO] [--json]",
         "Modifica data o descrizione di una scadenza personale", deadlinesEdit},
    };
}

const CliRegistration registration(deadlineEditCommands);

} // namespace

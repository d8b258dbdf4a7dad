#include "cli/CliCommand.h"

#include "store/DbManager.h"

#include <QJsonArray>

namespace {

int dbStatus(CliContext &ctx)
{
    // The command takes no positional arguments; the first stray one fails with status 2.
    if (!ctx.args.isEmpty())
        return ctx.fail(QStringLiteral("Argomento non previsto: %1").arg(ctx.args.first()), 2);
    DbManager *db = DbManager::instance();
    if (!db->isOpen())
        return ctx.fail(QStringLiteral("Impossibile aprire il database: %1").arg(db->databasePath()));

    QJsonArray tables;
    SqlStatement names = db->prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY rowid"));
    while (names.step()) {
        const QString table = names.text(0);
        QJsonArray columns;
        SqlStatement info = db->prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
        info.bind(1, table);
        while (info.step())
            columns.append(QJsonObject{{"nome", info.text(0)}, {"tipo", info.text(1)}});
        tables.append(QJsonObject{{"nome", table}, {"colonne", columns}});
    }
    QJsonArray categories;
    SqlStatement cats = db->prepare(QStringLiteral("SELECT Id, Name FROM MaintenanceTaskTypes ORDER BY Id"));
    while (cats.step())
        categories.append(QJsonObject{{"id", cats.integer(0)}, {"nome", cats.text(1)}});

    const QString version = db->versionNumber();
    if (ctx.json) {
        ctx.printJson(QJsonObject{{"database", db->databasePath()},
                                  {"VersionNumber", version},
                                  {"tabelle", tables},
                                  {"categorie", categories}});
        return 0;
    }
    ctx.out << "Database: " << db->databasePath() << Qt::endl;
    ctx.out << "Versione: " << version << Qt::endl;
    ctx.out << "Tabelle (" << tables.size() << "):" << Qt::endl;
    for (const auto &t : std::as_const(tables)) {
        QStringList cols;
        for (const auto &c : t.toObject().value("colonne").toArray())
            cols << c.toObject().value("nome").toString();
        ctx.out << "  " << t.toObject().value("nome").toString() << ": " << cols.join(", ") << Qt::endl;
    }
    ctx.out << "Categorie di spesa: " << categories.size() << Qt::endl;
    for (const auto &c : std::as_const(categories))
        ctx.out << "  " << c.toObject().value("id").toInteger() << " " << c.toObject().value("nome").toString() << Qt::endl;
    // The read-only notice with openError appears only in text output.
    if (db->isReadOnly())
        ctx.out << "Sola lettura: " << db->openError() << Qt::endl;
    return 0;
}

} // namespace

namespace {
QList<CliCommand> dbCommands()
{
    return {
        {"db status", "db status [--json]",
         "Mostra il percorso del database, la versione dello schema, le tabelle, le colonne e le categorie di spesa",
         dbStatus},
    };
}

const CliRegistration registration(dbCommands);
} // namespace

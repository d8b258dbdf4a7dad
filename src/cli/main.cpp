// motorina-cli: the app's core without a screen, for scripting and end-to-end checks.

#include "cli/CliCommand.h"
#include "cli/SafeOutput.h"

#include "core/StartupOptions.h"
#include "store/DbManager.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

namespace {

// The command lines, usage in the first column; a usage too long for it puts its help on the next
// line, under the column.
void printCommands(QTextStream &out, const QList<CliCommand> &commands)
{
    constexpr int kColumn = 46;
    for (const CliCommand &c : commands) {
        if (c.usage.size() <= kColumn - 2)
            out << "  " << c.usage.leftJustified(kColumn - 2) << " " << c.help << "\n";
        else
            out << "  " << c.usage << "\n" << QString(kColumn + 1, QLatin1Char(' ')) << c.help << "\n";
    }
}

void printHelp(QTextStream &out, const QList<CliCommand> &commands)
{
    out << "Uso: motorina-cli [--data-dir CARTELLA] [--config FILE] [--json] COMANDO [ARGOMENTI]\n\n"
        << "Opzioni generali:\n"
        << "  --data-dir CARTELLA  cartella dei dati dell'utente (anche MOTORINA_DATA_DIR)\n"
        << "  --config FILE        file di configurazione INI (anche MOTORINA_CONFIG)\n"
        << "  --json               stampa il risultato come documento JSON\n"
        << "  --verbose            mostra anche i messaggi di diagnostica (motorina.*)\n"
        << "  --help               mostra questo aiuto\n\n"
        << "Comandi:\n";
    printCommands(out, commands);
    out.flush();
}

// The commands whose first word is `group`.
QList<CliCommand> groupCommands(const QList<CliCommand> &commands, const QString &group)
{
    QList<CliCommand> found;
    for (const CliCommand &c : commands)
        if (c.words.section(QLatin1Char(' '), 0, 0) == group)
            found << c;
    return found;
}

// Groups that work on the user's data file.
bool usesStore(const QString &group)
{
    static const QStringList groups{QStringLiteral("db"), QStringLiteral("profile"), QStringLiteral("tax"),
                                    QStringLiteral("deadlines"), QStringLiteral("costs"), QStringLiteral("demo")};
    return groups.contains(group);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("motorina"));
    QCoreApplication::setOrganizationName(QStringLiteral("motorina"));

    SafeOutput safeOut(stdout);
    SafeOutput safeErr(stderr);
    QTextStream out(&safeOut);
    QTextStream err(&safeErr);

    StartupOptions options = StartupOptions::parse(app.arguments().mid(1));
    const QList<CliCommand> commands = CliRegistration::all();
    if (!options.error.isEmpty()) {
        err << options.error << Qt::endl;
        return 2;
    }
    QStringList args = options.remaining;
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    // Scripts read stdout and stderr: diagnostics only on request (QT_LOGGING_RULES still wins).
    if (args.removeAll(QStringLiteral("--verbose")) == 0)
        QLoggingCategory::setFilterRules(QStringLiteral("motorina.*=false"));
    if (args.isEmpty() || args.contains(QStringLiteral("--help")) || args.first() == QLatin1String("help")) {
        printHelp(out, commands);
        return args.isEmpty() ? 2 : 0;
    }
    options.apply();

    // The command whose words match the most leading arguments.
    const CliCommand *chosen = nullptr;
    qsizetype chosenWords = 0;
    for (const CliCommand &c : commands) {
        const QStringList words = c.words.split(' ');
        if (words.size() <= args.size() && args.mid(0, words.size()) == words && words.size() > chosenWords) {
            chosen = &c;
            chosenWords = words.size();
        }
    }
    CliContext context{args.mid(chosenWords), json, out, err};
    if (!chosen) {
        // A group alone (or with a word it does not know) lists its own commands.
        const QList<CliCommand> group = groupCommands(commands, args.first());
        if (!group.isEmpty() && args.size() == 1) {
            out << "Comandi di " << args.first() << ":\n";
            printCommands(out, group);
            out.flush();
            return 2;
        }
        return context.fail(QStringLiteral("Comando sconosciuto: %1 (vedi motorina-cli --help)").arg(args.join(' ')), 2);
    }
    if (usesStore(chosen->words.section(QLatin1Char(' '), 0, 0))) {
        // A damaged file, or one another process holds, is never used: the command stops here.
        DbManager *db = DbManager::instance();
        if (!db->isOpen() && !db->openError().isEmpty())
            return context.fail(db->openError(), 9);
        if (db->isReadOnly())
            err << db->openError() << Qt::endl;
    }
    const int status = chosen->run(context);
    out.flush();
    err.flush();
    return status;
}

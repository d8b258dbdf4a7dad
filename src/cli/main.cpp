// motorina-cli: the app's core without a screen, for scripting and end-to-end checks.

#include "cli/CliCommand.h"

#include "core/StartupOptions.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

namespace {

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
    for (const CliCommand &c : commands)
        out << "  " << c.usage.leftJustified(44) << " " << c.help << "\n";
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("motorina"));
    QCoreApplication::setOrganizationName(QStringLiteral("motorina"));

    QTextStream out(stdout);
    QTextStream err(stderr);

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
    if (!chosen)
        return context.fail(QStringLiteral("Comando sconosciuto: %1 (vedi motorina-cli --help)").arg(args.join(' ')), 2);
    const int status = chosen->run(context);
    out.flush();
    err.flush();
    return status;
}

/*
 * Provides the argument parsing and output helpers that commands use, and a command registry. Each
 * CliRegistration object appends its group function to a list held in a function-local static.
 * Because of that, static objects in any file can register safely, whatever order they are
 * initialised in. all() calls every group when it is asked, in registration order.
 */
#include "cli/CliCommand.h"

void CliContext::printJson(const QJsonDocument &doc) const
{
    out << doc.toJson(QJsonDocument::Indented);
    out.flush();
}

int CliContext::fail(const QString &message, int status) const
{
    if (json) {
        printJson(QJsonObject{{"errore", message}});
    } else {
        err << message << Qt::endl;
    }
    return status;
}

QString CliContext::takeOption(const QString &name, bool *found)
{
    if (found)
        *found = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // A bare "--name" in last place has no value and is not taken; the search continues, and
        // if nothing else matches it returns an empty string with found false.
        if (arg == name && i + 1 < args.size()) {
            const QString value = args.at(i + 1);
            args.remove(i, 2);
            if (found)
                *found = true;
            return value;
        }
        if (arg.startsWith(name + '=')) {
            const QString value = arg.mid(name.size() + 1);
            args.removeAt(i);
            if (found)
                *found = true;
            return value;
        }
    }
    return QString();
}

bool CliContext::takeFlag(const QString &name)
{
    // Every copy of the switch is removed, and the result is true if there was at least one.
    return args.removeAll(name) > 0;
}

bool CliContext::takeSoleArgument(QString *value) const
{
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        return false;
    *value = args.first();
    // A blank argument returns false, but it has already been stored in *value.
    return !value->trimmed().isEmpty();
}

namespace {
QList<QList<CliCommand> (*)()> &registeredGroups()
{
    static QList<QList<CliCommand> (*)()> groups;
    return groups;
}
} // namespace

CliRegistration::CliRegistration(QList<CliCommand> (*group)())
{
    registeredGroups().append(group);
}

QList<CliCommand> CliRegistration::all()
{
    QList<CliCommand> commands;
    for (auto group : registeredGroups())
        commands += group();
    return commands;
}

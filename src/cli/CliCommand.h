#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

// What a command gets: its own arguments (after the command words), the --json switch and the
// two output streams.
struct CliContext {
    QStringList args;
    bool json = false;
    QTextStream &out;
    QTextStream &err;

    // Prints one JSON document on standard output.
    void printJson(const QJsonDocument &doc) const;
    void printJson(const QJsonObject &object) const { printJson(QJsonDocument(object)); }
    // Prints an Italian error message on standard error (as {"errore": ...} on stdout with --json)
    // and returns the exit status to use.
    int fail(const QString &message, int status = 1) const;

    // Takes "--name VALUE" (or "--name=VALUE") out of args; `found` tells whether it was there.
    QString takeOption(const QString &name, bool *found = nullptr);
    // Takes a bare switch "--name" out of args.
    bool takeFlag(const QString &name);
    // The one argument left, when it is the only one, not an option and not blank.
    bool takeSoleArgument(QString *value) const;
};

// One command: the words that name it ("db status"), a usage line and a one-line Italian help.
struct CliCommand {
    QString words;
    QString usage;
    QString help;
    int (*run)(CliContext &context);
};

// Each subsystem contributes its commands through one function, registered once from its own
// file with a static object:  static const CliRegistration registration(dbCommands);
struct CliRegistration {
    explicit CliRegistration(QList<CliCommand> (*group)());
    // Every registered command, in registration order.
    static QList<CliCommand> all();
};

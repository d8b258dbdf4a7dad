#pragma once

// What the cost commands share: plate and positional arguments, the store check, numbers and
// dates as the commands read and print them.

#include "cli/CliCommand.h"

#include "core/LocalTime.h"
#include "store/DbManager.h"

#include <QDateTime>

#include <cmath>

namespace CostCli {

// Plates are kept upper case, without blanks around them.
inline QString plateArgument(const QString &text)
{
    return text.trimmed().toUpper();
}

// Takes the leading positional arguments; fails when they are missing or when anything is left.
inline bool takePositional(CliContext &ctx, int count, QStringList *values, int *status)
{
    for (const QString &arg : std::as_const(ctx.args)) {
        if (arg.startsWith(QLatin1String("--"))) {
            *status = ctx.fail(QStringLiteral("Opzione non prevista: %1").arg(arg), 2);
            return false;
        }
    }
    if (ctx.args.size() < count) {
        *status = ctx.fail(QStringLiteral("Argomenti mancanti (vedi motorina-cli --help)"), 2);
        return false;
    }
    if (ctx.args.size() > count) {
        *status = ctx.fail(QStringLiteral("Argomento non previsto: %1").arg(ctx.args.at(count)), 2);
        return false;
    }
    *values = ctx.args;
    return true;
}

inline bool openStore(CliContext &ctx, int *status)
{
    DbManager *db = DbManager::instance();
    if (db->isOpen())
        return true;
    *status = ctx.fail(QStringLiteral("Impossibile aprire il database: %1").arg(db->databasePath()));
    return false;
}

inline bool readDecimal(QString text, double *value)
{
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && std::isfinite(*value);
}

inline QString localDateTime(double seconds, const QString &format)
{
    return LocalTime::fromSeconds(seconds).toString(format);
}

} // namespace CostCli

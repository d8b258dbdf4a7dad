#pragma once

// What the stolen-vehicle commands share: the search options and the archive query.

#include "cli/CliCommand.h"

#include "core/NotificationCenter.h"
#include "scanner/StolenVehicleManager.h"

#include <QEventLoop>
#include <QJsonValue>

#include <functional>
#include <optional>

namespace StolenCli {

inline const QString kServerUnreachable = QStringLiteral("Server irragiungibile\nRiprovare più tardi");
inline const QString kNotListed = QStringLiteral("Non risulta nell'archivio dei veicoli rubati");

// What to look up: an upper-cased plate or chassis number; the other one is empty.
struct Search {
    QString plate;
    QString telaio;
};

// Reads --plate or --chassis with the length rules of the search screens: a plate needs more
// than 3 characters, a chassis number more than 9. Returns 0 when the search can go on.
inline int takeSearch(CliContext &ctx, Search &search)
{
    bool hasPlate = false;
    bool hasChassis = false;
    const QString plate = ctx.takeOption(QStringLiteral("--plate"), &hasPlate).trimmed().toUpper();
    const QString chassis = ctx.takeOption(QStringLiteral("--chassis"), &hasChassis).trimmed().toUpper();
    if (hasPlate == hasChassis)
        return ctx.fail(QStringLiteral("Indicare --plate TARGA oppure --chassis TELAIO"), 2);
    if (hasPlate && plate.size() <= 3)
        return ctx.fail(QStringLiteral("Targa invalida"), 2);
    if (hasChassis && chassis.size() <= 9)
        return ctx.fail(QStringLiteral("Telaio invalido"), 2);
    search.plate = hasPlate ? plate : QString();
    search.telaio = hasChassis ? chassis : QString();
    return 0;
}

inline int rejectLeftovers(CliContext &ctx)
{
    if (!ctx.args.isEmpty())
        return ctx.fail(QStringLiteral("Argomento non previsto: %1").arg(ctx.args.first()), 2);
    return 0;
}

// Runs one request of the manager and waits for the first of the two outcomes. Returns the
// notification that ended it.
inline Notification waitForOutcome(const QString &ok, const QString &failure, const std::function<void()> &start)
{
    QEventLoop loop;
    QObject context;
    std::optional<Notification> outcome;
    const auto finish = [&](const Notification &n) {
        if (!outcome) {
            outcome = n;
            loop.quit();
        }
    };
    NotificationCenter::defaultCenter().addObserver(&context, ok, finish);
    NotificationCenter::defaultCenter().addObserver(&context, failure, finish);
    start();
    if (!outcome)
        loop.exec();
    return *outcome;
}

// The archive's answer, or nothing when the archive could not be reached.
inline std::optional<StolenVehiclePageData> queryArchive(const Search &search)
{
    const Notification n = waitForOutcome(QStringLiteral("dataOK"), QStringLiteral("dataFailure"), [&] {
        StolenVehicleManager::instance()->getStolenInfoForVehicleAsyncronous(search.plate, search.telaio);
    });
    if (n.name != QLatin1String("dataOK"))
        return std::nullopt;
    return n.userInfo.value(QStringLiteral("ReceivedData")).value<StolenVehiclePageData>();
}

inline QJsonValue jsonText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

inline QJsonObject toJson(const StolenVehiclePageData &d)
{
    return QJsonObject{{"isStolen", d.isStolen},           {"datiPervenuti", jsonText(d.datiPervenuti)},
                       {"plate", jsonText(d.plate)},       {"telaio", jsonText(d.telaio)},
                       {"model", jsonText(d.model)},       {"manufacturer", jsonText(d.manufacturer)},
                       {"type", jsonText(d.type)},         {"report", jsonText(d.report)}};
}

} // namespace StolenCli

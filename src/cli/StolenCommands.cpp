#include "cli/CliCommand.h"

#include "core/NotificationCenter.h"
#include "scanner/Color.h"
#include "scanner/StolenVehicleManager.h"

#include <QEventLoop>
#include <QImage>
#include <QImageReader>
#include <QJsonValue>

#include <optional>

namespace {

const QString kServerUnreachable = QStringLiteral("Server irragiungibile\nRiprovare più tardi");
const QString kNotListed = QStringLiteral("Non risulta nell'archivio dei veicoli rubati");

// What to look up: an upper-cased plate or chassis number; the other one is empty.
struct Search {
    QString plate;
    QString telaio;
};

// Reads --plate or --chassis with the length rules of the search screens: a plate needs more
// than 3 characters, a chassis number more than 9. Returns 0 when the search can go on.
int takeSearch(CliContext &ctx, Search &search)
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

int rejectLeftovers(CliContext &ctx)
{
    if (!ctx.args.isEmpty())
        return ctx.fail(QStringLiteral("Argomento non previsto: %1").arg(ctx.args.first()), 2);
    return 0;
}

// Runs one request of the manager and waits for the first of the two outcomes. Returns the
// notification that ended it.
Notification waitForOutcome(const QString &ok, const QString &failure, const std::function<void()> &start)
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
std::optional<StolenVehiclePageData> queryArchive(const Search &search)
{
    const Notification n = waitForOutcome(QStringLiteral("dataOK"), QStringLiteral("dataFailure"), [&] {
        StolenVehicleManager::instance()->getStolenInfoForVehicleAsyncronous(search.plate, search.telaio);
    });
    if (n.name != QLatin1String("dataOK"))
        return std::nullopt;
    return n.userInfo.value(QStringLiteral("ReceivedData")).value<StolenVehiclePageData>();
}

QJsonValue jsonText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonObject toJson(const StolenVehiclePageData &d)
{
    return QJsonObject{{"isStolen", d.isStolen},           {"datiPervenuti", jsonText(d.datiPervenuti)},
                       {"plate", jsonText(d.plate)},       {"telaio", jsonText(d.telaio)},
                       {"model", jsonText(d.model)},       {"manufacturer", jsonText(d.manufacturer)},
                       {"type", jsonText(d.type)},         {"report", jsonText(d.report)}};
}

void printResult(CliContext &ctx, const Search &search, const StolenVehiclePageData &d)
{
    ctx.out << "Direz.Centrale Polizia Criminale";
    if (d.datiPervenuti && !d.datiPervenuti->isEmpty())
        ctx.out << "\n" << *d.datiPervenuti;
    ctx.out << "\n\n";
    if (d.isStolen) {
        ctx.out << "Targa: " << d.plate.value_or(QString()) << "\n"
                << "Telaio: " << d.telaio.value_or(QString()) << "\n"
                << "Modello: " << d.model.value_or(QString()) << "\n"
                << "Marca: " << d.manufacturer.value_or(QString()) << "\n"
                << "Tipo: " << d.type.value_or(QString()) << "\n\n"
                << "Notifica\n"
                << d.report.value_or(QString()) << Qt::endl;
        return;
    }
    if (!search.telaio.isEmpty())
        ctx.out << "Telaio: " << search.telaio << "\n";
    else
        ctx.out << "Targa: " << search.plate << "\n";
    ctx.out << kNotListed << Qt::endl;
}

int stolenCheck(CliContext &ctx)
{
    Search search;
    if (const int status = takeSearch(ctx, search))
        return status;
    if (const int status = rejectLeftovers(ctx))
        return status;
    const std::optional<StolenVehiclePageData> result = queryArchive(search);
    if (!result)
        return ctx.fail(kServerUnreachable);
    if (ctx.json)
        ctx.printJson(toJson(*result));
    else
        printResult(ctx, search, *result);
    return 0;
}

int loadPhoto(CliContext &ctx, const QString &option, QImage &photo)
{
    bool given = false;
    const QString path = ctx.takeOption(option, &given);
    if (!given)
        return 0;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    photo = reader.read();
    if (photo.isNull())
        return ctx.fail(QStringLiteral("Impossibile leggere la foto: %1").arg(path), 2);
    return 0;
}

int stolenReport(CliContext &ctx)
{
    Search search;
    if (const int status = takeSearch(ctx, search))
        return status;

    StolenVehicleReport report;
    report.userEmail = ctx.takeOption(QStringLiteral("--email")).trimmed();
    report.comment = ctx.takeOption(QStringLiteral("--notes"));
    report.localizationComments = ctx.takeOption(QStringLiteral("--location-notes"));
    report.wasNearVehicle = ctx.takeFlag(QStringLiteral("--near"));
    report.isOwner = ctx.takeFlag(QStringLiteral("--owner"));

    bool hasColor = false;
    const QString colorName = ctx.takeOption(QStringLiteral("--color"), &hasColor);
    if (hasColor) {
        const Color *color = Color::colorNamed(colorName);
        if (!color)
            return ctx.fail(QStringLiteral("Colore sconosciuto: %1").arg(colorName), 2);
        report.color = color->hexCode();
    }

    bool hasLat = false, hasLon = false, hasTime = false;
    const QString lat = ctx.takeOption(QStringLiteral("--lat"), &hasLat);
    const QString lon = ctx.takeOption(QStringLiteral("--lon"), &hasLon);
    const QString time = ctx.takeOption(QStringLiteral("--time"), &hasTime);
    if (hasLat || hasLon || hasTime) {
        if (!(hasLat && hasLon && hasTime))
            return ctx.fail(QStringLiteral("Indicare --lat, --lon e --time insieme"), 2);
        bool latOk = false, lonOk = false;
        const double latitude = lat.toDouble(&latOk);
        const double longitude = lon.toDouble(&lonOk);
        if (!latOk || !lonOk || qAbs(latitude) > 90 || qAbs(longitude) > 180)
            return ctx.fail(QStringLiteral("Coordinate non valide: %1 %2").arg(lat, lon), 2);
        report.date = QDateTime::fromString(time, Qt::ISODate);
        if (!report.date.isValid())
            return ctx.fail(QStringLiteral("Data non valida: %1").arg(time), 2);
        report.coordinate = ReportCoordinate{float(latitude), float(longitude)};
    }
    if (const int status = loadPhoto(ctx, QStringLiteral("--vehicle-photo"), report.photo))
        return status;
    if (const int status = loadPhoto(ctx, QStringLiteral("--plate-photo"), report.platePhoto))
        return status;
    if (const int status = rejectLeftovers(ctx))
        return status;
    if (!StolenVehicleReportUpload::isAcceptableEmail(report.userEmail))
        return ctx.fail(QStringLiteral("Email non valida\nSi prega di scrivere una email valida o lasciare il campo vuoto"), 2);

    // Only a vehicle that the archive lists can be reported.
    const std::optional<StolenVehiclePageData> result = queryArchive(search);
    if (!result)
        return ctx.fail(kServerUnreachable);
    if (!result->isStolen)
        return ctx.fail(kNotListed);
    report.data = *result;

    const Notification n = waitForOutcome(QStringLiteral("postOK"), QStringLiteral("postFAIL"), [&] {
        StolenVehicleManager::instance()->sendStolenVehicleWithData(report);
    });
    if (n.name != QLatin1String("postOK")) {
        return ctx.fail(QStringLiteral("Errore server\nLa connessione è stata cancellata o il server non risponde. "
                                       "Si prega di riprovare più tardi"));
    }
    const QString message = QStringLiteral("Dati inviati!\nI dati sono stati trasmessi con successo. Provvederemo a "
                                           "fornire statistiche quando saranno stati raccolti dati sufficienti.");
    if (ctx.json)
        ctx.printJson(QJsonObject{{"inviato", true}, {"messaggio", message}, {"veicolo", toJson(*result)}});
    else
        ctx.out << message << Qt::endl;
    return 0;
}

QList<CliCommand> stolenCommands()
{
    return {
        {"stolen check", "stolen check (--plate P | --chassis C) [--json]",
         "Verifica una targa o un telaio nell'archivio dei veicoli rubati", stolenCheck},
        {"stolen report",
         "stolen report (--plate P | --chassis C) [--email E] [--notes T] [--location-notes T] [--near] [--owner] "
         "[--color NOME] [--lat X --lon Y --time ISO] [--vehicle-photo FILE] [--plate-photo FILE]",
         "Invia la segnalazione di un veicolo rubato avvistato (solo se risulta nell'archivio)", stolenReport},
    };
}

const CliRegistration registration(stolenCommands);

} // namespace

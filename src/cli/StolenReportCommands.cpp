// stolen report: a sighting report of a listed stolen vehicle to the collection server.

#include "cli/StolenCli.h"

#include "scanner/Color.h"

#include <QDateTime>
#include <QImage>
#include <QImageReader>

namespace {

using namespace StolenCli;

// An absent option leaves photo untouched and succeeds, while a path that cannot be decoded fails
// with status 2. setAutoTransform applies the image's stored orientation while it is read.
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

// Reads every option, validates them locally and rejects leftovers, then queries the archive. The
// report is posted only when the archive lists the vehicle, and the command waits for postOK or
// postFAIL.
int stolenReport(CliContext &ctx)
{
    Search search;
    if (const int status = takeSearch(ctx, search))
        return status;

    StolenVehicleReport report;
    // An empty email is allowed here; isAcceptableEmail checks it only after every option has been
    // read.
    report.userEmail = ctx.takeOption(QStringLiteral("--email")).trimmed();
    report.comment = ctx.takeOption(QStringLiteral("--notes"));
    report.localizationComments = ctx.takeOption(QStringLiteral("--location-notes"));
    report.wasNearVehicle = ctx.takeFlag(QStringLiteral("--near"));
    report.isOwner = ctx.takeFlag(QStringLiteral("--owner"));

    bool hasColor = false;
    const QString colorName = ctx.takeOption(QStringLiteral("--color"), &hasColor);
    if (hasColor) {
        // colorNamed gives null for an unknown name. The report keeps the color's hex code, not
        // the name typed.
        const Color *color = Color::colorNamed(colorName);
        if (!color)
            return ctx.fail(QStringLiteral("Colore sconosciuto: %1").arg(colorName), 2);
        report.color = color->hexCode();
    }

    bool hasLat = false, hasLon = false, hasTime = false;
    const QString lat = ctx.takeOption(QStringLiteral("--lat"), &hasLat);
    const QString lon = ctx.takeOption(QStringLiteral("--lon"), &hasLon);
    const QString time = ctx.takeOption(QStringLiteral("--time"), &hasTime);
    // Position and time go together: giving any one of the three options requires the other two.
    if (hasLat || hasLon || hasTime) {
        if (!(hasLat && hasLon && hasTime))
            return ctx.fail(QStringLiteral("Indicare --lat, --lon e --time insieme"), 2);
        bool latOk = false, lonOk = false;
        const double latitude = lat.toDouble(&latOk);
        const double longitude = lon.toDouble(&lonOk);
        // Latitude must lie within ±90 and longitude within ±180, so --lat 45.46 --lon 9.19 passes
        // and --lat 95 fails with status 2.
        if (!latOk || !lonOk || qAbs(latitude) > 90 || qAbs(longitude) > 180)
            return ctx.fail(QStringLiteral("Coordinate non valide: %1 %2").arg(lat, lon), 2);
        // Any text Qt's ISO date parser rejects leaves an invalid date and gives status 2.
        report.date = QDateTime::fromString(time, Qt::ISODate);
        if (!report.date.isValid())
            return ctx.fail(QStringLiteral("Data non valida: %1").arg(time), 2);
        // The coordinates are narrowed to float only after both have passed the range check.
        report.coordinate = ReportCoordinate{float(latitude), float(longitude)};
    }
    if (const int status = loadPhoto(ctx, QStringLiteral("--vehicle-photo"), report.photo))
        return status;
    if (const int status = loadPhoto(ctx, QStringLiteral("--plate-photo"), report.platePhoto))
        return status;
    // Runs after every takeOption and takeFlag call, so any argument still left is reported as
    // unexpected.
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
    // The archive's page data for the vehicle travels with the report to the server.
    report.data = *result;

    // The same wait as the archive query, but on the post notifications; any outcome other than
    // postOK counts as a server error.
    const Notification n = waitForOutcome(QStringLiteral("postOK"), QStringLiteral("postFAIL"), [&] {
        StolenVehicleManager::instance()->sendStolenVehicleWithData(report);
    });
    if (n.name != QLatin1String("postOK")) {
        return ctx.fail(QStringLiteral("Errore server\nLa connessione è stata cancellata o il server non risponde. "
                                       "Si prega di riprovare più tardi"));
    }
    const QString message = QStringLiteral("Dati inviati!\nI dati sono stati trasmessi con successo. Provvederemo a "
                                           "fornire statistiche quando saranno stati raccolti dati sufficienti.");
    // The JSON answer repeats the archive data the report was based on.
    if (ctx.json)
        ctx.printJson(QJsonObject{{"inviato", true}, {"messaggio", message}, {"veicolo", toJson(*result)}});
    else
        ctx.out << message << Qt::endl;
    return 0;
}

QList<CliCommand> stolenReportCommands()
{
    return {
        {"stolen report",
         "stolen report (--plate P | --chassis C) [--email E] [--notes T] [--location-notes T] [--near] [--owner] "
         "[--color NOME] [--lat X --lon Y --time ISO] [--vehicle-photo FILE] [--plate-photo FILE]",
         "Invia la segnalazione di un veicolo rubato avvistato (solo se risulta nell'archivio)", stolenReport},
    };
}

const CliRegistration registration(stolenReportCommands);

} // namespace

// tax: vehicle-tax records by plate (import of a saved answer page, display, list, removal).

#include "cli/CliCommand.h"

#include "cli/TaxCli.h"

#include "portal/BolloLookupSession.h"
#include "records/BolloByPlatePageData.h"
#include "store/DbManager.h"
#include "tax/BolloDetails.h"
#include "tax/BolloInfoByPlatePage.h"
#include "tax/BolloNextPayment.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>

namespace {

using namespace TaxCli;

// Builds the JSON of a stored record: every page field in index order under its name from
// fieldNames, then the values derived by BolloRecordStatus. lastUpdateDate is read as seconds
// since the epoch, multiplied by 1000 and rounded, so 1.5 becomes 1500 ms. A missing update date
// or next-payment estimate is written as JSON null.
QJsonObject recordJson(const BolloByPlatePageData &data)
{
    QJsonObject object;
    for (int i = 0; i < BolloByPlatePageData::fieldCount; ++i)
        object.insert(BolloByPlatePageData::fieldNames().at(i), data.field(i));
    const BolloRecordStatus status = BolloRecordStatus::of(data);
    const std::optional<double> updated = status.lastUpdateDate;
    object.insert("lastUpdateDate", updated ? QJsonValue(*updated) : QJsonValue());
    object.insert("lastUpdateDateLocal",
                  updated ? QJsonValue(QDateTime::fromMSecsSinceEpoch(qRound64(*updated * 1000.0))
                                           .toLocalTime()
                                           .toString(Qt::ISODate))
                          : QJsonValue());
    object.insert("isBolloPaid", status.isPaid);
    const std::optional<QDate> next = status.nextPaymentEstimate;
    // The estimate is written day first, as dd/MM/yyyy.
    object.insert("nextPaymentEstimate",
                  next ? QJsonValue(next->toString(QStringLiteral("dd/MM/yyyy"))) : QJsonValue());
    return object;
}

// A plate as typed or as a page writes it: no blanks, upper case.
QString normalizedPlate(const QString &plate)
{
    // simplified() trims the text and collapses inner whitespace to single spaces, then every
    // space is removed, so " ab 123  cd " becomes "AB123CD".
    return plate.simplified().remove(QLatin1Char(' ')).toUpper();
}

// storedPlate may be null. It receives the record's own plate text only when a record is found.
std::optional<BolloByPlatePageData> findRecord(const QString &plate, QString *storedPlate = nullptr)
{
    DbManager *db = DbManager::instance();
    // The stored plate is the page's own text; reads upper-case their argument.
    std::optional<BolloByPlatePageData> data = db->getBolloInfoByPlate(plate);
    if (data && storedPlate)
        *storedPlate = data->plate;
    return data;
}

int taxImport(CliContext &ctx)
{
    int category = 0;
    // --category and --html are taken before the argument count is checked, so only the plate
    // should remain.
    if (!takeCategory(ctx, &category))
        return ctx.fail(categoryError(), 2);
    bool haveFile = false;
    const QString file = ctx.takeOption(QStringLiteral("--html"), &haveFile);
    if (ctx.args.size() != 1 || !haveFile)
        return ctx.fail(QStringLiteral("Uso: tax import TARGA [--category N] --html FILE"), 2);
    const QString plate = ctx.args.first();

    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return ctx.fail(QStringLiteral("Impossibile leggere il file: %1").arg(file));
    const QByteArray page = input.readAll();
    // A page of another plate is never stored under it.
    const std::optional<BolloByPlatePageData> record = BolloInfoByPlatePage(page).parse();
    // The two plates are compared after normalizing, so "ab 123cd" on the page matches the
    // argument "AB123CD". A page that does not parse skips this check and still goes to
    // importAnswerPage, which decides its outcome.
    if (record && normalizedPlate(record->plate) != normalizedPlate(plate))
        return ctx.fail(QStringLiteral("La pagina è della targa %1, non della targa %2: nessun dato memorizzato.")
                            .arg(record->plate.simplified(), plate));
    // Read before the import, because the import may create the record. reportOutcome uses it to
    // tell a first save from an update, and an unparsed page counts as not stored.
    const bool wasStored = record && hasRecord(record->plate);
    const BolloLookupResult outcome = BolloLookupSession::importAnswerPage(plate, category, page);
    // An empty notification means the import produced no outcome at all, which is a failure
    // distinct from those reportOutcome describes.
    if (outcome.notification.isEmpty())
        return ctx.fail(QStringLiteral("Nessun esito per la targa %1.").arg(plate));
    return reportOutcome(ctx, outcome, wasStored);
}

int taxShow(CliContext &ctx)
{
    if (ctx.args.size() != 1)
        return ctx.fail(QStringLiteral("Uso: tax show TARGA [--json]"), 2);
    const std::optional<BolloByPlatePageData> data = findRecord(ctx.args.first());
    if (!data)
        return ctx.fail(QStringLiteral("Nessun dato sul bollo per la targa %1.").arg(ctx.args.first()));
    // The JSON object is built before the format check, while the text output reads its rows from
    // BolloDetails instead.
    const QJsonObject object = recordJson(*data);
    if (ctx.json) {
        ctx.printJson(object);
        return 0;
    }
    const BolloDetails details = BolloDetails::of(*data, BolloRecordStatus::of(*data));
    const auto printRows = [&ctx](const QList<BolloDetailRow> &rows) {
        for (const BolloDetailRow &r : rows)
            ctx.out << "  " << r.caption << ": " << r.value << (r.warning ? " (!)" : "") << Qt::endl;
    };
    ctx.out << "Dettagli Bollo" << (details.paid ? " - Segnato come pagato" : "") << Qt::endl;
    printRows(details.payment);
    ctx.out << "Dettagli Veicolo" << Qt::endl;
    printRows(details.vehicle);
    // An empty lastUpdate line is replaced by a fixed "ND" text.
    ctx.out << (details.lastUpdate.isEmpty() ? QStringLiteral("Ultimo aggiornamento: ND") : details.lastUpdate) << Qt::endl;
    return 0;
}

int taxList(CliContext &ctx)
{
    if (!ctx.args.isEmpty())
        return ctx.fail(QStringLiteral("Argomento non previsto: %1").arg(ctx.args.first()), 2);
    DbManager *db = DbManager::instance();
    // Each plate costs two more database reads. Missing values become JSON null, and the text
    // listing shows ND for a null next deadline.
    const QStringList plates = db->getAllStoredPlatesInBolloData();
    QJsonArray list;
    for (const QString &plate : plates) {
        const std::optional<BolloByPlatePageData> data = db->getBolloInfoByPlate(plate);
        const std::optional<double> updated = db->getLastUpdateDateForBolloInfoForPlate(plate);
        list.append(QJsonObject{{"plate", plate},
                                {"scadenza_next", data ? QJsonValue(data->scadenza_next) : QJsonValue()},
                                {"scadenza", data ? QJsonValue(data->scadenza) : QJsonValue()},
                                {"lastUpdateDate", updated ? QJsonValue(*updated) : QJsonValue()}});
    }
    if (ctx.json) {
        // The JSON output is the bare array, [] when nothing is stored, whereas the text output
        // prints a notice in that case.
        ctx.printJson(QJsonDocument(list));
        return 0;
    }
    if (plates.isEmpty()) {
        ctx.out << "Nessuna ricerca effettuata." << Qt::endl;
        return 0;
    }
    for (const QJsonValue &entry : std::as_const(list)) {
        const QJsonObject o = entry.toObject();
        const QString next = o.value("scadenza_next").isNull() ? QStringLiteral("ND") : o.value("scadenza_next").toString();
        ctx.out << o.value("plate").toString() << "  Scadenza: " << next << Qt::endl;
    }
    return 0;
}

int taxRemove(CliContext &ctx)
{
    if (ctx.args.size() != 1)
        return ctx.fail(QStringLiteral("Uso: tax remove TARGA"), 2);
    DbManager *db = DbManager::instance();
    QString plate = ctx.args.first();
    // Tries the plate as typed, then upper-cased. The not-found error echoes the original
    // argument, while the later messages use the form that was found.
    if (!db->isBolloDataPresentForPlate(plate)) {
        plate = plate.toUpper();
        if (!db->isBolloDataPresentForPlate(plate))
            return ctx.fail(QStringLiteral("Nessun dato sul bollo per la targa %1.").arg(ctx.args.first()));
    }
    // A refused removal fails without a usage code, and in that case nothing is printed on
    // standard output.
    if (!db->removeBolloDataForPlate(plate))
        return ctx.fail(QStringLiteral("Impossibile rimuovere i dati del bollo della targa %1: il database non ha accettato "
                                       "la modifica.")
                            .arg(plate));
    if (ctx.json)
        ctx.printJson(QJsonObject{{"plate", plate}, {"rimossa", true}});
    else
        ctx.out << "Dati del bollo rimossi per la targa " << plate << "." << Qt::endl;
    return 0;
}

QList<CliCommand> taxCommands()
{
    return {
        {"tax import", "tax import TARGA [--category N] --html FILE",
         "Legge una pagina di risposta salvata dell'Agenzia delle Entrate e memorizza i dati del bollo", taxImport},
        {"tax show", "tax show TARGA [--json]",
         "Mostra i dati del bollo di una targa, lo stato del pagamento e la stima del prossimo pagamento", taxShow},
        {"tax list", "tax list [--json]", "Elenca le targhe con i dati del bollo memorizzati", taxList},
        {"tax remove", "tax remove TARGA", "Rimuove i dati del bollo di una targa e aggiorna le scadenze", taxRemove},
    };
}

const CliRegistration registration(taxCommands);

} // namespace

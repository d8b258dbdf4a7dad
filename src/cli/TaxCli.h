#pragma once

// What the tax commands share: the --category option and the report of a lookup's outcome.

#include "cli/CliCommand.h"

#include "portal/BolloLookupSession.h"
#include "records/BolloByPlatePageData.h"
#include "store/DbManager.h"
#include "tax/HttpBolloInfoGetterByPlate.h"

namespace TaxCli {

// Whether the plate has a stored record (the page's plate may differ in case).
inline bool hasRecord(const QString &plate)
{
    return DbManager::instance()->getBolloInfoByPlate(plate).has_value();
}

// --category N: 0 autoveicolo, 1 motoveicolo, 2 rimorchio (0 when not given).
inline bool takeCategory(CliContext &ctx, int *category)
{
    bool found = false;
    const QString text = ctx.takeOption(QStringLiteral("--category"), &found);
    if (!found) {
        *category = 0;
        return true;
    }
    bool ok = false;
    *category = text.toInt(&ok);
    return ok && HttpBolloInfoGetterByPlate::categoryToString(*category).has_value();
}

inline QString categoryError()
{
    return QStringLiteral("Categoria non valida: usare 0 (autoveicolo), 1 (motoveicolo) o 2 (rimorchio).");
}

// Prints what became of an answer page; 0 when a record was stored. `wasStored`: the plate had a
// record before.
inline int reportOutcome(CliContext &ctx, const BolloLookupResult &outcome, bool wasStored)
{
    QString message;
    int status = 0;
    if (outcome.notification == QLatin1String("bolloInfoChanged") && !wasStored) {
        message = QStringLiteral("Dati del bollo salvati per la targa %1: prima ricerca per questa targa.").arg(outcome.plate);
    } else if (outcome.notification == QLatin1String("bolloInfoChanged")) {
        message = QStringLiteral("Dati del bollo salvati per la targa %1: alcuni dati modificati dall'ultimo aggiornamento.")
                      .arg(outcome.plate);
    } else if (outcome.notification == QLatin1String("bolloInfoNotChanged")) {
        message = QStringLiteral("Dati del bollo aggiornati per la targa %1: nessuna modifica dall'ultimo aggiornamento.")
                      .arg(outcome.plate);
    } else if (outcome.saveFailed) {
        message = QStringLiteral("I dati del bollo della targa %1 non sono stati salvati: il database non li ha accettati "
                                 "(i dati precedenti restano).")
                      .arg(outcome.plate);
        status = 1;
    } else if (outcome.notification == QLatin1String("bolloByPlateDataError")) {
        message = QStringLiteral("La pagina ricevuta non contiene i dati del bollo della targa %1 (codice di sicurezza, "
                                 "targa o categoria non corretti).")
                      .arg(outcome.plate);
        status = 1;
    } else {
        message = QStringLiteral("Errore di connessione con il servizio dell'Agenzia delle Entrate.");
        status = 1;
    }
    if (ctx.json) {
        ctx.printJson(QJsonObject{{"plate", outcome.plate}, {"esito", outcome.notification}, {"messaggio", message},
                                  {"nuova", outcome.isStored() && !wasStored}});
    } else if (status == 0) {
        ctx.out << message << Qt::endl;
    } else {
        ctx.err << message << Qt::endl;
    }
    return status;
}

} // namespace TaxCli

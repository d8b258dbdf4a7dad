#pragma once

#include "records/BolloByPlatePageData.h"
#include "tax/BolloNextPayment.h"

#include <QList>
#include <QString>

// A stored tax record as the details screen (and the command-line tool) shows it: Italian
// captions, values with the page's white space collapsed, "ND" for an empty value.
struct BolloDetailRow {
    QString caption;
    QString value;
    bool warning = false; // interest or penalty above 0: shown in red
};

struct BolloDetails {
    bool paid = false;                 // "Segnato come pagato"
    QList<BolloDetailRow> payment;     // "Dettagli Bollo": six rows, or two when paid
    QString paymentFooter;
    QList<BolloDetailRow> vehicle;     // "Dettagli Veicolo": sixteen rows
    QString lastUpdate;                // "Ultimo aggiornamento: ..." (empty when unknown)

    static BolloDetails of(const BolloByPlatePageData &data, const BolloRecordStatus &status);

    // A value as a row shows it: white space collapsed, "ND" when empty.
    static QString shown(const QString &value);
    // An amount of the page's Italian number format ("1.234,56") read as a number; 0 otherwise.
    static double italianAmount(const QString &text);
};

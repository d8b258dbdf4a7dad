#pragma once

#include <QString>
#include <QStringList>

// The vehicle-tax record of one plate, as the revenue agency's answer page shows it: 24 texts,
// amounts with the page's decimal comma, dates in the page's day/month/year form.
struct BolloByPlatePageData {
    QString vehicleType;      // category code ("01-autoveicolo", ...)
    QString plate;
    QString region;
    QString cilindrata;
    QString power;
    QString euro;
    QString fuelType;
    QString ecoDiesel;
    QString horses;
    QString carryingCapacity;
    QString carryingWeight;
    QString weight;
    QString axis;
    QString category;
    QString immatricolazione;
    QString use;
    QString reduction;
    QString scadenza;         // official payment deadline
    QString scadenza_next;
    QString mesiValidita;     // months the payment is valid for
    QString tassaDovuta;
    QString interessi;
    QString sanzioni;
    QString totale;

    static constexpr int fieldCount = 24;

    // The field names, in record order.
    static const QStringList &fieldNames();
    // Field i (0 to 23) in record order; mutable and read-only access.
    QString &field(int i);
    const QString &field(int i) const;

    // True when `other` exists and all 24 texts are equal.
    bool isEqual(const BolloByPlatePageData *other) const;
    bool operator==(const BolloByPlatePageData &other) const { return isEqual(&other); }
    bool operator!=(const BolloByPlatePageData &other) const { return !isEqual(&other); }

    // One short text for the log: plate and validity.
    QString description() const;
};

/*
 * Turns a parsed tax record and its stored status into the caption/value rows of the details
 * screen. of() picks one of two payment layouts by the paid flag, then builds the vehicle rows and
 * the update line. Every value passes through shown(), so blank values read as "ND". Amounts get a
 * euro suffix only when non-empty, and italianAmount() parses the page's Italian number format to
 * flag the interest and penalty rows.
 */
#include "tax/BolloDetails.h"

#include <QDateTime>
#include <QLocale>

namespace {

BolloDetailRow row(const QString &caption, const QString &value, bool warning = false)
{
    return {caption, BolloDetails::shown(value), warning};
}

QString euro(const QString &value)
{
    const QString text = value.simplified();
    // Empty stays empty, so that row() turns it into "ND" rather than a bare " €"; "  12,50 "
    // becomes "12,50 €".
    return text.isEmpty() ? QString() : text + QStringLiteral(" €");
}

} // namespace

QString BolloDetails::shown(const QString &value)
{
    const QString text = value.simplified();
    return text.isEmpty() ? QStringLiteral("ND") : text;
}

double BolloDetails::italianAmount(const QString &text)
{
    bool ok = false;
    // The it_IT locale reads "." as grouping and "," as the decimal mark, so "1.234,56" gives
    // 1234.56. "ND" or any unparsable text gives 0, so its row gets no warning.
    const double value = QLocale(QStringLiteral("it_IT")).toDouble(text.simplified(), &ok);
    return ok ? value : 0.0;
}

BolloDetails BolloDetails::of(const BolloByPlatePageData &data, const BolloRecordStatus &status)
{
    BolloDetails details;
    details.paid = status.isPaid;
    if (status.isPaid) {
        // With no estimate the row gets an empty string, which shows as "ND".
        const QString estimate = status.nextPaymentEstimate
            ? status.nextPaymentEstimate->toString(QStringLiteral("dd/MM/yyyy"))
            : QString();
        details.payment = {row(QStringLiteral("Prossimo pagamento, stima Motorina"), estimate),
                           row(QStringLiteral("Valore ipotizzato a scadenza."), euro(data.tassaDovuta))};
        details.paymentFooter = QStringLiteral("Dati estrapolati dal Ministero delle Entrate.\n"
                                               "I valori sopra riportati possono subire variazioni\n"
                                               " e sono da verificare sotto data pagamento.");
    } else {
        // Interest and penalty rows are flagged only when their amount parses to more than 0, so
        // "0", "0,00" or "ND" stay unflagged.
        details.payment = {
            row(QStringLiteral("Termine Pagamento Bollo Ufficiale"), data.scadenza),
            row(QStringLiteral("Valido per mesi"), data.mesiValidita),
            row(QStringLiteral("Da pagare"), euro(data.tassaDovuta)),
            row(QStringLiteral("Interessi (In caso di pagamento ritardato)"), euro(data.interessi),
                italianAmount(data.interessi) > 0),
            row(QStringLiteral("Sanzioni (In caso di pagamento ritardato)"), euro(data.sanzioni),
                italianAmount(data.sanzioni) > 0),
            row(QStringLiteral("Totale (In caso di pagamento ritardato)"), euro(data.totale)),
        };
        details.paymentFooter = QStringLiteral("Dati derivanti dal Ministero delle Entrate.\n"
                                               "Interessi/sanzioni si applicano in caso di pagamento ritardato.\n"
                                               "Se il bollo risulta essere pagato,\n"
                                               " chiudere la relativa scadenza nel tab \"Scadenze\"");
    }
    // Trimmed before the test so that a leading space does not hide the word: "4" becomes "EURO
    // 4", while "Euro 6" is kept as it is.
    const QString euroClass = data.euro.simplified();
    details.vehicle = {
        row(QStringLiteral("Targa"), data.plate),
        row(QStringLiteral("Regione"), data.region),
        row(QStringLiteral("Cilindrata"), data.cilindrata),
        row(QStringLiteral("Potenza (Kw)"), data.power),
        // "EURO 4": the page may already name the class with its word.
        row(QStringLiteral("Direttiva ambientale"),
            euroClass.isEmpty() || euroClass.startsWith(QLatin1String("euro"), Qt::CaseInsensitive)
                ? euroClass
                : QStringLiteral("EURO %1").arg(euroClass)),
        row(QStringLiteral("Tipo di Carburante"), data.fuelType),
        row(QStringLiteral("EcoDiesel"), data.ecoDiesel),
        row(QStringLiteral("Cavalli Fiscali"), data.horses),
        row(QStringLiteral("Posti"), data.carryingCapacity),
        row(QStringLiteral("Portata"), data.carryingWeight),
        row(QStringLiteral("Peso"), data.weight),
        row(QStringLiteral("Numero Assi"), data.axis),
        row(QStringLiteral("Categoria"), data.category),
        row(QStringLiteral("Data Immatricolazione"), data.immatricolazione),
        row(QStringLiteral("Uso"), data.use),
        row(QStringLiteral("Riduzione"), data.reduction),
    };
    if (status.lastUpdateDate) {
        // The stored value is seconds with a fraction. It is turned into whole milliseconds (1.5
        // becomes 1500) and shown as a local date in the Italian long format.
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(qRound64(*status.lastUpdateDate * 1000.0)).toLocalTime();
        details.lastUpdate = QStringLiteral("Ultimo aggiornamento: %1")
                                 .arg(QLocale(QStringLiteral("it_IT")).toString(when.date(), QLocale::LongFormat));
    }
    return details;
}

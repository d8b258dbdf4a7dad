// tax: vehicle-tax records by plate (import of a saved answer page, lookup on the agency's
// service, display, list, removal).

#include "cli/CliCommand.h"

#include "core/NotificationCenter.h"
#include "portal/DriverInfoManager.h"
#include "store/DbManager.h"
#include "records/BolloByPlatePageData.h"
#include "portal/BolloLookupSession.h"
#include "tax/BolloNextPayment.h"
#include "tax/HttpBolloInfoGetterByPlate.h"
#include "web/HttpExchange.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cstdio>

namespace {

const int kPaidEpsilonDays = 35;

// --category N: 0 autoveicolo, 1 motoveicolo, 2 rimorchio (0 when not given).
bool takeCategory(CliContext &ctx, int *category)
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

QString categoryError()
{
    return QStringLiteral("Categoria non valida: usare 0 (autoveicolo), 1 (motoveicolo) o 2 (rimorchio).");
}

// The outcome notifications of one lookup of `plate`.
struct LookupOutcome {
    QString result;  // "bolloInfoChanged", "bolloInfoNotChanged", "bolloByPlateDataError", "connectionErrorNotification"
    QString plate;   // the record's plate (or the lookup's, on failure)
    bool done = false;
    QObject context;

    explicit LookupOutcome(const QString &lookupPlate, QTextStream *slowNotices = nullptr)
    {
        NotificationCenter &center = NotificationCenter::defaultCenter();
        auto plateOf = [](const Notification &n) { return n.userInfo.value(QStringLiteral("plateDataKey")).toString(); };
        for (const char *name : {"bolloInfoChanged", "bolloInfoNotChanged"})
            center.addObserver(&context, QString::fromLatin1(name), [this](const Notification &n) { result = n.name; });
        center.addObserver(&context, QStringLiteral("bolloInfoByPlateAvailable"), [this, plateOf](const Notification &n) {
            plate = plateOf(n);
            done = true;
        });
        for (const char *name : {"bolloByPlateDataError", "connectionErrorNotification"}) {
            center.addObserver(&context, QString::fromLatin1(name), [this, plateOf, lookupPlate](const Notification &n) {
                if (plateOf(n) != lookupPlate)
                    return;
                result = n.name;
                plate = lookupPlate;
                done = true;
            });
        }
        if (slowNotices) {
            center.addObserver(&context, QStringLiteral("serverSlowToAnswer"), [slowNotices](const Notification &) {
                *slowNotices << "Il server è lento a rispondere, attendere..." << Qt::endl;
            });
        }
    }
};

int reportOutcome(CliContext &ctx, const LookupOutcome &outcome)
{
    QString message;
    int status = 0;
    if (outcome.result == QLatin1String("bolloInfoChanged")) {
        message = QStringLiteral("Dati del bollo salvati per la targa %1: alcuni dati modificati dall'ultimo aggiornamento.")
                      .arg(outcome.plate);
    } else if (outcome.result == QLatin1String("bolloInfoNotChanged")) {
        message = QStringLiteral("Dati del bollo aggiornati per la targa %1: nessuna modifica dall'ultimo aggiornamento.")
                      .arg(outcome.plate);
    } else if (outcome.result == QLatin1String("bolloByPlateDataError")) {
        message = QStringLiteral("La pagina ricevuta non contiene i dati del bollo della targa %1 (codice di sicurezza, "
                                 "targa o categoria non corretti).")
                      .arg(outcome.plate);
        status = 1;
    } else {
        message = QStringLiteral("Errore di connessione con il servizio dell'Agenzia delle Entrate.");
        status = 1;
    }
    if (ctx.json) {
        ctx.printJson(QJsonObject{{"plate", outcome.plate}, {"esito", outcome.result}, {"messaggio", message}});
    } else if (status == 0) {
        ctx.out << message << Qt::endl;
    } else {
        ctx.err << message << Qt::endl;
    }
    return status;
}

QJsonObject recordJson(const BolloByPlatePageData &data)
{
    DbManager *db = DbManager::instance();
    QJsonObject object;
    for (int i = 0; i < BolloByPlatePageData::fieldCount; ++i)
        object.insert(BolloByPlatePageData::fieldNames().at(i), data.field(i));
    const std::optional<double> updated = db->getLastUpdateDateForBolloInfoForPlate(data.plate);
    object.insert("lastUpdateDate", updated ? QJsonValue(*updated) : QJsonValue());
    object.insert("lastUpdateDateLocal",
                  updated ? QJsonValue(QDateTime::fromMSecsSinceEpoch(qRound64(*updated * 1000.0))
                                           .toLocalTime()
                                           .toString(Qt::ISODate))
                          : QJsonValue());
    object.insert("isBolloPaid", db->isBolloPaidForData(data, kPaidEpsilonDays));
    const std::optional<QDate> next = nextBolloPaymentEstimate(data);
    object.insert("nextPaymentEstimate",
                  next ? QJsonValue(next->toString(QStringLiteral("dd/MM/yyyy"))) : QJsonValue());
    return object;
}

std::optional<BolloByPlatePageData> findRecord(const QString &plate, QString *storedPlate = nullptr)
{
    DbManager *db = DbManager::instance();
    // The stored plate is the page's own text; reads upper-case their argument.
    std::optional<BolloByPlatePageData> data = db->getBolloInfoByPlate(plate);
    if (data && storedPlate)
        *storedPlate = data->plate;
    return data;
}

// The text of a saved answer page. A page saved from the browser keeps the agency's character
// set and its declaration; the manager hands the text on to the parser as UTF-8, so a declaration
// of another character set would make the parser read those bytes wrongly: it names UTF-8 then.
QString savedPageText(const QByteArray &bytes)
{
    QString html = HttpExchange::decodePage(bytes);
    static const QRegularExpression declaration(
        QStringLiteral("(<meta\\b[^>]*charset\\s*=\\s*[\"']?)([^\"'\\s;/>]+)"),
        QRegularExpression::CaseInsensitiveOption);
    html.replace(declaration, QStringLiteral("\\1utf-8"));
    return html;
}

int taxImport(CliContext &ctx)
{
    int category = 0;
    if (!takeCategory(ctx, &category))
        return ctx.fail(categoryError(), 2);
    bool haveFile = false;
    const QString file = ctx.takeOption(QStringLiteral("--html"), &haveFile);
    if (ctx.args.size() != 1 || !haveFile)
        return ctx.fail(QStringLiteral("Uso: tax import TARGA --category N --html FILE"), 2);
    const QString plate = ctx.args.first();

    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return ctx.fail(QStringLiteral("Impossibile leggere il file: %1").arg(file));
    const QString html = savedPageText(input.readAll());

    LookupOutcome outcome(plate);
    DriverInfoManager::instance()->updateBolloDataForPlateWithHTML(plate, category, html);
    if (!outcome.done)
        return ctx.fail(QStringLiteral("Nessun esito per la targa %1.").arg(plate));
    return reportOutcome(ctx, outcome);
}

int taxShow(CliContext &ctx)
{
    if (ctx.args.size() != 1)
        return ctx.fail(QStringLiteral("Uso: tax show TARGA [--json]"), 2);
    const std::optional<BolloByPlatePageData> data = findRecord(ctx.args.first());
    if (!data)
        return ctx.fail(QStringLiteral("Nessun dato sul bollo per la targa %1.").arg(ctx.args.first()));
    const QJsonObject object = recordJson(*data);
    if (ctx.json) {
        ctx.printJson(object);
        return 0;
    }
    for (const QString &name : BolloByPlatePageData::fieldNames())
        ctx.out << name << ": " << object.value(name).toString() << Qt::endl;
    const QJsonValue updated = object.value("lastUpdateDateLocal");
    ctx.out << "lastUpdateDate: " << (updated.isNull() ? QStringLiteral("ND") : updated.toString()) << Qt::endl;
    ctx.out << "isBolloPaid: " << (object.value("isBolloPaid").toBool() ? "sì" : "no") << Qt::endl;
    const QJsonValue next = object.value("nextPaymentEstimate");
    ctx.out << "nextPaymentEstimate: " << (next.isNull() ? QStringLiteral("ND") : next.toString()) << Qt::endl;
    return 0;
}

int taxList(CliContext &ctx)
{
    if (!ctx.args.isEmpty())
        return ctx.fail(QStringLiteral("Argomento non previsto: %1").arg(ctx.args.first()), 2);
    DbManager *db = DbManager::instance();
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
    if (!db->isBolloDataPresentForPlate(plate)) {
        plate = plate.toUpper();
        if (!db->isBolloDataPresentForPlate(plate))
            return ctx.fail(QStringLiteral("Nessun dato sul bollo per la targa %1.").arg(ctx.args.first()));
    }
    db->removeBolloDataForPlate(plate);
    if (ctx.json)
        ctx.printJson(QJsonObject{{"plate", plate}, {"rimossa", true}});
    else
        ctx.out << "Dati del bollo rimossi per la targa " << plate << "." << Qt::endl;
    return 0;
}

QString saveCaptcha(const QByteArray &image, const QString &contentType, const QString &requested)
{
    if (!requested.isEmpty()) {
        QFile file(requested);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(image) != image.size())
            return QString();
        return QFileInfo(file).absoluteFilePath();
    }
    QString suffix = QMimeDatabase().mimeTypeForName(contentType.section(';', 0, 0).trimmed()).preferredSuffix();
    if (suffix.isEmpty())
        suffix = QMimeDatabase().mimeTypeForData(image).preferredSuffix();
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("motorina-captcha-XXXXXX.")
                                              + (suffix.isEmpty() ? QStringLiteral("img") : suffix)));
    file.setAutoRemove(false);
    if (!file.open() || file.write(image) != image.size())
        return QString();
    return QFileInfo(file.fileName()).absoluteFilePath();
}

int taxLookup(CliContext &ctx)
{
    int category = 0;
    if (!takeCategory(ctx, &category))
        return ctx.fail(categoryError(), 2);
    const QString captchaFile = ctx.takeOption(QStringLiteral("--captcha-file"));
    if (ctx.args.size() != 1)
        return ctx.fail(QStringLiteral("Uso: tax lookup TARGA --category N [--captcha-file FILE]"), 2);
    const QString plate = ctx.args.first().trimmed().toUpper();
    if (plate.size() <= 3)
        return ctx.fail(QStringLiteral("Inserire la targa."), 2);

    // Form page and image check, the characters typed on standard input, the direct route; an
    // unreadable answer brings a new image (three attempts in all).
    BolloLookupSession session(plate, category);
    LookupOutcome outcome(plate);
    QEventLoop loop;
    QString failure;
    QTextStream input(stdin);
    QTextStream &info = ctx.json ? ctx.err : ctx.out;

    auto askCharacters = [&] {
        ctx.err << "Inserire i caratteri dell'immagine: " << Qt::flush;
        const QString characters = input.readLine().trimmed();
        if (characters.isEmpty()) {
            session.cancel();
            failure = QStringLiteral("Inserire il Codice di Sicurezza visualizzato nell'immagine.");
            loop.quit();
            return;
        }
        session.submitCaptcha(characters);
    };
    QObject::connect(&session, &BolloLookupSession::captchaReady, &loop,
                     [&](const QByteArray &image, const QString &contentType, int) {
                         const QString path = saveCaptcha(image, contentType, captchaFile);
                         if (path.isEmpty()) {
                             session.cancel();
                             failure = QStringLiteral("Impossibile salvare l'immagine di verifica.");
                             loop.quit();
                             return;
                         }
                         info << "Immagine di verifica: " << path << Qt::endl;
                         // After the retry notice, which follows the image.
                         QMetaObject::invokeMethod(&loop, askCharacters, Qt::QueuedConnection);
                     });
    QObject::connect(&session, &BolloLookupSession::retryNotice, &loop,
                     [&](const QString &note, const QString &message) {
                         ctx.err << note << Qt::endl << message << Qt::endl;
                     });
    QObject::connect(&session, &BolloLookupSession::serverSlow, &loop,
                     [&] { ctx.err << "Il server è lento a rispondere, attendere..." << Qt::endl; });
    QObject::connect(&session, &BolloLookupSession::succeeded, &loop, [&](bool) { loop.quit(); });
    QObject::connect(&session, &BolloLookupSession::failed, &loop,
                     [&](const QString &title, const QString &message) {
                         failure = title + QStringLiteral(": ") + QString(message).replace(QStringLiteral("\n"), QStringLiteral(" "));
                         loop.quit();
                     });
    session.start();
    loop.exec();

    if (!failure.isEmpty())
        return ctx.fail(failure.simplified());
    return reportOutcome(ctx, outcome);
}

QList<CliCommand> taxCommands()
{
    return {
        {"tax import", "tax import TARGA --category N --html FILE",
         "Legge una pagina di risposta salvata dell'Agenzia delle Entrate e memorizza i dati del bollo", taxImport},
        {"tax show", "tax show TARGA [--json]",
         "Mostra i dati del bollo di una targa, lo stato del pagamento e la stima del prossimo pagamento", taxShow},
        {"tax list", "tax list [--json]", "Elenca le targhe con i dati del bollo memorizzati", taxList},
        {"tax remove", "tax remove TARGA", "Rimuove i dati del bollo di una targa e aggiorna le scadenze", taxRemove},
        {"tax lookup", "tax lookup TARGA --category N [--captcha-file FILE]",
         "Richiede i dati del bollo all'Agenzia delle Entrate: salva l'immagine di verifica e legge i caratteri "
         "dallo standard input (tre tentativi)",
         taxLookup},
    };
}

const CliRegistration registration(taxCommands);

} // namespace

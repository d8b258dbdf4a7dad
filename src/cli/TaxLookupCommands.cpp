// tax lookup: the vehicle tax of a plate from the revenue agency's service, with the image check
// saved to a file and its characters read from standard input.

#include "cli/TaxCli.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTemporaryFile>

namespace {

using namespace TaxCli;

// Returns the absolute path of the written image, or an empty string on any failure. A
// --captcha-file path is truncated and overwritten. Otherwise the suffix comes from the content
// type without its parameters ("image/png; charset=x" gives image/png), falls back to sniffing the
// bytes and then to "img".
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
    // Auto-removal is turned off so the file outlives this function and the user can open it.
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
        return ctx.fail(QStringLiteral("Uso: tax lookup TARGA [--category N] [--captcha-file FILE]"), 2);
    const QString plate = ctx.args.first().trimmed().toUpper();
    // A plate of three characters or fewer after trimming is rejected with status 2.
    if (plate.size() <= 3)
        return ctx.fail(QStringLiteral("Inserire la targa."), 2);

    // Form page and image check, the characters typed on standard input, the direct route; an
    // unreadable answer brings a new image (three attempts in all).
    const bool wasStored = hasRecord(plate);
    // wasStored is read above, before the session exists, because a successful lookup may store
    // the record and would otherwise look like an update.
    BolloLookupSession session(plate, category);
    QEventLoop loop;
    QString failure;
    QTextStream input(stdin);
    // In JSON mode progress lines go to standard error, so standard output holds only the JSON
    // document.
    QTextStream &info = ctx.json ? ctx.err : ctx.out;

    // Blocks on one line of standard input. An empty line cancels the session and ends the loop
    // with a failure message; otherwise the characters are submitted and the loop keeps waiting
    // for the next signal.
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
                         // Line breaks in the message become spaces so the failure reads as one
                         // line; simplified() later collapses any extra whitespace.
                         failure = title + QStringLiteral(": ") + QString(message).replace(QStringLiteral("\n"), QStringLiteral(" "));
                         loop.quit();
                     });
    // start() is called only after every connection is made so no signal is missed. The loop then
    // runs until a handler quits it on success, failure or cancellation.
    session.start();
    loop.exec();

    // A failure set by any handler takes precedence. Otherwise session.result() is reported the
    // same way as an imported page.
    if (!failure.isEmpty())
        return ctx.fail(failure.simplified());
    return reportOutcome(ctx, session.result(), wasStored);
}

QList<CliCommand> taxLookupCommands()
{
    return {
        {"tax lookup", "tax lookup TARGA [--category N] [--captcha-file FILE]",
         "Richiede i dati del bollo all'Agenzia delle Entrate: salva l'immagine di verifica e legge i caratteri "
         "dallo standard input (tre tentativi)",
         taxLookup},
    };
}

const CliRegistration registration(taxLookupCommands);

} // namespace

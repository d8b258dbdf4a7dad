/*
 * Registers two commands over the violations database: one searches articles by text, the other
 * prints the paragraphs of one article. Both first open the singleton database through
 * openDatabase, then read every article with getAllViolationArticles. Each prints either one JSON
 * object or plain text lines, depending on ctx.json. The search hands its text to
 * ViolationSearch::filterArticles, which returns the matching articles together with a highlight
 * string. The article command matches its code case-insensitively and passes its --highlight text
 * to ViolationSearch::filterParagraphs. The file-scope registration object is built during static
 * initialization with referenceCommands.
 */
#include "cli/CliCommand.h"

#include "reference/ViolationSearch.h"
#include "reference/ViolationText.h"
#include "reference/ViolationsDbManager.h"

#include <QJsonArray>

#include <algorithm>

namespace {

// Returns true when the singleton database is already open or opens now. Otherwise it stores
// ctx.fail's status in *status for the caller to return, because the bool result only says whether
// to go on.
bool openDatabase(CliContext &ctx, int *status)
{
    ViolationsDbManager *db = ViolationsDbManager::instance();
    if (db->isOpen() || db->openViolationsDataBase())
        return true;
    *status = ctx.fail(QStringLiteral("Database delle violazioni non trovato (violations.sqlite)"));
    return false;
}

// Holds the JSON fields the two commands share for one article; violationsArticle adds its
// heading, highlight, paragraph list and note to this object.
QJsonObject articleJson(const ViolationArticle &a)
{
    return {{"id", a.idArticle}, {"codice", a.code}, {"titolo", a.title}, {"pagina", a.page}};
}

int violationsSearch(CliContext &ctx)
{
    // Exactly one text argument is accepted, and a wrong count is a usage error with status 2. A
    // missing database goes through ctx.fail without an explicit code.
    if (ctx.args.size() != 1)
        return ctx.fail(QStringLiteral("Uso: violations search TESTO [--json]"), 2);
    int status = 0;
    if (!openDatabase(ctx, &status))
        return status;
    const QString text = ctx.args.first();
    const ViolationSearch::Result result =
        ViolationSearch::filterArticles(ViolationsDbManager::instance()->getAllViolationArticles(), text);

    if (ctx.json) {
        QJsonArray articles;
        for (const ViolationArticle &a : result.articles)
            articles.append(articleJson(a));
        // evidenziazione_mantenuta is derived from the highlight being non-empty, so a JSON reader
        // gets as a boolean the case the text output explains in words.
        ctx.printJson(QJsonObject{{"testo", text},
                                  {"evidenziazione", result.highlight},
                                  {"evidenziazione_mantenuta", !result.highlight.isEmpty()},
                                  {"articoli", articles}});
        return 0;
    }
    for (const ViolationArticle &a : result.articles)
        ctx.out << "Art. " << a.code << " - " << a.title << Qt::endl;
    ctx.out << "Articoli trovati: " << result.articles.size() << Qt::endl;
    // An empty highlight is reported as the text matching an article's number or title rather than
    // its paragraphs.
    if (result.highlight.isEmpty())
        ctx.out << "Evidenziazione: nessuna (il testo compare nel numero o nel titolo di un articolo)" << Qt::endl;
    else
        ctx.out << "Evidenziazione: '" << result.highlight << "'" << Qt::endl;
    return 0;
}

int violationsArticle(CliContext &ctx)
{
    bool hasHighlight = false;
    // --highlight is read before the argument count is checked, because the usage line expects
    // only CODICE to remain.
    const QString highlight = ctx.takeOption(QStringLiteral("--highlight"), &hasHighlight);
    if (ctx.args.size() != 1)
        return ctx.fail(QStringLiteral("Uso: violations article CODICE [--highlight TESTO] [--json]"), 2);
    int status = 0;
    if (!openDatabase(ctx, &status))
        return status;
    const QString code = ctx.args.first();
    ViolationsDbManager *db = ViolationsDbManager::instance();
    const QList<ViolationArticle> articles = db->getAllViolationArticles();
    // Scans all articles linearly, and the first code equal to the argument ignoring case wins, so
    // "126-bis" also finds "126-BIS".
    const auto it = std::find_if(articles.begin(), articles.end(), [&](const ViolationArticle &a) {
        return a.code.compare(code, Qt::CaseInsensitive) == 0;
    });
    if (it == articles.end())
        return ctx.fail(QStringLiteral("Articolo non trovato: %1").arg(code));
    const ViolationArticle article = *it;
    const QList<ViolationParagraph> paragraphs =
        ViolationSearch::filterParagraphs(db->getViolationArticleParagraphs(article.idArticle), highlight);
    // The note is only built when a filter was given. The JSON output always carries it under
    // nota, empty when there is no highlight.
    const QString footer = highlight.isEmpty() ? QString() : QStringLiteral("Filtro presente: '%1'").arg(highlight);

    if (ctx.json) {
        QJsonArray list;
        for (const ViolationParagraph &p : paragraphs)
            list.append(QJsonObject{{"comma", p.paragraph},
                                    {"ipotesi", p.hypothesis},
                                    {"descrizione", ViolationText::description(p.description)},
                                    {"punti", ViolationText::points(p.points_taken)},
                                    {"punti_neopatentati", ViolationText::points(p.points_taken_new_license)},
                                    {"in_vigore", ViolationText::dateStarted(p.date_started)}});
        QJsonObject out = articleJson(article);
        out.insert("intestazione", QStringLiteral("Art. %1").arg(article.code));
        out.insert("evidenziazione", highlight);
        out.insert("commi", list);
        out.insert("nota", footer);
        ctx.printJson(out);
        return 0;
    }
    ctx.out << "Art. " << article.code << " - " << article.title << Qt::endl;
    // A page below 1 is treated as unknown and its line is left out.
    if (article.page >= 1)
        ctx.out << "Pagina nel Codice della Strada: " << article.page << Qt::endl;
    for (const ViolationParagraph &p : paragraphs) {
        ctx.out << Qt::endl
                << "Comma: " << p.paragraph << "  Ipotesi: " << p.hypothesis << "  Punti: "
                << ViolationText::points(p.points_taken) << "  (Neo patentati: "
                << ViolationText::points(p.points_taken_new_license) << ")" << Qt::endl;
        ctx.out << "In vigore: " << ViolationText::dateStarted(p.date_started) << Qt::endl;
        ctx.out << ViolationText::description(p.description) << Qt::endl;
    }
    if (!footer.isEmpty())
        ctx.out << Qt::endl << footer << Qt::endl;
    return 0;
}

QList<CliCommand> referenceCommands()
{
    return {
        {"violations search", "violations search TESTO [--json]",
         "Cerca gli articoli del Codice della Strada che contengono il testo (senza distinguere maiuscole e accenti)",
         violationsSearch},
        {"violations article", "violations article CODICE [--highlight TESTO] [--json]",
         "Mostra i commi di un articolo con i punti decurtati, filtrati dal testo evidenziato", violationsArticle},
    };
}

// Built once at namespace scope, so the two commands are handed to CliRegistration without any
// call from elsewhere in this file.
const CliRegistration registration(referenceCommands);

} // namespace

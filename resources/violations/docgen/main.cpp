// motorina-docgen: build-time generator of the documents the app carries.
//
//   motorina-docgen violations DB.sqlite OUT.pdf
//       Lays out the traffic-code summary (one article per page, from the database built by
//       build_violations_db.py), writes it to OUT.pdf and stores each article's page in DB.
//   motorina-docgen forms FORMS.json OUTDIR
//       Writes one information sheet per form of FORMS.json into OUTDIR, named as the form's file.

#include <QCollator>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// A simple flowing layout over A4 pages: blocks of wrapped text, one after the other, with a new
// page when a block does not fit. With no painter it only counts pages.
class PageFlow
{
public:
    // Sizes come from the writer's paint rectangle in device pixels, so every measure below
    // matches the painter's coordinates. A null painter makes the flow measure only. The writer
    // must outlive the flow.
    PageFlow(QPdfWriter &writer, QPainter *painter, QString footer)
        : m_writer(writer), m_painter(painter), m_footer(std::move(footer))
    {
        const QRectF area(QPointF(0, 0), m_writer.pageLayout().paintRectPixels(m_writer.resolution()).size());
        m_width = area.width();
        // The block area stops two footer lines above the bottom, because finishPage draws the
        // footer one line below m_height.
        m_height = area.height() - lineHeight(footerFont()) * 2;
    }

    // Both passes take their fonts from here, so measuring and drawing break pages at the same
    // points.
    static QFont font(int pointSize, bool bold = false)
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(pointSize);
        f.setBold(bold);
        return f;
    }
    static QFont footerFont() { return font(8); }

    int page() const { return m_page; }

    // The page counter and the cursor move in both passes, but only a drawing pass adds a page to
    // the file.
    void newPage()
    {
        finishPage();
        if (m_painter)
            m_writer.newPage();
        ++m_page;
        m_y = 0;
    }

    // Starts a page unless the current one is still empty.
    void startSection()
    {
        // After newPage the cursor is 0, so two section starts in a row give a single page break.
        if (m_y > 0)
            newPage();
    }

    // Measures the wrapped block at the page width less the indent and moves it to a new page if
    // it would pass m_height. It draws only with a painter but always advances by the block's
    // height plus spaceAfter lines of its font: with a 50-pixel line and the default 0.4, the gap
    // is 20 pixels.
    void text(const QString &text, const QFont &f, qreal indent = 0, qreal spaceAfter = 0.4,
              const QColor &colour = Qt::black)
    {
        const QFontMetricsF fm(f, &m_writer);
        const qreal width = m_width - indent;
        const QRectF bounds = fm.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, text);
        // A block that does not fit stays on an empty page, so a block taller than a page cannot
        // start new pages without end.
        if (m_y > 0 && m_y + bounds.height() > m_height)
            newPage();
        if (m_painter) {
            m_painter->setFont(f);
            m_painter->setPen(colour);
            m_painter->drawText(QRectF(indent, m_y, width, bounds.height() + 1), Qt::TextWordWrap, text);
        }
        m_y += bounds.height() + lineHeight(f) * spaceAfter;
    }

    void rule()
    {
        if (m_painter) {
            m_painter->setPen(QPen(QColor(128, 0, 0), m_writer.resolution() / 72.0));
            m_painter->drawLine(QPointF(0, m_y), QPointF(m_width, m_y));
        }
        m_y += lineHeight(font(10)) * 0.6;
    }

    // newPage finishes only the page it leaves, so the last page gets its footer only here.
    void finish() { finishPage(); }

private:
    qreal lineHeight(const QFont &f) const { return QFontMetricsF(f, &m_writer).height(); }

    void finishPage()
    {
        // The footer is drawn at most once per page. Without a painter, nothing is drawn and
        // nothing is recorded.
        if (!m_painter || m_finishedPage == m_page)
            return;
        m_finishedPage = m_page;
        m_painter->setFont(footerFont());
        m_painter->setPen(QColor(90, 90, 90));
        const qreal lh = lineHeight(footerFont());
        // The footer text and "pag. N" share one box: the text is aligned left, the number right.
        m_painter->drawText(QRectF(0, m_height + lh, m_width, lh * 1.2), Qt::AlignLeft,
                            m_footer);
        m_painter->drawText(QRectF(0, m_height + lh, m_width, lh * 1.2), Qt::AlignRight,
                            QStringLiteral("pag. %1").arg(m_page));
    }

    QPdfWriter &m_writer;
    QPainter *m_painter;
    QString m_footer;
    qreal m_width = 0;
    qreal m_height = 0;
    // Top of the next block, in pixels; 0 means the page is still empty.
    qreal m_y = 0;
    int m_page = 1;
    int m_finishedPage = 0;
};

// One row of violations_paragraphs, with every column kept as text; a NULL column gives a null
// string.
struct Paragraph {
    QString paragraph, hypothesis, description, points, pointsNew, dateStarted;
};

struct Article {
    int id = 0;
    QString code, title;
    QList<Paragraph> paragraphs;
    int page = 0;
};

QString columnText(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return text ? QString::fromUtf8(text) : QString();
}

// Appends every article, adds its paragraphs in id_paragraph order, then sorts. It fails only when
// a statement cannot be prepared; a failing step just ends that loop.
bool readArticles(sqlite3 *db, QList<Article> &articles)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id_article, code, title FROM violations_articles", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        articles.append({sqlite3_column_int(stmt, 0), columnText(stmt, 1), columnText(stmt, 2), {}, 0});
    sqlite3_finalize(stmt);

    if (sqlite3_prepare_v2(db,
                           "SELECT paragraph, hypothesis, description, points_taken, points_taken_new_license, "
                           "date_started FROM violations_paragraphs WHERE fk_id_article = ? ORDER BY id_paragraph",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    // One prepared statement serves every article: reset lets it be stepped again before the next
    // id is bound.
    for (Article &a : articles) {
        sqlite3_reset(stmt);
        sqlite3_bind_int(stmt, 1, a.id);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            a.paragraphs.append({columnText(stmt, 0), columnText(stmt, 1), columnText(stmt, 2), columnText(stmt, 3),
                                 columnText(stmt, 4), columnText(stmt, 5)});
    }
    sqlite3_finalize(stmt);

    // Articles in the order of the code: by number, then by suffix ("186" before "186-bis").
    QCollator collator;
    // Numeric mode compares digit runs as numbers, so "20" sorts before "186". stable_sort keeps
    // the database order of codes that compare equal.
    collator.setNumericMode(true);
    std::stable_sort(articles.begin(), articles.end(),
                     [&](const Article &a, const Article &b) { return collator.compare(a.code, b.code) < 0; });
    return true;
}

QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// The summary: a front page with the notes and the index, then every article from a new page.
// Returns the page count; fills in each article's first page.
int layoutViolations(QPdfWriter &writer, QPainter *painter, QList<Article> &articles)
{
    PageFlow flow(writer, painter,
                  QStringLiteral("Motorina - Sintesi delle violazioni del Codice della Strada (non è il testo ufficiale)"));
    flow.text(QStringLiteral("Codice della Strada"), PageFlow::font(22, true), 0, 0.2, QColor(128, 0, 0));
    flow.text(QStringLiteral("Sintesi delle violazioni che comportano la decurtazione di punti dalla patente"),
              PageFlow::font(13, true), 0, 0.8);
    flow.text(QStringLiteral(
                  "Questo documento è una sintesi preparata per l'app Motorina e non è il testo ufficiale del "
                  "Codice della Strada (decreto legislativo 30 aprile 1992, n. 285). Per ogni articolo riporta, "
                  "comma per comma, le violazioni che fanno perdere punti secondo la tabella dei punteggi "
                  "dell'articolo 126-bis, aggiornata alla Legge 29 luglio 2010, n. 120, con i punti per i "
                  "conducenti e per i neopatentati (per i primi tre anni dal conseguimento della patente i "
                  "punti sono raddoppiati). Le descrizioni sono riassunti: fa fede il testo pubblicato nella "
                  "Gazzetta Ufficiale. Chi dispone del testo ufficiale in PDF può metterlo al posto di questo "
                  "file, con lo stesso nome; i numeri di pagina dell'app si riferiscono però a questa sintesi."),
              PageFlow::font(10), 0, 1.0);
    flow.text(QStringLiteral("Indice degli articoli"), PageFlow::font(13, true), 0, 0.4);
    // The index shows each article's page from the previous pass, which is 0 on the first pass;
    // this is why makeViolations lays the summary out twice.
    for (const Article &a : std::as_const(articles))
        flow.text(QStringLiteral("Art. %1 - %2 ........ pag. %3").arg(a.code, a.title).arg(a.page), PageFlow::font(9),
                  0, 0.1);

    for (Article &a : articles) {
        flow.startSection();
        a.page = flow.page();
        flow.text(QStringLiteral("Art. %1").arg(a.code), PageFlow::font(20, true), 0, 0.1, QColor(128, 0, 0));
        flow.text(a.title, PageFlow::font(13, true), 0, 0.4);
        flow.rule();
        for (const Paragraph &p : std::as_const(a.paragraphs)) {
            flow.text(QStringLiteral("Comma %1, ipotesi %2").arg(p.paragraph, p.hypothesis), PageFlow::font(11, true),
                      0, 0.15);
            // 20 points in writer pixels: at 1200 dpi this is 20 × 1200 / 72 ≈ 333.
            flow.text(capitalised(p.description) + '.', PageFlow::font(10), 20 * writer.resolution() / 72.0, 0.15);
            // Points are compared as text: only the exact string "0" gives the no-points line.
            const QString points = p.points == QLatin1String("0")
                                       ? QStringLiteral("Nessun punto decurtato")
                                       : QStringLiteral("Punti decurtati: %1 (neopatentati: %2)").arg(p.points, p.pointsNew);
            // A date text longer than two characters is printed; a shorter one, such as an empty
            // column, gives a plain "in vigore".
            const QString since = p.dateStarted.size() > 2 ? QStringLiteral("in vigore dal %1").arg(p.dateStarted)
                                                           : QStringLiteral("in vigore");
            flow.text(points + QStringLiteral(" - ") + since, PageFlow::font(10, true),
                      20 * writer.resolution() / 72.0, 0.8, QColor(80, 80, 80));
        }
    }
    flow.finish();
    return flow.page();
}

// Opens an existing database read-write without creating one, lays the summary out into a side
// file, checks it, stores the pages and puts the file in place. Returns the exit code, 1 on any
// failure.
int makeViolations(const QString &dbPath, const QString &pdfPath)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "Impossibile aprire %s\n", qPrintable(dbPath));
        // The open can return a handle even when it fails, so the handle is closed here. The guard
        // closes it on every later return.
        sqlite3_close(db);
        return 1;
    }
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> guard(db, sqlite3_close);
    QList<Article> articles;
    if (!readArticles(db, articles)) {
        std::fprintf(stderr, "Lettura del database fallita: %s\n", sqlite3_errmsg(db));
        return 1;
    }

    // An existing OUT.pdf stays as it was until the rename at the end.
    const QString tmpPath = pdfPath + QStringLiteral(".tmp");
    int pages = 0;
    {
        // The block ends the painter and then the writer, so the PDF is complete before the
        // rename.
        QPdfWriter writer(tmpPath);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(18, 18, 18, 14), QPageLayout::Millimeter);
        writer.setTitle(QStringLiteral("Codice della Strada - sintesi delle violazioni"));
        writer.setCreator(QStringLiteral("Motorina"));
        // First pass: pages of every article; second pass: draw, with the index filled in.
        layoutViolations(writer, nullptr, articles);
        // Pages from the measuring pass. If the filled-in index moves any article to another page,
        // the check below fails the run rather than keep an index that disagrees with the pages.
        const QList<Article> measured = articles;
        QPainter painter(&writer);
        pages = layoutViolations(writer, &painter, articles);
        for (qsizetype i = 0; i < articles.size(); ++i) {
            if (articles[i].page != measured[i].page) {
                std::fprintf(stderr, "Impaginazione instabile per l'articolo %s\n", qPrintable(articles[i].code));
                return 1;
            }
        }
    }

    // Pages are stored only once the layout has proved stable.
    sqlite3_stmt *update = nullptr;
    if (sqlite3_prepare_v2(db, "UPDATE violations_articles SET page = ? WHERE id_article = ?", -1, &update, nullptr)
        != SQLITE_OK)
        return 1;
    for (const Article &a : std::as_const(articles)) {
        sqlite3_reset(update);
        sqlite3_bind_int(update, 1, a.page);
        sqlite3_bind_int(update, 2, a.id);
        if (sqlite3_step(update) != SQLITE_DONE) {
            std::fprintf(stderr, "Aggiornamento della pagina fallito: %s\n", sqlite3_errmsg(db));
            sqlite3_finalize(update);
            return 1;
        }
    }
    sqlite3_finalize(update);

    // QFile::rename does not replace an existing file, so the old PDF is removed first.
    QFile::remove(pdfPath);
    if (!QFile::rename(tmpPath, pdfPath)) {
        std::fprintf(stderr, "Impossibile scrivere %s\n", qPrintable(pdfPath));
        return 1;
    }
    std::printf("%s: %d pagine, %lld articoli\n", qPrintable(pdfPath), pages, static_cast<long long>(articles.size()));
    return 0;
}

// A single drawing pass, since nothing on the sheet refers to a page number. A missing key reads
// as an empty string. Returns false only when the painter cannot start on the file.
bool writeForm(const QJsonObject &form, const QString &note, const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 16), QPageLayout::Millimeter);
    writer.setTitle(form.value("title").toString());
    writer.setCreator(QStringLiteral("Motorina"));
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    PageFlow flow(writer, &painter, QStringLiteral("Motorina - Scheda informativa, non è il modulo ufficiale"));
    const qreal indent = 14 * writer.resolution() / 72.0;
    flow.text(form.value("title").toString(), PageFlow::font(22, true), 0, 0.2, QColor(128, 0, 0));
    flow.text(form.value("description").toString(), PageFlow::font(13, true), 0, 0.6);
    flow.rule();
    flow.text(QStringLiteral("A che cosa serve"), PageFlow::font(12, true), 0, 0.2);
    flow.text(form.value("purpose").toString(), PageFlow::font(10), indent, 0.8);
    flow.text(QStringLiteral("Chi lo presenta"), PageFlow::font(12, true), 0, 0.2);
    flow.text(form.value("who").toString(), PageFlow::font(10), indent, 0.8);
    flow.text(QStringLiteral("Documenti da allegare"), PageFlow::font(12, true), 0, 0.2);
    for (const QJsonValue &doc : form.value("documents").toArray())
        flow.text(QStringLiteral("• ") + doc.toString(), PageFlow::font(10), indent, 0.15);
    flow.text(QString(), PageFlow::font(6), 0, 0.5);
    flow.text(QStringLiteral("Dove si ottiene il modulo ufficiale"), PageFlow::font(12, true), 0, 0.2);
    flow.text(form.value("where").toString(), PageFlow::font(10), indent, 1.2);
    flow.rule();
    flow.text(note, PageFlow::font(9), 0, 0.2, QColor(90, 90, 90));
    flow.finish();
    return true;
}

// Writes one sheet per entry of "forms" and stops at the first bad name or failed write; sheets
// already written stay in place.
int makeForms(const QString &jsonPath, const QString &outDir)
{
    QFile file(jsonPath);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Impossibile leggere %s\n", qPrintable(jsonPath));
        return 1;
    }
    QJsonParseError error;
    // A root that is not an object gives an empty object, hence zero forms and success.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll(), &error).object();
    if (error.error != QJsonParseError::NoError) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(jsonPath), qPrintable(error.errorString()));
        return 1;
    }
    QDir().mkpath(outDir);
    const QString note = root.value("note").toString();
    int written = 0;
    for (const QJsonValue &value : root.value("forms").toArray()) {
        const QJsonObject form = value.toObject();
        const QString name = form.value("file").toString();
        // A slash or backslash could place the sheet outside OUTDIR, so such a name is refused.
        if (name.isEmpty() || name.contains('/') || name.contains('\\')) {
            std::fprintf(stderr, "Nome di file non valido: %s\n", qPrintable(name));
            return 1;
        }
        if (!writeForm(form, note, QDir(outDir).filePath(name))) {
            std::fprintf(stderr, "Impossibile scrivere %s\n", qPrintable(name));
            return 1;
        }
        ++written;
    }
    std::printf("%s: %d moduli\n", qPrintable(outDir), written);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the application exists, so no display is needed; the application is still needed
    // for fonts and painting.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("violations"))
        return makeViolations(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("forms"))
        return makeForms(args[1], args[2]);
    std::fprintf(stderr, "Uso: motorina-docgen violations DB.sqlite OUT.pdf | forms FORMS.json OUTDIR\n");
    return 2;
}

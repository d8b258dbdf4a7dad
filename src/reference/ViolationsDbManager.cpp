/*
 * Keeps one process-wide read-only connection to the violations reference database and reads
 * articles and paragraphs from it. One mutex guards every member, so opening, closing and queries
 * from different threads do not overlap. Queries on a closed manager return empty lists. Opening
 * first drops any earlier connection and keeps the new one only once the file exists, opens and
 * passes SQLite's quick check, recording an Italian message for each failure.
 */
#include "reference/ViolationsDbManager.h"

#include "core/AppResources.h"
#include "core/Logging.h"
#include "store/SqlStatement.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <sqlite3.h>

namespace {

// The file is an SQLite database whose own quick check passes.
bool isSound(sqlite3 *db)
{
    // Returns the first column of the first row as text, or an empty text when the statement fails
    // to prepare or yields no row; finalizing a null statement does nothing.
    const auto single = [db](const char *sql) {
        sqlite3_stmt *stmt = nullptr;
        QString value;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return value;
    };
    return single("PRAGMA quick_check") == QLatin1String("ok");
}

} // namespace

ViolationsDbManager *ViolationsDbManager::instance()
{
    // Created once, on first use (thread-safe static initialisation), and never destroyed.
    static ViolationsDbManager *manager = new ViolationsDbManager;
    return manager;
}

bool ViolationsDbManager::openViolationsDataBase()
{
    const QString path = AppResources::path(QStringLiteral("violations.sqlite"));
    qCInfo(lcReference, "Database file: %s", qPrintable(path));
    // An empty path fails without touching m_openError, so the previous message remains.
    if (path.isEmpty())
        return false;
    return openViolationsDataBaseAtPath(path);
}

bool ViolationsDbManager::openViolationsDataBaseAtPath(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    // The old connection is closed first, so a failed open leaves the manager closed rather than
    // on the previous file.
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
        m_path.clear();
    }
    m_openError.clear();
    // Read-only mode never creates a file, and checking here gives the specific "missing" message.
    if (!QFileInfo(path).isFile()) {
        m_openError = QStringLiteral("Il file degli articoli %1 non c'è.").arg(path);
        return false;
    }
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFileInfo(path).absoluteFilePath().toUtf8().constData(), &db,
                                   SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        qCWarning(lcReference, "Failed to open database file with message '%s'.", db ? sqlite3_errmsg(db) : "out of memory");
        // sqlite3_open_v2 can return a handle even on failure, and it still has to be closed;
        // closing a null handle does nothing.
        sqlite3_close(db);
        m_openError = QStringLiteral("Il file degli articoli %1 non si apre.").arg(path);
        return false;
    }
    if (!isSound(db)) {
        qCWarning(lcReference, "Violations database %s is damaged", qPrintable(path));
        sqlite3_close(db);
        m_openError = QStringLiteral("Il file degli articoli %1 è danneggiato.").arg(path);
        return false;
    }
    m_db = db;
    m_path = QFileInfo(path).absoluteFilePath();
    return true;
}

void ViolationsDbManager::close()
{
    QMutexLocker lock(&m_mutex);
    // Closing a null handle does nothing, so calling close twice is allowed.
    sqlite3_close(m_db);
    m_db = nullptr;
    m_path.clear();
}

QString ViolationsDbManager::openError() const
{
    QMutexLocker lock(&m_mutex);
    return m_openError;
}

bool ViolationsDbManager::isOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_db != nullptr;
}

QString ViolationsDbManager::databasePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

QList<ViolationArticle> ViolationsDbManager::getAllViolationArticles() const
{
    QMutexLocker lock(&m_mutex);
    QList<ViolationArticle> articles;
    if (!m_db)
        return articles;
    // The LEFT JOIN keeps articles with no paragraphs, and group_concat joins the paragraph
    // descriptions with commas to form fullText.
    SqlStatement query(m_db, QStringLiteral(
        "SELECT va.id_article, va.code, va.title, va.code || ' ' || va.title || ' ' || group_concat(vp.description), "
        "va.page FROM violations_articles va LEFT JOIN violations_paragraphs vp ON va.id_article = vp.fk_id_article "
        "GROUP BY va.id_article, va.code, va.title ORDER BY va.code"));
    while (query.step()) {
        ViolationArticle article;
        article.idArticle = int(query.integer(0));
        article.code = query.text(1);
        article.title = query.text(2);
        article.fullText = query.text(3);
        article.page = int(query.integer(4));
        articles.append(article);
    }
    return articles;
}

QList<ViolationParagraph> ViolationsDbManager::getViolationArticleParagraphs(int idArticle) const
{
    QMutexLocker lock(&m_mutex);
    QList<ViolationParagraph> paragraphs;
    if (!m_db)
        return paragraphs;
    // The id is an int formatted into the SQL text. Rows are ordered by date_started compared as
    // text, then by paragraph and hypothesis.
    SqlStatement query(m_db, QStringLiteral(
        "SELECT paragraph, hypothesis, description, points_taken, points_taken_new_license, date_started FROM "
        "violations_paragraphs WHERE fk_id_article = %1 ORDER BY date_started,paragraph,hypothesis").arg(idArticle));
    while (query.step()) {
        ViolationParagraph p;
        p.paragraph = query.text(0);
        p.hypothesis = query.text(1);
        p.description = query.text(2);
        p.points_taken = query.text(3);
        p.points_taken_new_license = query.text(4);
        p.date_started = query.text(5);
        paragraphs.append(p);
    }
    return paragraphs;
}

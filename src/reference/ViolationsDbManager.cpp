#include "reference/ViolationsDbManager.h"

#include "core/AppResources.h"
#include "core/Logging.h"
#include "store/SqlStatement.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <sqlite3.h>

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
    if (path.isEmpty())
        return false;
    return openViolationsDataBaseAtPath(path);
}

bool ViolationsDbManager::openViolationsDataBaseAtPath(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
        m_path.clear();
    }
    if (!QFileInfo(path).isFile())
        return false;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFileInfo(path).absoluteFilePath().toUtf8().constData(), &db,
                                   SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        qCWarning(lcReference, "Failed to open database file with message '%s'.", db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    m_path = QFileInfo(path).absoluteFilePath();
    return true;
}

void ViolationsDbManager::close()
{
    QMutexLocker lock(&m_mutex);
    sqlite3_close(m_db);
    m_db = nullptr;
    m_path.clear();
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

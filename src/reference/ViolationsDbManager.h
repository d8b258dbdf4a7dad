#pragma once

#include <QList>
#include <QMutex>
#include <QString>

struct sqlite3;

// One article of the traffic code that defines violations.
struct ViolationArticle {
    int idArticle = 0;
    QString code;     // article number as text ("142", "186-bis")
    QString title;    // article heading
    QString fullText; // code, title and the descriptions of all its paragraphs, for searching
    int page = 0;     // first page in "CodiceDellaStrada.pdf"; 0 or less when it has none

    bool operator==(const ViolationArticle &) const = default;
};

// One paragraph (and case) of an article with the points it costs.
struct ViolationParagraph {
    QString paragraph;
    QString hypothesis;
    QString description;
    QString points_taken;             // "0" for none
    QString points_taken_new_license; // "0" for none
    QString date_started;             // shorter than 3 characters when not given

    bool operator==(const ViolationParagraph &) const = default;
};

// The read-only violations reference database ("violations.sqlite" among the app's resources).
class ViolationsDbManager
{
public:
    static ViolationsDbManager *instance();

    ViolationsDbManager(const ViolationsDbManager &) = delete;
    ViolationsDbManager &operator=(const ViolationsDbManager &) = delete;

    // Finds "violations.sqlite" among the resources and opens it read-only. True when it opened.
    bool openViolationsDataBase();
    // Opens the database file at `path` read-only (closing any open one). True when it opened;
    // a damaged or truncated file (SQLite's own quick check) does not open.
    bool openViolationsDataBaseAtPath(const QString &path);
    void close();
    bool isOpen() const;
    QString databasePath() const;
    // Why the last open failed, in Italian (naming the file); empty after a successful open.
    QString openError() const;

    // Every article, ordered by code as the database compares it. Empty when nothing is open.
    QList<ViolationArticle> getAllViolationArticles() const;
    // The paragraphs of one article. Empty when nothing is open.
    QList<ViolationParagraph> getViolationArticleParagraphs(int idArticle) const;

private:
    ViolationsDbManager() = default;

    mutable QMutex m_mutex;
    sqlite3 *m_db = nullptr;
    QString m_path;
    QString m_openError;
};

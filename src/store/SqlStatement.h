#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement, finalised when it goes out of scope. A statement that cannot be prepared
// logs "Error: failed to prepare statement with message '%s'." and then behaves as a query without
// rows. Text values are always bound, never written into the statement text.
//
//   SqlStatement q(db, "SELECT Id, Username FROM Users WHERE Username = ?");
//   q.bind(1, name);
//   while (q.step()) { int id = q.integer(0); QString user = q.text(1); }
class SqlStatement
{
public:
    SqlStatement(sqlite3 *db, const QString &sql);
    // Takes ownership of a statement prepared elsewhere (one statement of a batch).
    SqlStatement(sqlite3 *db, sqlite3_stmt *prepared) : m_db(db), m_stmt(prepared) {}
    ~SqlStatement();
    SqlStatement(SqlStatement &&other) noexcept;
    SqlStatement &operator=(SqlStatement &&other) noexcept;
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    // Releases the statement early; the object then behaves as a query without rows.
    void finalize();
    // Makes the statement ready to run again, with its parameters unbound.
    void reset();

    // Parameters are numbered from 1. A null QString binds an empty text (not NULL); bindNull
    // stores NULL.
    SqlStatement &bind(int index, const QString &value);
    SqlStatement &bind(int index, const char *value) { return bind(index, QString::fromUtf8(value)); }
    SqlStatement &bind(int index, qint64 value);
    SqlStatement &bind(int index, int value) { return bind(index, qint64(value)); }
    SqlStatement &bind(int index, double value);
    SqlStatement &bindNull(int index);
    // Binds by the value's type: strings as text, integers and booleans as integers, floating
    // point as doubles, an invalid or null QVariant as NULL.
    SqlStatement &bindVariant(int index, const QVariant &value);

    int parameterCount() const;

    // Advances to the next row; false when there is none (or on error).
    bool step();
    // Runs a statement that returns no rows; true when it completed.
    bool exec();

    int columnCount() const;
    bool isNull(int column) const;
    QString text(int column) const; // NULL reads as the empty text
    qint64 integer(int column) const;
    double real(int column) const;

    QString errorMessage() const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

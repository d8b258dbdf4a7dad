#pragma once

#include <QByteArray>
#include <QFile>

// The tool's standard output and error: stored texts (notes, descriptions, pages) may hold
// terminal control sequences, which are written escaped ("\x1b", "\u009b") so that printing
// them never acts on the user's terminal. Line feeds and tabs pass; JSON documents are escaped
// already and pass unchanged.
class SafeOutput : public QIODevice
{
public:
    explicit SafeOutput(FILE *stream);

    // The UTF-8 text with every control character but line feed and tab escaped.
    static QByteArray escaped(const QByteArray &utf8);

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    QFile m_file;
    QByteArray m_pending; // the start of a UTF-8 sequence split between two writes
};

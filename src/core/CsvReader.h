#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class QIODevice;

// Reads CSV records one at a time from a device (RFC 4180 quoting): fields are separated by the
// separator; a field that starts with a double quote runs to the closing quote and may hold
// separators, line breaks and doubled quotes (each standing for one quote); characters after
// the closing quote are kept. The device is read line by line, so memory is bounded by one
// record (at most maxRecordLength bytes of input).
//
// The text is UTF-8; a byte-order mark at the start is dropped. Lines end in LF or CR LF (a CR
// outside quotes is dropped). Lines holding nothing but blanks are skipped. Line numbers count
// the device's lines from 1, line breaks inside quoted fields included.
class CsvReader
{
public:
    enum Error {
        NoError,
        UnterminatedQuote, // a quoted field was not closed (at the end of input, or of its line)
        RecordTooLong,     // a record longer than maxRecordLength bytes
    };

    explicit CsvReader(QIODevice *device, QChar separator = QLatin1Char(','));

    // Whether a quoted field may continue on the next line (the default). When off, a quote
    // left open at the end of a line is an error of that line only.
    void setMultilineFields(bool multiline) { m_multiline = multiline; }
    void setMaxRecordLength(qsizetype bytes) { m_maxRecordLength = bytes; }

    // Reads the next record into `fields`. false at the end of input or on an error; after an
    // error other than at the end of input, reading can go on with the line that follows.
    bool readRecord(QStringList *fields);

    Error error() const { return m_error; }
    // The line on which the last record read (or the record in error) starts.
    int lineNumber() const { return m_recordLine; }
    // Whether the whole device has been read.
    bool atEnd() const;

private:
    // The next line of the device without its LF, reading at most `budget` bytes of it (more
    // sets m_lineTruncated); `bytes` gets what was read. false at the end of input.
    bool nextLine(QString *line, qsizetype budget, qsizetype *bytes);
    void skipRestOfLine();

    QIODevice *m_device;
    QChar m_separator;
    bool m_multiline = true;
    qsizetype m_maxRecordLength = 1 << 20;
    bool m_firstLine = true;
    bool m_lineTruncated = false;
    int m_line = 0;
    int m_recordLine = 0;
    Error m_error = NoError;
};

/*
 * readRecord pulls physical lines through nextLine, capping each read by the bytes the record may
 * still use, and scans them with a quote state machine. A quote still open at a line's end joins
 * the next line into the same field. An overlong line is abandoned through skipRestOfLine, so the
 * next call starts on a fresh line. m_line counts every physical line read, and m_recordLine keeps
 * the line a record began on.
 */
#include "core/CsvReader.h"

#include <QIODevice>

CsvReader::CsvReader(QIODevice *device, QChar separator)
    : m_device(device)
    , m_separator(separator)
{
}

bool CsvReader::atEnd() const
{
    return !m_device || m_device->atEnd();
}

bool CsvReader::nextLine(QString *line, qsizetype budget, qsizetype *bytes)
{
    m_lineTruncated = false;
    // A negative budget means earlier lines already used up the record's allowance.
    if (atEnd() || budget < 0)
        return false;
    // Two more than the budget whether readLine counts a terminating byte or not: a line over
    // the budget then always shows as such.
    QByteArray raw = m_device->readLine(budget + 2);
    if (raw.isEmpty())
        return false;
    ++m_line;
    *bytes = raw.size();
    if (raw.endsWith('\n'))
        raw.chop(1);
    if (raw.size() > budget)
        m_lineTruncated = true;
    *line = QString::fromUtf8(raw);
    if (m_firstLine) {
        m_firstLine = false;
        if (line->startsWith(QChar(0xFEFF)))
            line->remove(0, 1);
    }
    return true;
}

void CsvReader::skipRestOfLine()
{
    while (!atEnd()) {
        // Discards the rest in 64 KiB pieces until one ends in LF, never holding the whole line.
        const QByteArray chunk = m_device->readLine(64 * 1024);
        if (chunk.isEmpty() || chunk.endsWith('\n'))
            return;
    }
}

bool CsvReader::readRecord(QStringList *fields)
{
    fields->clear();
    m_error = NoError;
    for (;;) {
        QString line;
        qsizetype used = 0;
        qsizetype lineBytes = 0;
        if (!nextLine(&line, m_maxRecordLength, &lineBytes))
            return false;
        m_recordLine = m_line;

        QStringList record;
        QString field;
        bool inQuotes = false;
        bool fieldStarted = false;
        for (;;) {
            used += lineBytes;
            if (m_lineTruncated) {
                m_error = RecordTooLong;
                skipRestOfLine();
                return false;
            }
            for (qsizetype i = 0; i < line.size(); ++i) {
                const QChar c = line.at(i);
                if (inQuotes) {
                    if (c == QLatin1Char('"')) {
                        // Inside quotes a doubled quote stands for one: "a""b" gives a"b.
                        if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                            field += c;
                            ++i;
                        } else {
                            inQuotes = false;
                        }
                    } else {
                        field += c;
                    }
                } else if (c == QLatin1Char('"') && field.isEmpty()) {
                    inQuotes = true;
                    fieldStarted = true;
                } else if (c == m_separator) {
                    record.append(field);
                    field.clear();
                    fieldStarted = true;
                } else if (c != QLatin1Char('\r')) {
                    field += c;
                }
            }
            if (!inQuotes)
                break;
            if (!m_multiline) {
                m_error = UnterminatedQuote;
                return false;
            }
            // nextLine dropped the LF, so it is put back here. A CR inside quotes is kept, so CR
            // LF input gives CR LF in the field.
            field += QLatin1Char('\n');
            if (!nextLine(&line, m_maxRecordLength - used, &lineBytes)) {
                // Running out of budget means the record is too long; otherwise the input ended
                // inside the quotes.
                m_error = m_lineTruncated || used >= m_maxRecordLength ? RecordTooLong : UnterminatedQuote;
                return false;
            }
        }
        // Example: the line "," gives two empty fields, while a quoted empty line "" gives one
        // blank field that the next check skips.
        if (fieldStarted || !record.isEmpty() || !field.isEmpty())
            record.append(field);
        // A line of blanks is no record.
        if (record.isEmpty() || (record.size() == 1 && record.first().trimmed().isEmpty()))
            continue;
        *fields = record;
        return true;
    }
}

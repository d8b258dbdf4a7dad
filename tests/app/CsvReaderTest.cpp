// The CSV reader under the cost import and the plate manifests: quoting, line ends, blank lines,
// line numbers, errors and the bound on a record's length.

#include "core/CsvReader.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Exercises CsvReader through a helper that feeds bytes from an in-memory QBuffer. The helper
// collects each record with the line number the reader reports right after reading it, plus the
// last error and its line. The separator, multiline fields and a positive maximum record length
// are all set before the first readRecord. The tables check that a record is numbered by its first
// line, that blank lines are skipped without breaking the numbering, and that reading can resume
// after a refused record.
struct Read {
    QList<QPair<int, QStringList>> records; // line number, fields
    CsvReader::Error error = CsvReader::NoError;
    int errorLine = 0;
};

// Reads everything; with `goOn`, reading continues after an error (the last one is kept).
Read readAll(const QByteArray &bytes, QChar separator = QLatin1Char(','), bool multiline = true,
             qsizetype maxRecord = 0, bool goOn = false)
{
    // QBuffer needs a non-const byte array, so the input is copied into a local that lives as long
    // as the reader.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    CsvReader reader(&buffer, separator);
    reader.setMultilineFields(multiline);
    // Zero means the reader keeps its own bound.
    if (maxRecord > 0)
        reader.setMaxRecordLength(maxRecord);
    Read read;
    QStringList fields;
    // The guard caps the loop at 100 passes, so a reader that never reaches the end fails the test
    // instead of hanging.
    for (int guard = 0; guard < 100; ++guard) {
        if (reader.readRecord(&fields)) {
            read.records.append({reader.lineNumber(), fields});
            continue;
        }
        // A false return with no error marks the end of input; a false return with an error marks
        // a refused record.
        if (reader.error() == CsvReader::NoError)
            break;
        read.error = reader.error();
        read.errorLine = reader.lineNumber();
        if (!goOn)
            break;
    }
    // When reading goes on past errors, the loop must stop because the input ended, not because
    // the guard ran out.
    EXPECT_TRUE(reader.atEnd() || !goOn);
    return read;
}

using Records = QList<QPair<int, QStringList>>;

TEST(CsvReader, RecordsAndTheirLines)
{
    const struct {
        const char *name;
        QByteArray text;
        Records expected;
        // Comma unless a row overrides it; only the semicolon row does.
        QChar separator = QLatin1Char(',');
    } cases[] = {
        {"plain fields", "a,b,c\n1,2,3\n", {{1, {"a", "b", "c"}}, {2, {"1", "2", "3"}}}},
        {"no line end at the end", "a,b\n1,2", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        {"CR LF line ends", "a,b\r\n1,2\r\n", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        {"empty fields kept", ",x,\n", {{1, {"", "x", ""}}}},
        {"quoted separator and doubled quote", "\"1,2\",\"say \"\"hi\"\"\"\n", {{1, {"1,2", "say \"hi\""}}}},
        {"quoted empty field alone is blank", "\"\"\nx\n", {{2, {"x"}}}},
        {"text after the closing quote is kept", "\"ab\"c,d\n", {{1, {"abc", "d"}}}},
        {"a quote inside a field is literal", "x\"y,z\n", {{1, {"x\"y", "z"}}}},
        {"blank lines are skipped, numbering goes on", "a\n\n   \r\nb\n", {{1, {"a"}}, {4, {"b"}}}},
        {"a line break inside quotes", "\"a\nb\",c\nd\n", {{1, {"a\nb", "c"}}, {3, {"d"}}}},
        {"CR LF inside quotes is kept", "\"a\r\nb\"\n", {{1, {"a\r\nb"}}}},
        {"byte-order mark dropped", "\xEF\xBB\xBF" "data,km\n", {{1, {"data", "km"}}}},
        {"UTF-8 text", "sì,€\n", {{1, {QString::fromUtf8("sì"), QString::fromUtf8("€")}}}},
        {"semicolon separator", "a;\"b;c\";d,e\n", {{1, {"a", "b;c", "d,e"}}}, QLatin1Char(';')},
        {"nothing at all", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = readAll(c.text, c.separator);
        EXPECT_EQ(read.error, CsvReader::NoError);
        EXPECT_EQ(read.records, c.expected);
    }
}

TEST(CsvReader, ErrorsNameTheRecordsFirstLine)
{
    const struct {
        const char *name;
        QByteArray text;
        bool multiline;
        qsizetype maxRecord;
        bool goOn;      // read on after the error
        Records records; // read before the error and, when reading goes on, after it
        CsvReader::Error error;
        int errorLine;
    } cases[] = {
        {"quote open at the end of input", "a\nb\n\"open\nmore\n", true, 0, true, {{1, {"a"}}, {2, {"b"}}},
         CsvReader::UnterminatedQuote, 3},
        {"single-line: the open quote spoils its line only", "a\n\"open,x\nb\n", false, 0, true,
         {{1, {"a"}}, {3, {"b"}}}, CsvReader::UnterminatedQuote, 2},
        {"a line over the bound, reading goes on after it", "ok\n0123456789ABCDEF\nnext\n", true, 8, true,
         {{1, {"ok"}}, {3, {"next"}}}, CsvReader::RecordTooLong, 2},
        {"a quoted record over the bound across lines", "\"0123\n4567\n89AB\"\nz\n", true, 8, false, {},
         CsvReader::RecordTooLong, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = readAll(c.text, QLatin1Char(','), c.multiline, c.maxRecord, c.goOn);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(read.errorLine, c.errorLine);
        EXPECT_EQ(read.records, c.records);
    }
}

TEST(CsvReader, ARecordExactlyAtTheBoundIsRead)
{
    // The bound is inclusive: eight characters with a bound of 8 are read, while the
    // sixteen-character line in the error table is refused under the same bound.
    const Read read = readAll("01234567\n89\n", QLatin1Char(','), true, 8);
    EXPECT_EQ(read.error, CsvReader::NoError);
    EXPECT_EQ(read.records, Records({{1, {"01234567"}}, {2, {"89"}}}));
}

} // namespace

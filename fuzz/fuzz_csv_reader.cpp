// The CSV reader under the cost import and the plate manifests. The first byte picks the
// separator, the quoting mode and the bound on a record; the rest is the text, read to the end
// (going on after errors, as a caller that reports every bad line does).
#include "FuzzQt.h"

#include "core/CsvReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    motorina_fuzz::ensureQtApplication();
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    QBuffer device(&bytes);
    if (!device.open(QIODevice::ReadOnly))
        std::abort();

    static const QChar separators[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char('|')};
    CsvReader reader(&device, separators[mode & 3]);
    reader.setMultilineFields((mode & 4) == 0);
    // Bounds from 1 byte up to the default (a small bound reaches the long-record paths).
    const qsizetype bounds[] = {1, 4, 16, 64, 256, 4096, 1 << 16, 1 << 20};
    const qsizetype bound = bounds[(mode >> 3) & 7];
    reader.setMaxRecordLength(bound);

    QStringList fields;
    int lastLine = 0;
    for (;;) {
        if (reader.readRecord(&fields)) {
            // Records come in line order and none is empty of fields.
            if (reader.lineNumber() <= lastLine || fields.isEmpty())
                std::abort();
            lastLine = reader.lineNumber();
            continue;
        }
        if (reader.error() == CsvReader::NoError)
            break;
        if (reader.lineNumber() < lastLine)
            std::abort();
        lastLine = reader.lineNumber();
        if (reader.atEnd())
            break;
    }
    if (!reader.atEnd())
        std::abort(); // reading stopped before the end of input without an error
    return 0;
}

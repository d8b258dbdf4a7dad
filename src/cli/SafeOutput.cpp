/*
 * Implements the escaping device: writeData joins any held-back byte to each new chunk, keeps back
 * a trailing 0xC2 until the next write, and passes the escaped bytes to the wrapped stream.
 */
#include "cli/SafeOutput.h"

SafeOutput::SafeOutput(FILE *stream)
{
    // m_file writes straight to the given stream without buffering. The device itself is opened
    // too, so writes made through it reach writeData.
    m_file.open(stream, QIODevice::WriteOnly | QIODevice::Unbuffered);
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

QByteArray SafeOutput::escaped(const QByteArray &utf8)
{
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8.at(i));
        // Bytes below 0x20 other than line feed and tab, and DEL, become \x plus two hex digits,
        // so ESC (0x1b) is written as \x1b.
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) {
            out += "\\x" + QByteArray::number(c, 16).rightJustified(2, '0');
        } else if (c == 0xc2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8.at(i + 1)) >= 0x80
                   && static_cast<unsigned char>(utf8.at(i + 1)) <= 0x9f) {
            // C1 controls (U+0080 to U+009F), which some terminals obey as well.
            out += "\\u00" + QByteArray::number(static_cast<unsigned char>(utf8.at(i + 1)), 16);
            ++i;
        } else {
            out += char(c);
        }
    }
    return out;
}

qint64 SafeOutput::writeData(const char *data, qint64 size)
{
    QByteArray chunk = m_pending + QByteArray(data, size);
    m_pending.clear();
    // Keep a trailing lead byte 0xC2 for the next write (its second byte decides).
    if (!chunk.isEmpty() && static_cast<unsigned char>(chunk.back()) == 0xc2) {
        m_pending = chunk.right(1);
        chunk.chop(1);
    }
    const QByteArray out = escaped(chunk);
    if (m_file.write(out) != out.size())
        return -1;
    // Returns the caller's full size even though the escaped output can be longer and one byte may
    // be held back, so writers never see a short write.
    return size;
}

/*
 * Builds the RFC 5322 pieces shared by the sender and the draft: header-text encoding, address
 * checks, Date and Message-ID values, wrapped base64 and a plain-text rendering of HTML. Only
 * messageId() depends on anything beyond its arguments, the clock and the system random generator.
 */
#include "platform/MailFormat.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>

namespace MailFormat {

namespace {

bool isPlainAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    // Text containing "=?" is encoded as well, so no part of it can be read as an encoded word.
    return !text.contains(QStringLiteral("=?"));
}

} // namespace

QByteArray encodeHeaderText(const QString &text, const QByteArray &separator)
{
    QString flat = text;
    // Flattening comes before the ASCII test, so "a\nb" stays plain as "a b".
    for (QChar &c : flat) {
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    }
    if (isPlainAscii(flat))
        return flat.toLatin1();

    // "=?UTF-8?B?" + 52 base64 characters + "?=" is 64: 39 bytes of UTF-8 per word, so that
    // "Subject: " and a word stay within the 76 characters of a line with encoded words.
    constexpr qsizetype kBytesPerWord = 39;
    const QByteArray utf8 = flat.toUtf8();
    QByteArray out;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = std::min(start + kBytesPerWord, utf8.size());
        // Back up to the start of a character.
        while (end < utf8.size() && end > start && (quint8(utf8.at(end)) & 0xC0) == 0x80)
            --end;
        if (!out.isEmpty())
            out += separator;
        // 39 bytes give 52 base64 characters, so a full word is 64 characters long.
        out += "=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    return out;
}

bool isValidAddress(const QString &address)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$)"));
    // A local part of atext characters and dots, one "@", and a domain under the host-name label
    // rule; 254 characters at most.
    return address.size() <= 254 && pattern.match(address).hasMatch();
}

QString firstInvalidAddress(const QStringList &addresses)
{
    for (const QString &address : addresses) {
        if (!isValidAddress(address))
            return address.isEmpty() ? QStringLiteral("\"\"") : address;
    }
    return {};
}

QByteArray dateHeader(const QDateTime &when)
{
    const QDateTime local = when.toLocalTime();
    // Offset in minutes. Example: +3600 s gives 60, formatted "+0100"; -19800 s gives -330,
    // formatted "-0530".
    const int offset = local.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                             .arg(std::abs(offset) / 60, 2, 10, QChar(u'0'))
                             .arg(std::abs(offset) % 60, 2, 10, QChar(u'0'));
    // The C locale keeps day and month names in English whatever the user's locale.
    return (QLocale::c().toString(local, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

QByteArray messageId(const QString &senderAddress)
{
    const qsizetype at = senderAddress.lastIndexOf(u'@');
    // The domain after the last "@" of a valid sender; otherwise a fixed fallback domain.
    const QString domain = isValidAddress(senderAddress) ? senderAddress.mid(at + 1) : QStringLiteral("motorina.invalid");
    const quint64 random = QRandomGenerator::system()->generate64();
    // Milliseconds since the epoch plus 64 random bits as 16 zero-padded hex digits, so two IDs
    // made in the same millisecond differ unless the random values repeat.
    return QStringLiteral("<%1.%2@%3>")
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(random, 16, 16, QChar(u'0'))
        .arg(domain)
        .toLatin1();
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // One CRLF per full 76-character line plus one for the last; empty data gives empty output
    // because the loop never runs.
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        out += encoded.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

QString plainTextFromHtml(const QString &html)
{
    // The order of steps matters. Example: "<p>A</p>\n<p>B&amp;C</p>": the newline becomes a
    // blank, each "</p>" becomes a line break, the tags vanish, "&amp;" decodes, and trimming
    // blanks around the breaks leaves "A\nB&C".
    QString text = html;
    static const QRegularExpression dropped(QStringLiteral("<(head|style|script)\\b.*?</\\1\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression breaks(QStringLiteral("<(br|hr)\\b[^>]*>|</(p|div|tr|table|h[1-6]|li)\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cells(QStringLiteral("</t[dh]\\s*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\r\\f]+"));
    static const QRegularExpression lineEdges(QStringLiteral(" *\\n *"));
    static const QRegularExpression emptyLines(QStringLiteral("\\n{3,}"));
    // Head, style and script go with their content before tags are stripped; otherwise their text
    // would remain.
    text.remove(dropped);
    // Source line breaks are only whitespace in HTML, so they become blanks before the tag-driven
    // breaks are added.
    text.replace(QStringLiteral("\n"), QStringLiteral(" "));
    text.replace(breaks, QStringLiteral("\n"));
    text.replace(cells, QStringLiteral(" "));
    text.remove(tags);
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&euro;"), QStringLiteral("€"));
    // "&amp;" is decoded last, so "&amp;lt;" becomes "&lt;" and not "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(blanks, QStringLiteral(" "));
    text.replace(lineEdges, QStringLiteral("\n"));
    // At most one empty line in a row.
    text.replace(emptyLines, QStringLiteral("\n\n"));
    return text.trimmed();
}

} // namespace MailFormat

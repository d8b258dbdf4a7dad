// The mail pieces that need no server: header encoding, addresses, drafts read back by Python's
// email parser, the account settings and password, the availability test and the composer's
// outcomes without an account.

#include "PlatformTestSupport.h"
#include "TestSupport.h"

#include "core/FSUtils.h"
#include "platform/DesktopOpener.h"
#include "platform/MailAccount.h"
#include "platform/MailAvailability.h"
#include "platform/MailComposer.h"
#include "platform/MailDraft.h"
#include "platform/MailFormat.h"
#include "store/CredentialStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The subject mixes ASCII with €, an em dash and accented letters, so it can never be sent as
// plain header text and must become RFC 2047 encoded words.
const QString kItalianSubject = QStringLiteral("Lista scadenze di marzo: bollo da 120,50 € — revisione più tagliando");
// The HTML has non-ASCII text and markup, and it is compared character for character after Python
// reads the draft back, so any loss in the body encoding shows up as a mismatch.
const QString kHtml = QStringLiteral(
    "<html><body><table><tr><td><span style='font-size:20px'><b>Lista scadenze</b></span></td></tr></table><br>"
    "<span style='font-size:17px; color:#DD0000'><b>Scadenza bollo per il veicolo targato AB123CD !!!</b></span><br>"
    " Pagare il Bollo entro il 31/01/2013: 120,50 € (perché è già scaduto)<br><br></body></html>");

// Decodes a header value made of RFC 2047 words; fails on a word that is not B-encoded UTF-8 or
// that splits a character.
QString decodeWords(const QByteArray &value, const QByteArray &separator)
{
    // Words are decoded one at a time and joined with nothing between them, because the blanks
    // between RFC 2047 encoded words do not belong to the text.
    QString out;
    // The split uses only the separator's last byte, a space in both " " and "\r\n ". With the
    // fold, each piece ends in CRLF, which trimmed() then removes.
    for (const QByteArray &word : value.split(separator.at(separator.size() - 1))) {
        QByteArray w = word.trimmed();
        // Empty pieces, for example from a trailing separator, carry no word.
        if (w.isEmpty())
            continue;
        // 75 bytes is the RFC 2047 limit for a single encoded word, counting its =?UTF-8?B? prefix
        // and ?= suffix.
        EXPECT_LE(w.size(), 75) << w.constData();
        // Only base64 words in UTF-8 are accepted. The 10-byte prefix and 2-byte suffix checked
        // here are what the mid() call below strips off.
        EXPECT_TRUE(w.startsWith("=?UTF-8?B?") && w.endsWith("?=")) << w.constData();
        // For example, "=?UTF-8?B?QQ==?=" is 16 bytes long, so mid(10, 4) yields "QQ==", the
        // base64 payload.
        const QByteArray bytes = QByteArray::fromBase64(w.mid(10, w.size() - 12));
        // A stateless decoder holds no partial character between calls. If a multibyte character
        // is cut at a word end, the decoder reports an error instead of completing the character
        // with the next word.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString part = decoder(bytes);
        EXPECT_FALSE(decoder.hasError()) << "a word splits a character: " << w.constData();
        out += part;
    }
    return out;
}

// The member dir is built before the constructor body runs, so its path exists when the override
// is set. The destructor body clears the override before dir removes the folder.
struct TempDocuments {
    QTemporaryDir dir;
    TempDocuments() { FSUtils::setDocumentsDirectoryOverride(dir.path()); }
    ~TempDocuments() { FSUtils::setDocumentsDirectoryOverride(QString()); }
};

// Replaces the desktop while it lives and records what it was asked to open.
struct FakeDesktop {
    // Every URL passed to the handler is kept, in call order, so tests can check the last one or
    // count them.
    QList<QUrl> opened;
    // This is the handler's return value; tests flip it to see how callers react when the desktop
    // refuses.
    bool accepts = true;
    FakeDesktop()
    {
        // The handler captures this, so the object must stay where it is while the handler is
        // installed. The destructor replaces the handler with an empty function.
        DesktopOpener::setHandler([this](const QUrl &url) {
            opened << url;
            return accepts;
        });
    }
    ~FakeDesktop() { DesktopOpener::setHandler({}); }
};

// While this object lives, MailAvailability's probe returns a fixed answer; the destructor
// installs an empty probe again.
struct ProbeOverride {
    explicit ProbeOverride(bool answer) { MailAvailability::setProbe([answer] { return answer; }); }
    ~ProbeOverride() { MailAvailability::setProbe({}); }
};

MailAccount configuredAccount()
{
    MailAccount account;
    account.host = QStringLiteral("smtp.example.it");
    account.port = 587;
    account.senderAddress = QStringLiteral("mario.rossi@example.it");
    account.userName = QStringLiteral("mario.rossi");
    return account;
}

} // namespace

// Each text is encoded twice, once with a plain space and once with a CRLF fold. The result must
// either equal the flattened ASCII text or decode back to it exactly.
TEST(MailFormat, HeaderTextIsEncodedInWholeCharactersAndCannotStartAHeader)
{
    // Four copies of the subject overflow the 75-byte limit of one encoded word, so the encoder
    // must split the text. It must also split only at character boundaries.
    const QString longText = QString(kItalianSubject).repeated(4);
    const struct {
        QString text;
        bool keptAsIs;
    } cases[] = {
        {QStringLiteral("Lista scadenze - by Motorina"), true},
        {kItalianSubject, false},
        {longText, false},                                       // several words
        {QStringLiteral("€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€"), false}, // 3-byte characters across word ends
        {QStringLiteral("Finto =?UTF-8?B?QQ==?= titolo"), false},     // looks encoded: encoded for real
        {QStringLiteral("Ciao\r\nBcc: spia@example.it"), true},   // line break becomes a blank
    };
    // The fold "\r\n " is the only line break a caller may ask for; the plain space covers
    // single-line use.
    for (const auto &c : cases) {
        for (const QByteArray &separator : {QByteArrayLiteral(" "), QByteArrayLiteral("\r\n ")}) {
            const QByteArray encoded = MailFormat::encodeHeaderText(c.text, separator);
            // The expected text has each CR and each LF replaced by a blank. For example,
            // "Ciao\r\nBcc: …" becomes "Ciao  Bcc: …", with two spaces, so no new header line can
            // begin.
            QString flat = c.text;
            flat.replace(QStringLiteral("\r"), QStringLiteral(" ")).replace(QStringLiteral("\n"), QStringLiteral(" "));
            if (c.keptAsIs) {
                // The cases kept as they are contain only ASCII, so their Latin-1 bytes are the
                // expected header bytes.
                EXPECT_EQ(encoded, flat.toLatin1());
            } else {
                // The text that imitates an encoded word must itself be encoded. Otherwise a
                // reader would decode "=?UTF-8?B?QQ==?=" and show a different subject.
                EXPECT_EQ(decodeWords(encoded, separator), flat) << qPrintable(c.text);
            }
            // No line break except the folds asked for.
            QByteArray unfolded = encoded;
            // Once the requested folds are turned back into spaces, any CR or LF still present
            // would be a line break the caller never asked for.
            unfolded.replace("\r\n ", " ");
            EXPECT_FALSE(unfolded.contains('\r') || unfolded.contains('\n')) << encoded.constData();
        }
    }
    // This call uses the default separator, and the long text still needs at least four encoded
    // words.
    EXPECT_GE(MailFormat::encodeHeaderText(longText).count("=?UTF-8?B?"), 4);
}

TEST(MailFormat, OnlyPlainMailboxesAreAccepted)
{
    const struct {
        const char *address;
        bool valid;
    } cases[] = {
        {"mario.rossi@example.it", true},
        {"m+scadenze@posta.example.co.uk", true},
        {"utente@localhost", true},
        {"", false},
        {"mario.rossi", false},
        {"@example.it", false},
        {"mario@", false},
        {"mario rossi@example.it", false},
        {"Mario <mario@example.it>", false},
        {"mario@example.it\r\nRCPT TO:<altro@example.it>", false},
        {"mario@example.it,altro@example.it", false},
        {"mario@-example.it", false},
        {"mario@exa_mple.it", false},
        {"marìo@example.it", false}, // no internationalised mailboxes
    };
    // Each address is read as UTF-8, so the accented case reaches the validator as a non-ASCII
    // character rather than as raw bytes.
    for (const auto &c : cases)
        EXPECT_EQ(MailFormat::isValidAddress(QString::fromUtf8(c.address)), c.valid) << c.address;
    EXPECT_EQ(MailFormat::firstInvalidAddress({"a@example.it", "b c@example.it", "x"}), QStringLiteral("b c@example.it"));
    // An empty string means every address passed.
    EXPECT_EQ(MailFormat::firstInvalidAddress({"a@example.it"}), QString());
}

// The cases show the rules: br, p, hr and table rows start new lines, and cells are joined by a
// space. Entities are decoded, style contents are dropped, and runs of whitespace collapse to one
// blank.
TEST(MailFormat, TextAlternativeFollowsTheHtmlLines)
{
    const struct {
        const char *html;
        const char *text;
    } cases[] = {
        {"<b>Lista scadenze</b><br>Riga &amp; due<br/>tre", "Lista scadenze\nRiga & due\ntre"},
        {"<style>b { color: red }</style><p>Uno</p><p>Due &lt;3&gt;</p>", "Uno\nDue <3>"},
        {"<table><tr><td>Targa:</td><td>AB123CD</td></tr><tr><td>Tipo</td></tr></table>", "Targa: AB123CD\nTipo"},
        {"Prezzo\n  120,50&nbsp;&euro;<hr>fine", "Prezzo 120,50 €\nfine"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MailFormat::plainTextFromHtml(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}

// The header uses English day and month names, the local clock time and a numeric offset, whatever
// the system locale is.
TEST(MailFormat, DateHeaderIsRfc5322InEnglishWithTheOffset)
{
    // The tests run in Europe/Rome.
    EXPECT_EQ(MailFormat::dateHeader(QDateTime(QDate(2013, 3, 5), QTime(10, 30), Qt::LocalTime)),
              QByteArray("Tue, 05 Mar 2013 10:30:00 +0100"));
    // A UTC input is converted to local time first. Here 08:00 UTC appears as 10:00 with +0200,
    // the summer offset; the first case, in winter, carries +0100.
    EXPECT_EQ(MailFormat::dateHeader(QDateTime(QDate(2013, 7, 1), QTime(8, 0), Qt::UTC)),
              QByteArray("Mon, 01 Jul 2013 10:00:00 +0200"));
}

TEST(MailDraft, DraftIsAValidUnsentMessageWithTheSameHtml)
{
    QTemporaryDir dir;
    // The folder is two levels deep and does not exist yet, so save must create it.
    const QString folder = dir.filePath(QStringLiteral("Bozze/nuove"));
    const MailMessage message{{QStringLiteral("anna@example.it"), QStringLiteral("luca@example.org")}, kItalianSubject, kHtml};
    QString error;
    const QString path = MailDraft::save(message, folder, QStringLiteral("mario.rossi@example.it"), &error);
    ASSERT_FALSE(path.isEmpty()) << qPrintable(error);
    // The draft lands directly in the requested folder, not in a subfolder.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder).absolutePath());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("Bozza ")));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".eml")));

    // runPythonHelper runs read_mail.py on the file and returns its JSON, with the headers, the
    // decoded parts and any parser defects.
    const QJsonObject mail = runPythonHelper(QStringLiteral("read_mail.py"), {path});
    // An empty defects list means Python's email parser found nothing malformed in the file.
    EXPECT_TRUE(mail.value("defects").toArray().isEmpty()) << QJsonDocument(mail).toJson().constData();
    const QJsonObject headers = mail.value("headers").toObject();
    EXPECT_EQ(headers.value("Subject").toString(), kItalianSubject);
    EXPECT_EQ(headers.value("X-Unsent").toString(), QStringLiteral("1"));
    EXPECT_EQ(headers.value("From").toString(), QStringLiteral("mario.rossi@example.it"));
    // Several recipients are joined with a comma and a space.
    EXPECT_EQ(headers.value("To").toString(), QStringLiteral("anna@example.it, luca@example.org"));
    EXPECT_EQ(headers.value("MIME-Version").toString(), QStringLiteral("1.0"));
    EXPECT_FALSE(headers.value("Date").toString().isEmpty());
    EXPECT_FALSE(headers.value("Message-ID").toString().isEmpty());
    const QJsonArray parts = mail.value("parts").toArray();
    // A draft carries only the HTML part; a mail sent through a server also gets a text/plain
    // alternative.
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].toObject().value("content_type").toString(), QStringLiteral("text/html"));
    EXPECT_EQ(parts[0].toObject().value("charset").toString(), QStringLiteral("utf-8"));
    // The decoded body must equal kHtml exactly, so the base64 and UTF-8 round trip loses nothing.
    EXPECT_EQ(parts[0].toObject().value("text").toString(), kHtml);

    // Lines stay short (base64 body, folded headers) and end in CRLF.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Lines are split on LF. Every line must end in CR; only the empty piece after the final LF
    // does not.
    for (const QByteArray &line : file.readAll().split('\n')) {
        // 78 characters is the RFC 5322 line length recommendation. The base64 body and the folded
        // headers are expected to stay within it.
        EXPECT_LE(line.size(), 78) << line.constData();
        EXPECT_TRUE(line.isEmpty() || line.endsWith('\r')) << line.constData();
    }

    // A second draft never replaces the first; nothing is left beside them.
    const QString second = MailDraft::save(message, folder, QString(), &error);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, path);
    // Hidden files are counted too, so a leftover temporary or dot file would make the count
    // exceed two.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // Without a sender the draft has no From; the mail program fills it in.
    EXPECT_FALSE(runPythonHelper(QStringLiteral("read_mail.py"), {second}).value("headers").toObject().contains("From"));
}

// The recipient contains a CRLF followed by a header line, which would add a Bcc if it were
// written unchanged.
TEST(MailDraft, InvalidRecipientIsRefusedAndNothingIsWritten)
{
    QTemporaryDir dir;
    QString error;
    const MailMessage message{{QStringLiteral("anna@example.it\r\nBcc: spia@example.it")}, QStringLiteral("x"), kHtml};
    // An empty path is how save reports a refusal; the reason goes into error.
    EXPECT_TRUE(MailDraft::save(message, dir.path(), QString(), &error).isEmpty());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Indirizzo e-mail non valido"))) << qPrintable(error);
    // The address is checked before anything reaches the disk, so the folder holds no files at
    // all, hidden ones included.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(MailDraft, OpeningReportsWhatTheDesktopAnswered)
{
    QTemporaryDir dir;
    // A draft with no recipients is allowed, and the error pointer may be left out.
    const QString path = MailDraft::save({{}, QStringLiteral("Bozza"), kHtml}, dir.path(), QString());
    ASSERT_FALSE(path.isEmpty());
    FakeDesktop desktop;
    // The same draft is opened twice. The return value must follow whatever the desktop handler
    // answered each time.
    for (const bool accepts : {true, false}) {
        desktop.accepts = accepts;
        EXPECT_EQ(MailDraft::openInMailProgram(path), accepts);
        ASSERT_FALSE(desktop.opened.isEmpty());
        // The desktop receives a file URL built from the absolute path.
        EXPECT_EQ(desktop.opened.last(), QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    }
    // A file that is not there never reaches the desktop.
    desktop.opened.clear();
    // Missing paths are refused before the desktop handler is called, which the empty opened list
    // confirms.
    EXPECT_FALSE(MailDraft::openInMailProgram(dir.filePath(QStringLiteral("manca.eml"))));
    EXPECT_FALSE(MailDraft::openInMailProgram(QString()));
    EXPECT_TRUE(desktop.opened.isEmpty());
}

// The host may be a name, an IPv4 address or a bracketed IPv6 address. Paths, user info, an
// embedded port, a bracketed name and blanks are refused, as are ports 0 and 70000 and senders
// without @.
TEST(MailAccount, ConfiguredOnlyWithAValidServerAndSender)
{
    const struct {
        const char *host;
        int port;
        const char *sender;
        bool configured;
    } cases[] = {
        {"smtp.example.it", 587, "mario@example.it", true},
        {"127.0.0.1", 2525, "mario@example.it", true},
        {"[::1]", 465, "mario@example.it", true},
        {"", 587, "mario@example.it", false},
        {"smtp.example.it", 0, "mario@example.it", false},
        {"smtp.example.it", 70000, "mario@example.it", false},
        {"smtp.example.it", 587, "", false},
        {"smtp.example.it", 587, "mario", false},
        {"smtp.example.it/altro", 587, "mario@example.it", false},
        {"utente@smtp.example.it", 587, "mario@example.it", false},
        {"smtp.example.it:25", 587, "mario@example.it", false},
        {"[smtp.example.it]", 587, "mario@example.it", false},
        {"smtp example.it", 587, "mario@example.it", false},
    };
    for (const auto &c : cases) {
        MailAccount account;
        account.host = QString::fromUtf8(c.host);
        account.port = c.port;
        account.senderAddress = QString::fromUtf8(c.sender);
        EXPECT_EQ(account.isConfigured(), c.configured) << c.host << " " << c.port << " " << c.sender;
        // serverUrl is empty exactly when the account is not configured, so callers can use either
        // check.
        EXPECT_EQ(account.serverUrl().isEmpty(), !c.configured);
    }
    MailAccount account = configuredAccount();
    // The default security gives the smtp scheme on the port as set.
    EXPECT_EQ(account.serverUrl(), QUrl(QStringLiteral("smtp://smtp.example.it:587")));
    account.security = MailAccount::Security::Tls;
    account.port = 465;
    // Tls switches the scheme to smtps; the port comes from the field, not from the scheme.
    EXPECT_EQ(account.serverUrl(), QUrl(QStringLiteral("smtps://smtp.example.it:465")));
}

TEST(MailAccount, SettingsRoundTripWithoutThePassword)
{
    // Moving the documents folder puts settingsPath inside the temporary directory.
    TempDocuments documents;
    // The in-memory credential store takes the place of the keyring for this test.
    CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(true));
    EXPECT_EQ(MailAccount::settingsPath(), QDir(documents.dir.path()).filePath(QStringLiteral("Posta.ini")));
    EXPECT_FALSE(MailAccount::load().isConfigured()) << "no file, no account";

    MailAccount account = configuredAccount();
    account.security = MailAccount::Security::Tls;
    account.port = 465;
    QString error;
    ASSERT_TRUE(account.save(MailAccount::settingsPath(), &error)) << qPrintable(error);
    // The password contains €, ;, = and ", characters an INI file would treat specially. It goes
    // to the credential store, not to the settings file.
    ASSERT_EQ(account.storePassword(QStringLiteral("Segreta€;=\"1")), CredentialStore::Status::Ok);

    const MailAccount loaded = MailAccount::load();
    EXPECT_TRUE(loaded.isConfigured());
    EXPECT_EQ(loaded.host, account.host);
    EXPECT_EQ(loaded.port, 465);
    EXPECT_EQ(loaded.security, MailAccount::Security::Tls);
    EXPECT_EQ(loaded.senderAddress, account.senderAddress);
    EXPECT_EQ(loaded.userName, account.userName);
    QString password;
    ASSERT_EQ(loaded.readPassword(&password), CredentialStore::Status::Ok);
    EXPECT_EQ(password, QStringLiteral("Segreta€;=\"1"));

    QFile file(MailAccount::settingsPath());
    // The settings file must not be readable by group or others, nor writable by others.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("Segreta")) << "the password stays in the keyring";

    // A password belongs to its user and server: another server does not get it.
    MailAccount other = loaded;
    other.host = QStringLiteral("smtp.altro.it");
    // The password key includes the server, so changing only the host yields a different key.
    EXPECT_NE(other.passwordAccount(), loaded.passwordAccount());
    EXPECT_EQ(other.readPassword(&password), CredentialStore::Status::NotFound);
    // After removal, reading with the same account finds nothing.
    ASSERT_EQ(loaded.removePassword(), CredentialStore::Status::Ok);
    EXPECT_EQ(loaded.readPassword(&password), CredentialStore::Status::NotFound);
}

TEST(MailAccount, HandEditedFileIsReadWithDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Posta.ini"));
    const struct {
        const char *text;
        MailAccount::Security security;
        int port;
    } cases[] = {
        {"[smtp]\nhost = smtp.example.it\nsender = a@example.it\n", MailAccount::Security::StartTls, 587},
        {"[smtp]\nhost=smtp.example.it\nsender=a@example.it\nsecurity=SSL\n", MailAccount::Security::Tls, 465},
        {"[smtp]\nhost=smtp.example.it\nsender=a@example.it\nsecurity=starttls\nport=2525\n", MailAccount::Security::StartTls, 2525},
        {"[smtp]\nhost=smtp.example.it\nsender=a@example.it\nsecurity=nessuna\nport=x\n", MailAccount::Security::StartTls, 587},
    };
    // Every case rewrites the same file, and Truncate keeps no tail of a longer earlier text.
    for (const auto &c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        const MailAccount account = MailAccount::load(path);
        EXPECT_TRUE(account.isConfigured()) << c.text;
        // The cases show the fallbacks. No security, or an unknown word, means StartTls; "SSL"
        // means Tls. A missing or non-numeric port takes the default for the chosen security, and
        // blanks around = are accepted.
        EXPECT_EQ(account.security, c.security) << c.text;
        EXPECT_EQ(account.port, c.port) << c.text;
    }
}

// Mail can be sent when an account is configured or a desktop mail program is registered; it is
// impossible only when both are missing.
TEST(MailAvailability, AccountOrDesktopProgram)
{
    const struct {
        bool configured;
        bool desktop;
        bool available;
    } cases[] = {{true, true, true}, {true, false, true}, {false, true, true}, {false, false, false}};
    for (const auto &c : cases) {
        // Each iteration installs its own probe, which is removed again when the iteration ends.
        ProbeOverride probe(c.desktop);
        const MailAccount account = c.configured ? configuredAccount() : MailAccount();
        EXPECT_EQ(MailAvailability::canSendMail(account), c.available) << c.configured << c.desktop;
        EXPECT_EQ(MailAvailability::desktopMailProgramRegistered(), c.desktop);
    }
}

TEST(MailAvailability, XdgMimeProbeReadsTheDefaultPrograms)
{
    // A stand-in xdg-mime on PATH that answers as each case says.
    QTemporaryDir bin;
    const QString script = bin.filePath(QStringLiteral("xdg-mime"));
    const QByteArray savedPath = qgetenv("PATH");
    // PATH is left with only the temporary folder, so no other xdg-mime can answer. The script
    // still runs because its first line names /bin/sh by full path.
    qputenv("PATH", bin.path().toLocal8Bit());
    const struct {
        const char *body;
        bool found;
    } cases[] = {
        {"[ \"$3\" = message/rfc822 ] && echo thunderbird.desktop; exit 0", true},
        {"[ \"$3\" = x-scheme-handler/mailto ] && echo evolution.desktop; exit 0", true},
        {"echo; exit 0", false},                    // no default program
        {"echo thunderbird.desktop; exit 1", false}, // failed
        {"[ \"$1 $2\" = \"query default\" ] || exit 3; echo kmail.desktop", true},
    };
    for (const auto &c : cases) {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // xdg-mime is called as "query default <type>", so $1 $2 $3 are those words. A program is
        // found when an answer is non-empty and the exit status is 0, for either the rfc822 type
        // or the mailto handler.
        file.write(QByteArray("#!/bin/sh\n") + c.body + "\n");
        file.close();
        // The owner needs execute permission, or the script cannot be started at all.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(MailAvailability::queryXdgMime(), c.found) << c.body;
        // With no probe override installed, desktopMailProgramRegistered uses this same xdg-mime
        // query.
        EXPECT_EQ(MailAvailability::desktopMailProgramRegistered(), c.found) << "the default probe is xdg-mime";
    }
    // With the script removed, nothing on PATH answers, and the query must report false instead of
    // failing.
    QFile::remove(script);
    EXPECT_FALSE(MailAvailability::queryXdgMime()) << "no xdg-mime at all";
    qputenv("PATH", savedPath);
}

// Each result maps to exactly one log line; Failed is written as "not sent".
TEST(MailComposer, OutcomesAreLoggedWithTheirLines)
{
    const struct {
        MailComposer::Result result;
        const char *line;
    } cases[] = {
        {MailComposer::Result::Canceled, "Result: canceled"},
        {MailComposer::Result::Saved, "Result: saved"},
        {MailComposer::Result::Sent, "Result: sent"},
        {MailComposer::Result::Failed, "Result: not sent"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MailComposer::logLine(c.result), QString::fromLatin1(c.line));
}

namespace {
// Collects the lines of the motorina.platform category while it lives.
struct PlatformLog {
    // The list is static because a captureless lambda is required to convert to QtMessageHandler,
    // so the handler cannot hold this.
    static inline QStringList lines;
    // The previous handler is kept so the destructor can restore it. Messages from other
    // categories are dropped, not forwarded, while this object lives.
    QtMessageHandler previous;
    PlatformLog()
    {
        lines.clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
            if (QByteArray(context.category) == "motorina.platform")
                lines << text;
        });
    }
    ~PlatformLog() { qInstallMessageHandler(previous); }
};
} // namespace

// Without an account, compose saves a draft and hands it to the desktop. Only an invalid address
// ends in Failed, and then nothing is opened.
TEST(MailComposer, WithoutAccountTheDraftGoesToTheDesktopMailProgram)
{
    QTemporaryDir dir;
    FakeDesktop desktop;
    MailComposer composer;
    // A default MailAccount is not configured, so every compose in this test takes the draft path.
    composer.setAccount(MailAccount());
    QSignalSpy finished(&composer, &MailComposer::finished);
    PlatformLog log;

    const struct {
        bool desktopAccepts;
        QStringList to;
        MailComposer::Result result;
        const char *errorStart;
    } cases[] = {
        {true, {QStringLiteral("anna@example.it")}, MailComposer::Result::Saved, ""},
        {true, {}, MailComposer::Result::Saved, ""}, // the mail program asks for the recipient
        {false, {QStringLiteral("anna@example.it")}, MailComposer::Result::Saved, "La mail è stata salvata come bozza"},
        {true, {QStringLiteral("anna@")}, MailComposer::Result::Failed, "Indirizzo e-mail non valido"},
    };
    for (const auto &c : cases) {
        desktop.accepts = c.desktopAccepts;
        desktop.opened.clear();
        finished.clear();
        PlatformLog::lines.clear();
        // compose returns true even in the Failed case; the outcome arrives only through the
        // finished signal.
        ASSERT_TRUE(composer.compose({c.to, kItalianSubject, kHtml}, dir.path()));
        ASSERT_TRUE(finished.wait(5000));
        ASSERT_EQ(finished.size(), 1);
        // The first signal argument is the result and the second is the error text, which is empty
        // on plain success.
        EXPECT_EQ(finished[0][0].value<MailComposer::Result>(), c.result);
        const QString error = finished[0][1].toString();
        const QString expected = QString::fromUtf8(c.errorStart);
        // The error must start with the expected text, and it must be empty exactly when the
        // expected text is empty.
        EXPECT_EQ(error.left(expected.size()), expected) << qPrintable(error);
        EXPECT_EQ(error.isEmpty(), expected.isEmpty()) << qPrintable(error);
        // Every outcome writes its logLine to the captured category.
        EXPECT_TRUE(PlatformLog::lines.contains(MailComposer::logLine(c.result))) << qPrintable(PlatformLog::lines.join('|'));
        if (c.result == MailComposer::Result::Saved) {
            ASSERT_EQ(desktop.opened.size(), 1);
            // The desktop must receive the same file that lastDraftPath reports, and that file
            // must exist.
            EXPECT_EQ(desktop.opened[0].toLocalFile(), QFileInfo(composer.lastDraftPath()).absoluteFilePath());
            EXPECT_TRUE(QFileInfo::exists(composer.lastDraftPath()));
        } else {
            EXPECT_TRUE(desktop.opened.isEmpty());
        }
    }

    // Closing the composer without sending.
    finished.clear();
    // There is no wait here, so cancel must emit finished before it returns.
    composer.cancel();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].value<MailComposer::Result>(), MailComposer::Result::Canceled);
    EXPECT_TRUE(PlatformLog::lines.contains(QStringLiteral("Result: canceled")));
}

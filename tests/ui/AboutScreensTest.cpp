#include "TestSupport.h"

#include "core/AppConfig.h"

#include "ui/about/AboutVomelViewController.h"
#include "ui/about/OtherApplications.h"
#include "ui/common/EmailHelper.h"
#include "ui/common/UrlOpener.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

// Collects the addresses handed to the browser while it lives.
class BrowserSpy
{
public:
    BrowserSpy() { UrlOpener::setHandler([this](const QUrl &url) { opened << url; }); }
    ~BrowserSpy() { UrlOpener::setHandler({}); }
    QList<QUrl> opened;
};

class AboutScreensTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadTestConfig(m_dir.filePath("motorina.ini"),
                       {"links/product_site=https://prodotto.example", "links/maker_site=https://autore.example/chi",
                        "links/share_url=https://social.example", "links/app_store_url=https://negozio.example/motorina",
                        "links/maker_apps_url=https://negozio.example/autore/",
                        "links/mail_images_base_url=https://prodotto.example/mail/"});
    }
    void TearDown() override { AppConfig::load(QString()); }

    QTemporaryDir m_dir;
    TestDataDir m_data; // no mail account

};

} // namespace

TEST_F(AboutScreensTest, RowsWithTheirLinks)
{
    AboutVomelViewController about;
    EXPECT_EQ(about.title(), "Info");
    EXPECT_EQ(about.sectionHeader(), "Motorina " + EmailHelper::productVersion());
    EXPECT_FALSE(EmailHelper::productVersion().isEmpty());
    EXPECT_NE(EmailHelper::productVersion(), "0");

    const QVariantList rows = about.rows();
    ASSERT_EQ(rows.size(), 8);
    const struct {
        const char *title;
        const char *detail;
        const char *accessory;
        int height;
        const char *url;
    } expected[] = {
        {"Sito Web", "prodotto.example", "Internet.png", 40, "https://prodotto.example"},
        {"Supporto", "", "Internet.png", 40, "https://autore.example/motorina_support/"},
        {"FAQs / Tutorials", "", "Internet.png", 40, "https://prodotto.example/faq"},
        {"Share on Facebook", "", "facebook.png", 40, "https://social.example/sharer/sharer.php?u=prodotto.example"},
        {"Sviluppo & Design", "autore.example", "Internet.png", 40, "https://autore.example/chi"},
        {"Altre App di Vomel", "", "cell_disclosure.png", 40, ""},
        {"Account di posta", "Non configurato", "cell_disclosure.png", 40, ""},
        {"", nullptr, "", 25, ""},
    };
    BrowserSpy browser;
    QSignalSpy otherApps(&about, &AboutVomelViewController::openOtherApps);
    QSignalSpy mailSettings(&about, &AboutVomelViewController::openMailSettings);
    for (int i = 0; i < 8; ++i) {
        const QVariantMap row = rows[i].toMap();
        EXPECT_EQ(row.value("title").toString(), expected[i].title) << i;
        if (expected[i].detail) {
            EXPECT_EQ(row.value("detail").toString(), expected[i].detail) << i;
        }
        const QString accessory = row.value("accessory").toString();
        if (expected[i].accessory[0])
            EXPECT_TRUE(accessory.endsWith(expected[i].accessory)) << i;
        else
            EXPECT_TRUE(accessory.isEmpty()) << i;
        EXPECT_EQ(row.value("height").toInt(), expected[i].height) << i;
        EXPECT_EQ(AboutVomelViewController::urlForRow(i), QUrl(expected[i].url)) << i;
        browser.opened.clear();
        about.selectRow(i);
        if (expected[i].url[0]) {
            ASSERT_EQ(browser.opened.size(), 1) << i;
            EXPECT_EQ(browser.opened[0], QUrl(expected[i].url));
        } else {
            EXPECT_TRUE(browser.opened.isEmpty()) << i;
        }
    }
    EXPECT_EQ(otherApps.size(), 1);
    EXPECT_EQ(mailSettings.size(), 1);
    EXPECT_FALSE(rows[7].toMap().value("selectable").toBool());
    EXPECT_EQ(rows[7].toMap().value("detailSize").toInt(), 10);
    EXPECT_FALSE(rows[7].toMap().value("detail").toString().isEmpty());

    browser.opened.clear();
    about.logoTapped();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], QUrl("https://autore.example/chi"));
}

TEST_F(AboutScreensTest, OnlyWebAddressesReachTheBrowser)
{
    BrowserSpy browser;
    EXPECT_FALSE(UrlOpener::open(QUrl("file:///etc/passwd")));
    EXPECT_FALSE(UrlOpener::open(QUrl("javascript:alert(1)")));
    EXPECT_FALSE(UrlOpener::open(QUrl()));
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_TRUE(UrlOpener::open(QUrl("https://prodotto.example/x")));
    EXPECT_EQ(browser.opened.size(), 1);
}

TEST_F(AboutScreensTest, OtherAppsComeFromTheCarriedList)
{
    OtherApplications apps;
    EXPECT_EQ(apps.title(), "Altre App");
    EXPECT_EQ(apps.sectionHeader(), "Altre App di Vomel s.r.l.:");
    EXPECT_EQ(apps.sectionFooter(), "Tocca per vedere le applicazioni\n nell'AppStore");
    EXPECT_EQ(apps.rowHeight(), 75);
    const QVariantList cells = apps.appCellArray();
    ASSERT_GE(cells.size(), 2);
    for (const QVariant &c : cells) {
        const QVariantMap cell = c.toMap();
        EXPECT_FALSE(cell.value("title").toString().isEmpty());
        EXPECT_FALSE(cell.value("subtitle").toString().isEmpty());
        EXPECT_TRUE(cell.value("icon").toString().startsWith("qrc:/images/app_"));
        EXPECT_TRUE(cell.value("linkURL").toUrl().toString().startsWith("https://negozio.example/autore/"))
            << cell.value("linkURL").toUrl().toString().toStdString();
    }
    BrowserSpy browser;
    apps.selectRow(1);
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], cells[1].toMap().value("linkURL").toUrl());
    apps.selectRow(cells.size());
    EXPECT_EQ(browser.opened.size(), 1);

    const QVariantList parsed = OtherApplications::cellsFromJson(
        R"({"apps":[{"name":"Uno","description":"d","icon":"a.png","link":"/uno","free":true},{"description":"senza nome"}]})");
    ASSERT_EQ(parsed.size(), 1);
    EXPECT_EQ(parsed[0].toMap().value("linkURL").toUrl(), QUrl("https://negozio.example/autore/uno"));
    EXPECT_TRUE(parsed[0].toMap().value("isFree").toBool());
    EXPECT_TRUE(OtherApplications::cellsFromJson("not json").isEmpty());
}

TEST_F(AboutScreensTest, MailHeaderAndFooterInOrder)
{
    EmailHelper::setOperatingSystemTextForTesting("Debian GNU/Linux 12 (bookworm)");
    const QString header = EmailHelper::getHeader();
    EmailHelper::setOperatingSystemTextForTesting(QString());
    const QString version = EmailHelper::productVersion();
    const QStringList headerParts{
        "<table align=\"center\"><tr>",
        "<a href=\"https://prodotto.example\"><img src=\"https://prodotto.example/mail/motorina_icon.png\"",
        "<td width=\"10\"></td>",
        "<b style=\"font-size:30px\">Motorina " + version + "</b><br>",
        "<span style=\"font-size:14px\">Spedito da un computer con Debian GNU/Linux 12 (bookworm)</span>",
        "</table>",
        "<hr><br>",
    };
    qsizetype at = 0;
    for (const QString &part : headerParts) {
        const qsizetype found = header.indexOf(part, at);
        ASSERT_GE(found, 0) << part.toStdString() << "\n" << header.toStdString();
        at = found + part.size();
    }
    EXPECT_TRUE(header.endsWith("<hr><br>"));

    const QString footer = EmailHelper::getFooter();
    EXPECT_TRUE(footer.startsWith("<br><hr><table align=\"center\">")) << footer.toStdString();
    const QStringList footerParts{
        "<img src=\"https://prodotto.example/mail/motorina_icon.png\"",
        "<td width=\"10\"></td>",
        "<b><a href=\"https://prodotto.example\">Motorina " + version
            + "</a> by <a href=\"https://autore.example/chi\">Vomel Mobile</a></b>",
        "color:#2f2f2f\">Se l'applicazione ti è piaciuta, per favore, lascia un commento o un &quot;5 stelle&quot; su "
        "<a href=\"https://negozio.example/motorina\">AppStore</a>",
        "Se invece hai trovato un difetto, non esitare a contattare il "
        "<a href=\"https://autore.example/motorina_support/\">supporto</a> Vomel Mobile.",
        "Condividi Motorina su <a href=\"https://social.example/sharer/sharer.php?u=prodotto.example\">Facebook</a>",
        "e dai un'occhiata alle <a href=\"https://negozio.example/autore/\">altre applicazioni</a> Vomel Mobile!",
        "</table>",
    };
    at = 0;
    for (const QString &part : footerParts) {
        const qsizetype found = footer.indexOf(part, at);
        ASSERT_GE(found, 0) << part.toStdString() << "\n" << footer.toStdString();
        at = found + part.size();
    }
}

TEST_F(AboutScreensTest, MailValuesAreEscaped)
{
    loadTestConfig(m_dir.filePath("hostile.ini"),
                   {"links/product_site=https://prodotto.example/a\"><script>x</script>",
                    "links/app_store_url=https://negozio.example/?a=1&b=<2>"});
    EmailHelper::setOperatingSystemTextForTesting("Sistema <b>\"strano\"</b> & co");
    const QString header = EmailHelper::getHeader();
    EmailHelper::setOperatingSystemTextForTesting(QString());
    const QString footer = EmailHelper::getFooter();
    for (const QString &html : {header, footer}) {
        EXPECT_FALSE(html.contains("<script>")) << html.toStdString();
        EXPECT_FALSE(html.contains("\"><script")) << html.toStdString();
    }
    EXPECT_TRUE(header.contains("Sistema &lt;b&gt;&quot;strano&quot;&lt;/b&gt; &amp; co")) << header.toStdString();
    EXPECT_FALSE(header.contains("<b>\"strano\""));
    EXPECT_TRUE(footer.contains("href=\"https://negozio.example/?a=1&amp;b=%3C2%3E\"")) << footer.toStdString();
}

TEST(EmailHelperTest, OperatingSystemLineNamesTheRealSystem)
{
    const QString os = EmailHelper::operatingSystemText();
    EXPECT_FALSE(os.trimmed().isEmpty());
    EXPECT_TRUE(EmailHelper::getHeader().contains(os.toHtmlEscaped()));
}

#include "web/HtmlPage.h"

#include <gtest/gtest.h>

namespace {

class ProbePage : public HtmlPage
{
public:
    using HtmlPage::HtmlPage;
    using HtmlPage::eval;
};

QList<HtmlElement> select(const QByteArray &html, const QString &xpath)
{
    return HtmlDocument(html).eval(xpath);
}

} // namespace

TEST(HtmlPage, ElementText)
{
    const QByteArray html =
        "<html><body><table id='t'><tr>"
        "<td>  plain \n</td>"
        "<td><b>nested</b></td>"
        "<td> <span>inner</span> after the span </td>"
        "<td>first<br>second</td>"
        "<td>   </td>"
        "<td>&nbsp;12&nbsp;</td>"
        "<td>A &amp; B</td>"
        "<td></td>"
        "</tr></table></body></html>";
    const QList<HtmlElement> cells = select(html, "//table[@id='t']/tr/td");
    ASSERT_EQ(cells.size(), 8);
    const std::optional<QString> expected[] = {
        QString("plain"), std::nullopt, QString("after the span"), QString("second"),
        QString(""),      QString("12"), QString("A & B"),          std::nullopt,
    };
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(cells.at(i).tagName, "td");
        EXPECT_EQ(cells.at(i).text, expected[i]) << "cell " << i;
    }
}

TEST(HtmlPage, AttributesAreTrimmed)
{
    const QList<HtmlElement> links =
        select("<p><a id='x' href='  http://example.test/a?b=1&amp;c=2 \n' class=''>L</a></p>", "//a");
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.at(0).attribute("href"), QString("http://example.test/a?b=1&c=2"));
    EXPECT_EQ(links.at(0).attribute("class"), QString(""));
    EXPECT_EQ(links.at(0).attribute("title"), std::nullopt);
    EXPECT_EQ(links.at(0).attributes.size(), 3);
}

TEST(HtmlPage, DocumentOrder)
{
    const QByteArray html = "<div><i>1</i><b>2</b><i>3</i><p><b>4</b></p></div><b>5</b>";
    QStringList texts;
    for (const HtmlElement &e : select(html, "//b | //i"))
        texts << e.text.value_or("?");
    EXPECT_EQ(texts, QStringList({"1", "2", "3", "4", "5"}));
}

TEST(HtmlPage, FailuresGiveEmptyLists)
{
    EXPECT_FALSE(HtmlDocument(QByteArray()).isValid());
    EXPECT_TRUE(select(QByteArray(), "//td").isEmpty());
    EXPECT_TRUE(select("<td>x</td>", "//[").isEmpty());        // not an expression
    EXPECT_TRUE(select("<td>x</td>", "//table/tr").isEmpty()); // nothing selected
    // Bytes that are not HTML at all select nothing, but do not break the parser.
    EXPECT_TRUE(select(QByteArray("\x01\x02\xff garbage", 12), "//td").isEmpty());
}

TEST(HtmlPage, Latin1PageDeclaredInMeta)
{
    const QByteArray html = "<html><head><meta http-equiv='Content-Type' content='text/html; charset=ISO-8859-1'>"
                            "</head><body><td>FORL\xcc \xe8 citt\xe0</td></body></html>";
    const QList<HtmlElement> cells = select(html, "//td");
    ASSERT_EQ(cells.size(), 1);
    EXPECT_EQ(cells.at(0).text, QString::fromUtf8("FORLÌ è città"));
}

TEST(HtmlPage, Utf8Page)
{
    const QByteArray html = "<html><head><meta charset='utf-8'></head><body><td>FORLÌ</td></body></html>";
    EXPECT_EQ(select(html, "//td").value(0).text, QString::fromUtf8("FORLÌ"));
}

TEST(HtmlPage, NoTableBodyIsInserted)
{
    // The portal's paths address rows as direct children of their table.
    const QList<HtmlElement> cells = select("<table summary='s'><tr><td>1</td><td>2</td></tr></table>",
                                            "//table[@summary='s']/tr/td");
    EXPECT_EQ(cells.size(), 2);
}

TEST(HtmlPage, PageParsesOnceAndKeepsBytes)
{
    const QByteArray html = "<span>Benvenuto</span><span>x</span>";
    ProbePage page(html);
    EXPECT_EQ(page.contentData(), html);
    EXPECT_EQ(page.eval("//span").size(), 2);
    EXPECT_EQ(page.eval("//span").value(0).text, QString("Benvenuto"));
}

TEST(HtmlPage, RawNodesForWalkers)
{
    HtmlDocument doc("<p><b>one</b> two <i>three</i></p>");
    const std::vector<HtmlNode> nodes = doc.evalNodes("//p");
    ASSERT_EQ(nodes.size(), 1u);
    int children = 0;
    for (HtmlNode c = nodes[0].firstChild(); c; c = c.nextSibling())
        ++children;
    EXPECT_EQ(children, 3);
    EXPECT_EQ(HtmlElement::fromNode(nodes[0]).text, QString("two"));
}

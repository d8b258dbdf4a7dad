#include "web/HtmlDocument.h"

#include <QLoggingCategory>
#include <QStringList>

#include <iterator>

#include <gtest/gtest.h>

namespace {

// Collects the log lines of the "motorina." categories for the lifetime of the object.
class LogLines
{
public:
    LogLines()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("motorina.*=true"));
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogLines::collect);
    }
    ~LogLines() { qInstallMessageHandler(m_previous); }
    const QStringList &lines() const { return s_lines; }

private:
    static void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && QByteArray(context.category).startsWith("motorina."))
            s_lines << message;
    }

    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

QStringList texts(const std::vector<HtmlNode> &nodes)
{
    QStringList result;
    for (const HtmlNode &node : nodes)
        result << node.text().value_or("?");
    return result;
}

} // namespace

TEST(HtmlDocument, CharacterSets)
{
    const struct {
        const char *what;
        QByteArray page;
        QByteArray encoding;
        QString expected;
    } cases[] = {
        {"windows-1252 in http-equiv", "<html><head><meta http-equiv='Content-Type' content='text/html; charset=windows-1252'>"
                                       "</head><body><p>\x80 5 \x93gi\xf9\x94 citt\xe0</p></body></html>",
         {}, QString::fromUtf8("€ 5 “giù” città")},
        {"ISO-8859-1 in meta charset", "<html><head><meta charset='iso-8859-1'></head><body><p>Forl\xec \xe8</p></body></html>",
         {}, QString::fromUtf8("Forlì è")},
        {"ISO-8859-1 given, nothing declared", "<html><body><p>citt\xe0 \xe8</p></body></html>", "ISO-8859-1",
         QString::fromUtf8("città è")},
        {"given windows-1252 wins over declared utf-8",
         "<html><head><meta charset='utf-8'></head><body><p>\x80 citt\xe0</p></body></html>", "windows-1252",
         QString::fromUtf8("€ città")},
        {"given UTF-8 wins over declared ISO-8859-1",
         "<html><head><meta charset='iso-8859-1'></head><body><p>citt\xc3\xa0</p></body></html>", "UTF-8",
         QString::fromUtf8("città")},
        {"unknown name given: the declaration counts",
         "<html><head><meta charset='iso-8859-1'></head><body><p>citt\xe0</p></body></html>", "no-such-charset",
         QString::fromUtf8("città")},
        {"undeclared UTF-8", "<html><body><p>citt\xc3\xa0 FORL\xc3\x8c</p></body></html>", {},
         QString::fromUtf8("città FORLÌ")},
        {"undeclared bytes that are not UTF-8", "<html><body><p>citt\xe0 \xe8</p></body></html>", {},
         QString::fromUtf8("città è")},
    };
    for (const auto &c : cases) {
        const HtmlDocument doc(c.page, c.encoding);
        const std::vector<HtmlNode> paragraphs = doc.evalNodes("//p");
        ASSERT_EQ(paragraphs.size(), 1u) << c.what;
        EXPECT_EQ(paragraphs[0].text(), c.expected) << c.what;
        EXPECT_EQ(paragraphs[0].firstChild().content(), c.expected.toUtf8()) << c.what;
    }
}

TEST(HtmlDocument, WalkingChildrenAndSiblings)
{
    const HtmlDocument doc("<html><body><div id=' d '> lead <!-- note --><b> bold </b>tail</div></body></html>");
    const std::vector<HtmlNode> divs = doc.evalNodes("//div");
    ASSERT_EQ(divs.size(), 1u);
    const HtmlNode div = divs[0];
    EXPECT_TRUE(div.isElement());
    EXPECT_EQ(div.name(), "div");
    EXPECT_EQ(div.attribute("id"), QString("d"));
    EXPECT_EQ(div.attribute("class"), std::nullopt);
    // An element has no character data of its own; its text is its last direct text child's.
    EXPECT_EQ(div.content(), std::nullopt);
    EXPECT_EQ(div.text(), QString("tail"));

    const struct {
        QString name;
        bool isElement;
        bool isText;
        std::optional<QByteArray> content;
    } expected[] = {
        {"text", false, true, QByteArray(" lead ")},
        {"comment", false, false, QByteArray(" note ")},
        {"b", true, false, std::nullopt},
        {"text", false, true, QByteArray("tail")},
    };
    std::vector<HtmlNode> children;
    for (HtmlNode child = div.firstChild(); child; child = child.nextSibling())
        children.push_back(child);
    ASSERT_EQ(children.size(), std::size(expected));
    for (size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(children[i].name(), expected[i].name) << i;
        EXPECT_EQ(children[i].isElement(), expected[i].isElement) << i;
        EXPECT_EQ(children[i].isText(), expected[i].isText) << i;
        EXPECT_EQ(children[i].content(), expected[i].content) << i;
        EXPECT_EQ(children[i].parent(), div) << i;
        EXPECT_TRUE(children[i].attributes().isEmpty()) << i;
    }
    // A text node's text is its own, trimmed; it has no children.
    EXPECT_EQ(children[0].text(), QString("lead"));
    EXPECT_TRUE(children[0].firstChild().isNull());
    EXPECT_EQ(children[2].firstChild().content(), QByteArray(" bold "));
    EXPECT_EQ(children[2].text(), QString("bold"));
    EXPECT_TRUE(children[3].nextSibling().isNull());
}

TEST(HtmlDocument, DocumentNodeAndRoot)
{
    const HtmlDocument doc("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><html><body><p>x</p></body></html>");
    ASSERT_TRUE(doc.isValid());
    const HtmlNode root = doc.rootElement();
    EXPECT_EQ(root.name(), "html");
    EXPECT_EQ(root.parent(), doc.documentNode());
    // The document type declaration comes first; neither it nor the document node carry text.
    const HtmlNode doctype = doc.documentNode().firstChild();
    ASSERT_FALSE(doctype.isNull());
    EXPECT_FALSE(doctype.isElement());
    EXPECT_EQ(doctype.content(), std::nullopt);
    EXPECT_EQ(doctype.text(), std::nullopt);
    EXPECT_EQ(doc.documentNode().content(), std::nullopt);
    EXPECT_EQ(doctype.nextSibling(), root);
}

TEST(HtmlDocument, XPathRelativeToANodeOrTheDocument)
{
    const HtmlDocument doc("<html><body>"
                           "<table id='a'><tr><td>1</td><td>2</td></tr></table>"
                           "<table id='b'><tr><td>3</td></tr><tr><td><table><tr><td>4</td></tr></table></td></tr></table>"
                           "</body></html>");
    const HtmlSelection tables = doc.select("html/body/table");
    ASSERT_TRUE(tables.isSelected());
    ASSERT_EQ(tables.nodes.size(), 2u);
    EXPECT_EQ(doc.select("/html/body/table").nodes, tables.nodes);
    const HtmlNode b = tables.nodes[1];

    const struct {
        const char *xpath;
        QStringList texts;
    } cases[] = {
        {"tr/td", {"3", "?"}},
        {"./tr[1]/td", {"3"}},
        {".//td", {"3", "?", "4"}},
        {"//td", {"1", "2", "3", "?", "4"}},
        {"../table[@id='a']/tr/td", {"1", "2"}},
        {"@id", {"b"}},
        {"td", {}},
    };
    for (const auto &c : cases) {
        const HtmlSelection selection = b.select(c.xpath);
        EXPECT_TRUE(selection.isSelected()) << c.xpath;
        EXPECT_EQ(texts(selection.nodes), c.texts) << c.xpath;
    }
    // A selection from a nested node goes on from there.
    const HtmlSelection inner = b.select(".//table");
    ASSERT_EQ(inner.nodes.size(), 1u);
    EXPECT_EQ(texts(inner.nodes[0].select("tr/td").nodes), QStringList({"4"}));
}

TEST(HtmlDocument, SelectionStatusAndLogLines)
{
    const HtmlDocument doc("<p>x</p>");
    const HtmlDocument invalid(QByteArray{});
    const struct {
        const char *what;
        const HtmlDocument &doc;
        const char *xpath;
        HtmlSelection::Status status;
        size_t nodes;
        QStringList evalLog;
    } cases[] = {
        {"selected", doc, "//p", HtmlSelection::Status::Selected, 1, {}},
        {"nothing selected", doc, "//table/tr", HtmlSelection::Status::Selected, 0, {}},
        {"not XPath", doc, "//[", HtmlSelection::Status::NotEvaluated, 0, {"Unable to evaluate XPath."}},
        {"a number", doc, "count(//p)", HtmlSelection::Status::NoNodeSet, 0, {"Nodes was nil."}},
        {"no document", invalid, "//p", HtmlSelection::Status::NoDocument, 0, {}},
    };
    for (const auto &c : cases) {
        LogLines log;
        const HtmlSelection selection = c.doc.select(c.xpath);
        EXPECT_EQ(selection.status, c.status) << c.what;
        EXPECT_EQ(selection.nodes.size(), c.nodes) << c.what;
        EXPECT_TRUE(log.lines().isEmpty()) << c.what << ": select() logs nothing";
        EXPECT_EQ(c.doc.evalNodes(c.xpath).size(), c.nodes) << c.what;
        EXPECT_EQ(log.lines(), c.evalLog) << c.what;
    }

    // A null node selects nothing.
    EXPECT_EQ(HtmlNode().select("//p").status, HtmlSelection::Status::NoDocument);
}

TEST(HtmlDocument, ParseFailureIsLoggedUnlessQuiet)
{
    {
        LogLines log;
        EXPECT_FALSE(HtmlDocument(QByteArray()).isValid());
        EXPECT_EQ(log.lines(), QStringList({"Unable to parse."}));
    }
    {
        LogLines log;
        EXPECT_FALSE(HtmlDocument::parseQuietly(QByteArray()).isValid());
        EXPECT_TRUE(HtmlDocument::parseQuietly("<p>x</p>").isValid());
        EXPECT_TRUE(log.lines().isEmpty());
    }
}

TEST(HtmlDocument, NodesOutliveAMoveOfTheirDocument)
{
    HtmlDocument first("<ul><li> one </li><li>two</li></ul>");
    const std::vector<HtmlNode> items = first.evalNodes("//li");
    ASSERT_EQ(items.size(), 2u);

    HtmlDocument second(std::move(first));
    EXPECT_FALSE(first.isValid()); // NOLINT(bugprone-use-after-move): a moved-from document is empty
    EXPECT_TRUE(first.select("//li").nodes.empty());
    ASSERT_TRUE(second.isValid());
    EXPECT_EQ(items[0].text(), QString("one"));

    HtmlDocument third("<p>other</p>");
    third = std::move(second);
    EXPECT_EQ(items[1].text(), QString("two"));
    EXPECT_EQ(third.evalNodes("//li"), items);
}

TEST(HtmlDocument, NullNode)
{
    const HtmlNode node;
    EXPECT_TRUE(node.isNull());
    EXPECT_FALSE(node.isElement());
    EXPECT_FALSE(node.isText());
    EXPECT_EQ(node.name(), QString());
    EXPECT_TRUE(node.attributes().isEmpty());
    EXPECT_EQ(node.attribute("id"), std::nullopt);
    EXPECT_EQ(node.text(), std::nullopt);
    EXPECT_EQ(node.content(), std::nullopt);
    EXPECT_TRUE(node.firstChild().isNull());
    EXPECT_TRUE(node.nextSibling().isNull());
    EXPECT_TRUE(node.parent().isNull());
    const HtmlElement element = HtmlElement::fromNode(node);
    EXPECT_TRUE(element.tagName.isEmpty());
    EXPECT_TRUE(element.attributes.isEmpty());
    EXPECT_EQ(element.text, std::nullopt);
}

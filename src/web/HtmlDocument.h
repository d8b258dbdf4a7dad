#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct HtmlElement;
struct HtmlSelection;

// One node of a parsed HTML document: an element, a text, a comment. A light handle that is
// copied freely and stays valid while its document lives; a default-made handle is null, and
// every query on a null handle gives nothing (no name, no text, null neighbours, no selection).
class HtmlNode
{
public:
    HtmlNode() = default;

    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }

    bool isElement() const;
    // A text or CDATA node.
    bool isText() const;

    // The tag name of an element ("td"); other nodes give the name of their kind ("text",
    // "comment").
    QString name() const;

    // The attributes of an element, name to value; each value is the attribute's text trimmed of
    // white space and line breaks at both ends. Other nodes have none.
    QMap<QString, QString> attributes() const;
    // One attribute's value as in attributes(); nothing when the element has no such attribute.
    std::optional<QString> attribute(const QString &name) const;

    // The text as the page model reads it. For an element: the text of its direct text children,
    // trimmed; with several, the last one gives the text; text inside nested elements does not
    // count; an element without a direct text child has no text. A text, CDATA or attribute node
    // gives its own text, trimmed.
    std::optional<QString> text() const;

    // The node's own character data exactly as stored, in UTF-8 and untrimmed: the text of a text,
    // CDATA or comment node. An element has none (its text lies in its children).
    std::optional<QByteArray> content() const;

    HtmlNode firstChild() const;
    HtmlNode nextSibling() const;
    HtmlNode parent() const;

    // The nodes `xpath` selects with this node as the context node: "td" or "./td" are its "td"
    // children, ".//td" every "td" below it, while "//td" still searches the whole document.
    // Nothing is logged; the selection says why it is empty when it has to be.
    HtmlSelection select(const QString &xpath) const;

    // The element copied out of the document.
    HtmlElement toElement() const;

    bool operator==(const HtmlNode &other) const = default;

private:
    friend struct HtmlNodeAccess;
    explicit HtmlNode(void *node) : m_node(node) {}

    void *m_node = nullptr; // owned by the document
};

// The nodes that one XPath evaluation selected, in document order, or the reason for having none.
struct HtmlSelection {
    enum class Status {
        Selected,     // `nodes` holds the selection, possibly empty
        NoDocument,   // the document could not be parsed, or the context node is null
        NoContext,    // no XPath context could be made
        NotEvaluated, // the expression could not be evaluated (not XPath)
        NoNodeSet,    // the result holds no node set (a number, a string, nothing at all)
    };

    Status status = Status::NoDocument;
    std::vector<HtmlNode> nodes;

    bool isSelected() const { return status == Status::Selected; }
};

// One selected element, copied out of the document: tag name, attributes (values trimmed of
// white space and line breaks at both ends) and text. The text is that of the element's direct
// text children, trimmed; with several, the last one gives the text; text inside nested
// elements does not count; an element without a direct text child has no text.
struct HtmlElement {
    QString tagName;
    QMap<QString, QString> attributes;
    std::optional<QString> text;

    std::optional<QString> attribute(const QString &name) const;

    // The copy of `node` (see HtmlNode::toElement); a null node gives an empty element.
    static HtmlElement fromNode(const HtmlNode &node);
};

// An HTML document parsed from memory (errors and warnings off, no network, no base address),
// freed with the object. The characters are decoded in the character set the page declares in
// its meta tag ("charset=ISO-8859-1", "windows-1252", "utf-8"), or in `encoding` when the caller
// names one (it then wins over the page's own declaration; a name the system does not know is
// ignored). Bytes that are neither declared nor valid UTF-8 are read as ISO-8859-1.
class HtmlDocument
{
public:
    // A document that could not be parsed (no bytes at all) is invalid and logs "Unable to parse.".
    explicit HtmlDocument(const QByteArray &bytes, const QByteArray &encoding = QByteArray());
    ~HtmlDocument();
    HtmlDocument(HtmlDocument &&other) noexcept;
    HtmlDocument &operator=(HtmlDocument &&other) noexcept;
    HtmlDocument(const HtmlDocument &) = delete;
    HtmlDocument &operator=(const HtmlDocument &) = delete;

    // The same document without the log line, for readers that report a failure in their own
    // words.
    static HtmlDocument parseQuietly(const QByteArray &bytes, const QByteArray &encoding = QByteArray());

    // False when the bytes could not be parsed.
    bool isValid() const;

    // The document node (parent of the root element); null when the document is invalid.
    HtmlNode documentNode() const;
    // The root element (normally "html"); null when the document is invalid or has none.
    HtmlNode rootElement() const;

    // The nodes `xpath` selects with the document node as context ("html/body" and "/html/body"
    // are the same). Nothing is logged.
    HtmlSelection select(const QString &xpath) const;

    // The selected nodes in document order. A document that could not be parsed or an expression
    // that cannot be evaluated gives an empty list and, for the expression, a log line ("Unable
    // to create XPath context.", "Unable to evaluate XPath." or "Nodes was nil.").
    std::vector<HtmlNode> evalNodes(const QString &xpath) const;

    // The same selection copied out as elements.
    QList<HtmlElement> eval(const QString &xpath) const;

private:
    struct Private;
    enum class Failure { Logged, Quiet };
    HtmlDocument(const QByteArray &bytes, const QByteArray &encoding, Failure failure);

    std::unique_ptr<Private> d;
};

#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// libxml2 types, so that walkers that need the raw tree can use HtmlDocument::evalNodes().
typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

// One selected element, copied out of the document: tag name, attributes (values trimmed of
// white space and line breaks at both ends) and text. The text is that of the element's direct
// text children, trimmed; with several, the last one gives the text; text inside nested
// elements does not count; an element without a direct text child has no text.
struct HtmlElement {
    QString tagName;
    QMap<QString, QString> attributes;
    std::optional<QString> text;

    std::optional<QString> attribute(const QString &name) const;

    static HtmlElement fromNode(const xmlNode *node);
};

// An HTML document parsed from memory by libxml2 (errors and warnings off, no network, no base
// address, encoding taken from the page), freed with the object.
class HtmlDocument
{
public:
    explicit HtmlDocument(const QByteArray &bytes);
    ~HtmlDocument();
    HtmlDocument(HtmlDocument &&other) noexcept;
    HtmlDocument &operator=(HtmlDocument &&other) noexcept;
    HtmlDocument(const HtmlDocument &) = delete;
    HtmlDocument &operator=(const HtmlDocument &) = delete;

    // False when the bytes could not be parsed (logged as "Unable to parse.").
    bool isValid() const { return m_doc != nullptr; }

    // The elements selected by `xpath`, in document order. A document that could not be parsed
    // or an expression that cannot be evaluated gives an empty list (and a log line).
    QList<HtmlElement> eval(const QString &xpath) const;

    // The same selection as libxml2 nodes, in document order, owned by this document and valid
    // while it lives.
    std::vector<xmlNode *> evalNodes(const QString &xpath) const;

    xmlDoc *get() const { return m_doc; }

private:
    xmlDoc *m_doc = nullptr;
};

// Base of every page parser: holds the page bytes; each subclass adds its own parse(). The page
// is parsed once, on the first query, and the document is reused by the later queries.
class HtmlPage
{
public:
    explicit HtmlPage(QByteArray contentData);
    virtual ~HtmlPage();

    const QByteArray &contentData() const { return m_contentData; }

protected:
    QList<HtmlElement> eval(const QString &xpath) const;
    const HtmlDocument &htmlDoc() const;

private:
    QByteArray m_contentData;
    mutable std::unique_ptr<HtmlDocument> m_doc;
};

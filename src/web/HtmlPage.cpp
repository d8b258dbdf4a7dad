#include "web/HtmlPage.h"

#include "core/Logging.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <mutex>

namespace {

constexpr int kParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;

void initLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// XPath errors are reported by the return value; nothing goes to standard error.
void ignoreError(void *, const xmlError *) {}

QString fromXml(const xmlChar *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

struct XPathContextDeleter {
    void operator()(xmlXPathContext *c) const { xmlXPathFreeContext(c); }
};
struct XPathObjectDeleter {
    void operator()(xmlXPathObject *o) const { xmlXPathFreeObject(o); }
};
using XPathContextPtr = std::unique_ptr<xmlXPathContext, XPathContextDeleter>;
using XPathObjectPtr = std::unique_ptr<xmlXPathObject, XPathObjectDeleter>;

} // namespace

// --- HtmlElement ---

std::optional<QString> HtmlElement::attribute(const QString &name) const
{
    const auto it = attributes.constFind(name);
    if (it == attributes.constEnd())
        return std::nullopt;
    return *it;
}

HtmlElement HtmlElement::fromNode(const xmlNode *node)
{
    HtmlElement e;
    if (!node)
        return e;
    e.tagName = fromXml(node->name);
    if (node->type == XML_ELEMENT_NODE) {
        for (const xmlAttr *a = node->properties; a; a = a->next) {
            xmlChar *value = xmlNodeListGetString(node->doc, a->children, 1);
            e.attributes.insert(fromXml(a->name), fromXml(value).trimmed());
            xmlFree(value);
        }
        for (const xmlNode *child = node->children; child; child = child->next) {
            if (child->type == XML_TEXT_NODE)
                e.text = fromXml(child->content).trimmed();
        }
    } else if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE
               || node->type == XML_ATTRIBUTE_NODE) {
        // A selected text or attribute node carries its own text.
        xmlChar *content = xmlNodeGetContent(node);
        e.text = fromXml(content).trimmed();
        xmlFree(content);
    }
    return e;
}

// --- HtmlDocument ---

HtmlDocument::HtmlDocument(const QByteArray &bytes)
{
    initLibxml();
    if (!bytes.isEmpty())
        m_doc = htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, kParseOptions);
    if (!m_doc)
        qCWarning(lcPortal, "Unable to parse.");
}

HtmlDocument::~HtmlDocument()
{
    if (m_doc)
        xmlFreeDoc(m_doc);
}

HtmlDocument::HtmlDocument(HtmlDocument &&other) noexcept : m_doc(other.m_doc)
{
    other.m_doc = nullptr;
}

HtmlDocument &HtmlDocument::operator=(HtmlDocument &&other) noexcept
{
    if (this != &other) {
        if (m_doc)
            xmlFreeDoc(m_doc);
        m_doc = other.m_doc;
        other.m_doc = nullptr;
    }
    return *this;
}

std::vector<xmlNode *> HtmlDocument::evalNodes(const QString &xpath) const
{
    std::vector<xmlNode *> nodes;
    if (!m_doc)
        return nodes;
    XPathContextPtr context(xmlXPathNewContext(m_doc));
    if (!context) {
        qCWarning(lcPortal, "Unable to create XPath context.");
        return nodes;
    }
    context->error = reinterpret_cast<xmlStructuredErrorFunc>(&ignoreError);
    const QByteArray expression = xpath.toUtf8();
    XPathObjectPtr result(xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(expression.constData()),
                                                 context.get()));
    if (!result) {
        qCWarning(lcPortal, "Unable to evaluate XPath.");
        return nodes;
    }
    xmlNodeSet *set = result->nodesetval;
    if (!set) {
        qCInfo(lcPortal, "Nodes was nil.");
        return nodes;
    }
    xmlXPathNodeSetSort(set);
    nodes.reserve(size_t(set->nodeNr));
    for (int i = 0; i < set->nodeNr; ++i)
        nodes.push_back(set->nodeTab[i]);
    return nodes;
}

QList<HtmlElement> HtmlDocument::eval(const QString &xpath) const
{
    QList<HtmlElement> elements;
    for (const xmlNode *node : evalNodes(xpath))
        elements.append(HtmlElement::fromNode(node));
    return elements;
}

// --- HtmlPage ---

HtmlPage::HtmlPage(QByteArray contentData) : m_contentData(std::move(contentData)) {}

HtmlPage::~HtmlPage() = default;

const HtmlDocument &HtmlPage::htmlDoc() const
{
    if (!m_doc)
        m_doc = std::make_unique<HtmlDocument>(m_contentData);
    return *m_doc;
}

QList<HtmlElement> HtmlPage::eval(const QString &xpath) const
{
    return htmlDoc().eval(xpath);
}

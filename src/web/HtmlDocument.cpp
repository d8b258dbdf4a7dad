/*
 * Parses HTML bytes with libxml2 and lets callers walk the tree or query it with XPath.
 * HtmlDocument owns the parsed xmlDoc through Private and frees it on destruction; HtmlNode
 * handles are raw pointers into that tree, so they are valid only while their document lives.
 * HtmlNodeAccess alone converts between handles and library nodes and runs the XPath queries,
 * returning a status with the nodes in document order. evalNodes logs failed statuses, and eval
 * copies nodes into HtmlElement values, which hold their own strings and outlive the document.
 */
#include "web/HtmlDocument.h"

#include "core/Logging.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <mutex>

namespace {

// Recovery is what the HTML parser does anyway; it is asked for so that no version of the
// library gives up on a broken page.
constexpr int kParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;

void initLibxml()
{
    // The flag makes xmlInitParser run once per process, even when two documents are first parsed
    // at the same time.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// XPath errors are reported by the return value; nothing goes to standard error.
void ignoreError(void *, const xmlError *) {}

QString fromXml(const xmlChar *text)
{
    // A null library string becomes a null QString rather than an empty one.
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

// The node kinds whose structure carries character data of their own.
bool hasContentField(const xmlNode *node)
{
    // Only these kinds have a content field in the structure behind the pointer; a document or
    // attribute node is a different structure, so content() must not read it.
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
        return true;
    default:
        return false;
    }
}

// The deleters free the XPath context and result on every return path of select.
struct XPathContextDeleter {
    void operator()(xmlXPathContext *c) const { xmlXPathFreeContext(c); }
};
struct XPathObjectDeleter {
    void operator()(xmlXPathObject *o) const { xmlXPathFreeObject(o); }
};
using XPathContextPtr = std::unique_ptr<xmlXPathContext, XPathContextDeleter>;
using XPathObjectPtr = std::unique_ptr<xmlXPathObject, XPathObjectDeleter>;

} // namespace

// The bridge between the handles and the library's nodes.
struct HtmlNodeAccess {
    static HtmlNode wrap(xmlNode *node) { return HtmlNode(node); }
    static xmlNode *raw(const HtmlNode &node) { return static_cast<xmlNode *>(node.m_node); }

    static HtmlSelection select(xmlDoc *doc, xmlNode *contextNode, const QString &xpath)
    {
        HtmlSelection selection;
        // Each failure step sets its own status, so evalNodes can tell a missing document from a
        // bad expression or a non-node result.
        if (!doc || !contextNode) {
            selection.status = HtmlSelection::Status::NoDocument;
            return selection;
        }
        XPathContextPtr context(xmlXPathNewContext(doc));
        if (!context) {
            selection.status = HtmlSelection::Status::NoContext;
            return selection;
        }
        // Relative expressions are evaluated from the given node; a document-wide query passes the
        // document itself.
        context->node = contextNode;
        context->error = reinterpret_cast<xmlStructuredErrorFunc>(&ignoreError);
        const QByteArray expression = xpath.toUtf8();
        XPathObjectPtr result(xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(expression.constData()),
                                                     context.get()));
        if (!result) {
            selection.status = HtmlSelection::Status::NotEvaluated;
            return selection;
        }
        xmlNodeSet *set = result->nodesetval;
        if (!set) {
            selection.status = HtmlSelection::Status::NoNodeSet;
            return selection;
        }
        selection.status = HtmlSelection::Status::Selected;
        // Sorting puts the nodes in document order, which an expression with unions would not
        // otherwise guarantee.
        xmlXPathNodeSetSort(set);
        selection.nodes.reserve(size_t(set->nodeNr));
        for (int i = 0; i < set->nodeNr; ++i) {
            // Namespace nodes are copies that go away with the result; HTML pages have none of
            // their own.
            if (set->nodeTab[i]->type != XML_NAMESPACE_DECL)
                selection.nodes.push_back(wrap(set->nodeTab[i]));
        }
        return selection;
    }
};

// --- HtmlNode ---

bool HtmlNode::isElement() const
{
    return m_node && HtmlNodeAccess::raw(*this)->type == XML_ELEMENT_NODE;
}

bool HtmlNode::isText() const
{
    if (!m_node)
        return false;
    const xmlElementType type = HtmlNodeAccess::raw(*this)->type;
    return type == XML_TEXT_NODE || type == XML_CDATA_SECTION_NODE;
}

QString HtmlNode::name() const
{
    return m_node ? fromXml(HtmlNodeAccess::raw(*this)->name) : QString();
}

QMap<QString, QString> HtmlNode::attributes() const
{
    QMap<QString, QString> attributes;
    const xmlNode *node = HtmlNodeAccess::raw(*this);
    if (!node || node->type != XML_ELEMENT_NODE)
        return attributes;
    for (const xmlAttr *a = node->properties; a; a = a->next) {
        // The value is assembled from the attribute's child nodes with entity references resolved,
        // then trimmed; for a repeated name, insert keeps the last one.
        xmlChar *value = xmlNodeListGetString(node->doc, a->children, 1);
        attributes.insert(fromXml(a->name), fromXml(value).trimmed());
        xmlFree(value);
    }
    return attributes;
}

std::optional<QString> HtmlNode::attribute(const QString &name) const
{
    const xmlNode *node = HtmlNodeAccess::raw(*this);
    if (!node || node->type != XML_ELEMENT_NODE)
        return std::nullopt;
    std::optional<QString> found;
    for (const xmlAttr *a = node->properties; a; a = a->next) {
        if (fromXml(a->name) != name)
            continue;
        xmlChar *value = xmlNodeListGetString(node->doc, a->children, 1);
        found = fromXml(value).trimmed(); // the last of repeated names, as in attributes()
        xmlFree(value);
    }
    return found;
}

std::optional<QString> HtmlNode::text() const
{
    const xmlNode *node = HtmlNodeAccess::raw(*this);
    if (!node)
        return std::nullopt;
    std::optional<QString> text;
    // An element's text is its last direct text child, trimmed: for "<b>a<i>x</i> b </b>" it is
    // "b"; an element without direct text gives no value.
    if (node->type == XML_ELEMENT_NODE) {
        for (const xmlNode *child = node->children; child; child = child->next) {
            if (child->type == XML_TEXT_NODE)
                text = fromXml(child->content).trimmed();
        }
    } else if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE
               || node->type == XML_ATTRIBUTE_NODE) {
        // The library allocates the returned string, so it is freed once converted.
        xmlChar *content = xmlNodeGetContent(node);
        text = fromXml(content).trimmed();
        xmlFree(content);
    }
    return text;
}

std::optional<QByteArray> HtmlNode::content() const
{
    const xmlNode *node = HtmlNodeAccess::raw(*this);
    if (!node || !hasContentField(node) || !node->content)
        return std::nullopt;
    // The raw bytes up to the first NUL are returned untrimmed and undecoded, unlike text().
    return QByteArray(reinterpret_cast<const char *>(node->content));
}

HtmlNode HtmlNode::firstChild() const
{
    // A node without children gives a null handle, which ends a firstChild/nextSibling walk.
    return m_node ? HtmlNodeAccess::wrap(HtmlNodeAccess::raw(*this)->children) : HtmlNode();
}

HtmlNode HtmlNode::nextSibling() const
{
    return m_node ? HtmlNodeAccess::wrap(HtmlNodeAccess::raw(*this)->next) : HtmlNode();
}

HtmlNode HtmlNode::parent() const
{
    return m_node ? HtmlNodeAccess::wrap(HtmlNodeAccess::raw(*this)->parent) : HtmlNode();
}

HtmlSelection HtmlNode::select(const QString &xpath) const
{
    xmlNode *node = HtmlNodeAccess::raw(*this);
    // A null handle yields a NoDocument status instead of running the query.
    return HtmlNodeAccess::select(node ? node->doc : nullptr, node, xpath);
}

HtmlElement HtmlNode::toElement() const
{
    HtmlElement e;
    if (!m_node)
        return e;
    // The element is a copy of name, attributes and text, taken while the tree still exists.
    e.tagName = name();
    e.attributes = attributes();
    e.text = text();
    return e;
}

// --- HtmlElement ---

std::optional<QString> HtmlElement::attribute(const QString &name) const
{
    const auto it = attributes.constFind(name);
    if (it == attributes.constEnd())
        return std::nullopt;
    return *it;
}

HtmlElement HtmlElement::fromNode(const HtmlNode &node)
{
    return node.toElement();
}

// --- HtmlDocument ---

struct HtmlDocument::Private {
    explicit Private(xmlDoc *doc) : doc(doc) {}
    ~Private() { xmlFreeDoc(doc); }
    Private(const Private &) = delete;
    Private &operator=(const Private &) = delete;

    xmlDoc *doc;
};

// This constructor logs a failed parse; parseQuietly is the silent alternative.
HtmlDocument::HtmlDocument(const QByteArray &bytes, const QByteArray &encoding)
    : HtmlDocument(bytes, encoding, Failure::Logged)
{
}

HtmlDocument::HtmlDocument(const QByteArray &bytes, const QByteArray &encoding, Failure failure)
{
    initLibxml();
    xmlDoc *doc = nullptr;
    if (!bytes.isEmpty()) {
        // An empty encoding is passed as null, which lets the parser detect it from the bytes.
        const char *encodingName = encoding.isEmpty() ? nullptr : encoding.constData();
        doc = htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, encodingName, kParseOptions);
    }
    // d is only set when parsing produced a document, so empty input or a failed parse leaves
    // isValid false.
    if (doc)
        d = std::make_unique<Private>(doc);
    else if (failure == Failure::Logged)
        qCWarning(lcPortal, "Unable to parse.");
}

HtmlDocument HtmlDocument::parseQuietly(const QByteArray &bytes, const QByteArray &encoding)
{
    return HtmlDocument(bytes, encoding, Failure::Quiet);
}

HtmlDocument::~HtmlDocument() = default;
// Moving transfers the Private; the moved-from document is left with no tree and reports invalid.
HtmlDocument::HtmlDocument(HtmlDocument &&other) noexcept = default;
HtmlDocument &HtmlDocument::operator=(HtmlDocument &&other) noexcept = default;

bool HtmlDocument::isValid() const
{
    return d != nullptr;
}

HtmlNode HtmlDocument::documentNode() const
{
    // The document itself is handed out as a node, so queries and walks can start above the root
    // element.
    return d ? HtmlNodeAccess::wrap(reinterpret_cast<xmlNode *>(d->doc)) : HtmlNode();
}

HtmlNode HtmlDocument::rootElement() const
{
    return d ? HtmlNodeAccess::wrap(xmlDocGetRootElement(d->doc)) : HtmlNode();
}

HtmlSelection HtmlDocument::select(const QString &xpath) const
{
    if (!d)
        return HtmlSelection{};
    return HtmlNodeAccess::select(d->doc, reinterpret_cast<xmlNode *>(d->doc), xpath);
}

std::vector<HtmlNode> HtmlDocument::evalNodes(const QString &xpath) const
{
    HtmlSelection selection = select(xpath);
    // Missing documents and successful queries are not logged; in all cases the nodes gathered so
    // far are returned, empty unless selected.
    switch (selection.status) {
    case HtmlSelection::Status::Selected:
        break;
    case HtmlSelection::Status::NoDocument:
        break;
    case HtmlSelection::Status::NoContext:
        qCWarning(lcPortal, "Unable to create XPath context.");
        break;
    case HtmlSelection::Status::NotEvaluated:
        qCWarning(lcPortal, "Unable to evaluate XPath.");
        break;
    case HtmlSelection::Status::NoNodeSet:
        qCInfo(lcPortal, "Nodes was nil.");
        break;
    }
    return std::move(selection.nodes);
}

QList<HtmlElement> HtmlDocument::eval(const QString &xpath) const
{
    QList<HtmlElement> elements;
    // Each node is converted while this document still holds the tree.
    for (const HtmlNode &node : evalNodes(xpath))
        elements.append(node.toElement());
    return elements;
}

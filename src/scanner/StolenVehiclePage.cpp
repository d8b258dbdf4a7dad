/*
 * Extracts the stolen-vehicle fields from the archive's HTML answer. VM_XML_StolenVehicle parses
 * the page and selects nodes with one XPath union. It takes the note from the first node's first
 * child and six fields from the next six nodes: five by walking down first children, the last
 * across a node's children. Each field is collected in a FieldBuffer capped at kFieldBufferSize.
 * StolenVehiclePage::parse() runs the reader, cleans each field's whitespace and sets isStolen
 * from the chassis field.
 */
#include "scanner/StolenVehiclePage.h"

#include "core/Logging.h"

// The three alternatives are joined with "|", so the matches of all three come back as one node
// set in document order. The field indices used in read() rely on that order.
const char *const VM_XML_StolenVehicle::kResultXPath =
    "/html/body/div/table[2]/tr/td/table[4]/tbody/tr[2]/td/table/tbody/tr[2]/td[2]/table/tbody/tr/td/p/font[3]/em/strong"
    " | /html/body/div/table[2]/tr/td/table[4]/tbody/tr[2]/td/table/tbody/tr[2]/td[2]/table/tbody/tr/td/div/table/tr/td[2]/p"
    " | /html/body/div/table[2]/tr/td/table[4]/tbody/tr[2]/td/table/tbody/tr[2]/td[2]/table/tbody/tr/td/div/p";

namespace {

// Collects the pieces of one field into a buffer of fixed size. A piece that does not fit ends
// the collection; what was collected before it is kept.
class FieldBuffer
{
public:
    // False once the buffer is full (the piece was not taken).
    bool append(const QByteArray &content)
    {
        if (m_full)
            return false;
        const std::size_t length = std::size_t(content.size());
        // The text, one space and the terminator must fit.
        if (m_text.size() + length + 1 + 1 > VM_XML_StolenVehicle::kFieldBufferSize) {
            qCWarning(lcScanner, "XML_innerHTML - string too big!");
            // Once the buffer is full, later pieces are refused even when they would fit, so a
            // field never skips over a piece.
            m_full = true;
            return false;
        }
        m_text.append(content.constData(), length);
        m_text.push_back(' ');
        return true;
    }

    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
    bool m_full = false;
};

QString cleanText(const std::string &utf8)
{
    return StolenVehiclePage::cleanLineFeedsAndSpaces(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

} // namespace

VM_XML_StolenVehicle::VM_XML_StolenVehicle()
{
    qCDebug(lcScanner, "called VM_XML_StolenVehicle constructor");
}

VM_XML_StolenVehicle::~VM_XML_StolenVehicle()
{
    m_doc.reset();
    qCDebug(lcScanner, "called VM_XML_StolenVehicle destructor");
}

std::string VM_XML_StolenVehicle::firstChildWalk(const HtmlNode &node)
{
    FieldBuffer buffer;
    // Follows first children only: the node, its first child, that child's first child, and so on.
    // A node without content is skipped; the walk does not stop there.
    for (HtmlNode current = node; current; current = current.firstChild()) {
        const std::optional<QByteArray> content = current.content();
        if (content && !buffer.append(*content))
            break;
    }
    return buffer.take();
}

std::string VM_XML_StolenVehicle::siblingWalk(const HtmlNode &node)
{
    FieldBuffer buffer;
    // Takes the content of each child's first child, so the text comes from one level below each
    // child of the node.
    for (HtmlNode current = node.firstChild(); current; current = current.nextSibling()) {
        const std::optional<QByteArray> content = current.firstChild().content();
        if (content && !buffer.append(*content))
            break;
    }
    return buffer.take();
}

bool VM_XML_StolenVehicle::read(const QByteArray &page)
{
    if (page.isEmpty()) {
        qCWarning(lcScanner, "XPATH: Zero pointer for HTML.");
        return false;
    }
    // emplace replaces any document left from an earlier read() on the same reader.
    m_doc.emplace(HtmlDocument::parseQuietly(page));
    const HtmlSelection selection = m_doc->select(QString::fromLatin1(kResultXPath));
    switch (selection.status) {
    case HtmlSelection::Status::NoDocument:
        qCWarning(lcScanner, "XPATH: Unable to parse HTML file.");
        return false;
    case HtmlSelection::Status::NoContext:
        qCWarning(lcScanner, "XPATH: Unable to create XPath context.");
        return false;
    case HtmlSelection::Status::NotEvaluated:
        qCWarning(lcScanner, "XPATH: Unable to evaluate XPath.");
        return false;
    case HtmlSelection::Status::NoNodeSet:
    // A missing node set falls through to the empty check below, which fails the read.
    case HtmlSelection::Status::Selected:
        break;
    }
    const std::vector<HtmlNode> &nodes = selection.nodes;
    if (nodes.empty()) {
        qCDebug(lcScanner, "--------------------------");
        // The whole page is logged at debug level to show what the selection missed.
        qCDebug(lcScanner, "%s", page.constData());
        qCDebug(lcScanner, "--------------------------");
        qCWarning(lcScanner, "XPATH: Nodes was nil.");
        return false;
    }

    const std::optional<QByteArray> note = nodes[0].firstChild().content();
    if (!note)
        return false;
    // With fewer than seven nodes, the read fails and none of the fields is stored.
    if (nodes.size() < 7)
        return false;
    m_dataNote = note->toStdString();
    m_plate = firstChildWalk(nodes[1]);
    m_telaio = firstChildWalk(nodes[2]);
    m_model = firstChildWalk(nodes[3]);
    m_manufacturer = firstChildWalk(nodes[4]);
    m_type = firstChildWalk(nodes[5]);
    m_report = siblingWalk(nodes[6]);
    return true;
}

StolenVehiclePage::StolenVehiclePage(const QByteArray &contentData)
    : HtmlPage(contentData)
{
}

std::optional<StolenVehiclePageData> StolenVehiclePage::parse()
{
    // The record is reset first, so a failed parse leaves an empty record in m_pageData.
    m_pageData = StolenVehiclePageData();
    VM_XML_StolenVehicle reader;
    if (!reader.read(contentData()))
        return std::nullopt;

    m_pageData.datiPervenuti = cleanText(reader.dataNote());
    m_pageData.plate = cleanText(reader.plate());
    m_pageData.telaio = cleanText(reader.telaio());
    m_pageData.model = cleanText(reader.model());
    m_pageData.manufacturer = cleanText(reader.manufacturer());
    m_pageData.type = cleanText(reader.type());
    m_pageData.report = cleanText(reader.report());
    // isStolen depends only on the chassis field: an answer that has a plate but an empty chassis
    // field reads as not stolen.
    m_pageData.isStolen = !m_pageData.telaio->isEmpty();
    return m_pageData;
}

QString StolenVehiclePage::cleanLineFeedsAndSpaces(const QString &text)
{
    QString cleaned = text;
    // CR-LF pairs are removed outright, not turned into spaces. Tabs then become spaces, and space
    // runs collapse to one with no space at either end: "\tX  Y\r\nZ " becomes "X YZ".
    cleaned.remove(QStringLiteral("\r\n"));
    cleaned.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return cleaned.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

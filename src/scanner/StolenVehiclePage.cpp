#include "scanner/StolenVehiclePage.h"

#include "core/Logging.h"

#include <cstring>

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
    bool append(const xmlChar *content)
    {
        if (m_full)
            return false;
        const std::size_t length = std::strlen(reinterpret_cast<const char *>(content));
        // The text, one space and the terminator must fit.
        if (m_text.size() + length + 1 + 1 > VM_XML_StolenVehicle::kFieldBufferSize) {
            qCWarning(lcScanner, "XML_innerHTML - string too big!");
            m_full = true;
            return false;
        }
        m_text.append(reinterpret_cast<const char *>(content), length);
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
    xmlInitParser();
    qCDebug(lcScanner, "called VM_XML_StolenVehicle constructor");
}

VM_XML_StolenVehicle::~VM_XML_StolenVehicle()
{
    if (m_result) {
        xmlXPathFreeObject(m_result);
        m_result = nullptr;
    }
    if (m_context) {
        xmlXPathFreeContext(m_context);
        m_context = nullptr;
    }
    if (m_doc) {
        xmlFreeDoc(m_doc);
        m_doc = nullptr;
    }
    qCDebug(lcScanner, "called VM_XML_StolenVehicle destructor");
}

std::string VM_XML_StolenVehicle::firstChildWalk(xmlNodePtr node)
{
    FieldBuffer buffer;
    for (xmlNodePtr current = node; current; current = current->children) {
        if (current->content && !buffer.append(current->content))
            break;
    }
    return buffer.take();
}

std::string VM_XML_StolenVehicle::siblingWalk(xmlNodePtr node)
{
    FieldBuffer buffer;
    for (xmlNodePtr current = node->children; current; current = current->next) {
        if (current->children && current->children->content && !buffer.append(current->children->content))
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
    m_doc = htmlReadMemory(page.constData(), int(page.size()), "", nullptr,
                           HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!m_doc) {
        qCWarning(lcScanner, "XPATH: Unable to parse HTML file.");
        return false;
    }
    m_context = xmlXPathNewContext(m_doc);
    if (!m_context) {
        qCWarning(lcScanner, "XPATH: Unable to create XPath context.");
        return false;
    }
    m_result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(kResultXPath), m_context);
    if (!m_result) {
        qCWarning(lcScanner, "XPATH: Unable to evaluate XPath.");
        return false;
    }
    const xmlNodeSetPtr nodes = m_result->nodesetval;
    if (!nodes || nodes->nodeNr == 0) {
        qCDebug(lcScanner, "--------------------------");
        qCDebug(lcScanner, "%s", page.constData());
        qCDebug(lcScanner, "--------------------------");
        qCWarning(lcScanner, "XPATH: Nodes was nil.");
        return false;
    }

    const xmlNodePtr noteNode = nodes->nodeTab[0];
    if (!noteNode || !noteNode->children || !noteNode->children->content)
        return false;
    if (nodes->nodeNr < 7)
        return false;
    m_dataNote = noteNode->children->content;
    m_plate = firstChildWalk(nodes->nodeTab[1]);
    m_telaio = firstChildWalk(nodes->nodeTab[2]);
    m_model = firstChildWalk(nodes->nodeTab[3]);
    m_manufacturer = firstChildWalk(nodes->nodeTab[4]);
    m_type = firstChildWalk(nodes->nodeTab[5]);
    m_report = siblingWalk(nodes->nodeTab[6]);
    return true;
}

StolenVehiclePage::StolenVehiclePage(const QByteArray &contentData)
    : HtmlPage(contentData)
{
}

std::optional<StolenVehiclePageData> StolenVehiclePage::parse()
{
    m_pageData = StolenVehiclePageData();
    VM_XML_StolenVehicle reader;
    if (!reader.read(contentData()))
        return std::nullopt;

    m_pageData.datiPervenuti = cleanLineFeedsAndSpaces(QString::fromUtf8(reinterpret_cast<const char *>(reader.dataNote())));
    m_pageData.plate = cleanText(reader.plate());
    m_pageData.telaio = cleanText(reader.telaio());
    m_pageData.model = cleanText(reader.model());
    m_pageData.manufacturer = cleanText(reader.manufacturer());
    m_pageData.type = cleanText(reader.type());
    m_pageData.report = cleanText(reader.report());
    m_pageData.isStolen = !m_pageData.telaio->isEmpty();
    return m_pageData;
}

QString StolenVehiclePage::cleanLineFeedsAndSpaces(const QString &text)
{
    QString cleaned = text;
    cleaned.remove(QStringLiteral("\r\n"));
    cleaned.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return cleaned.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

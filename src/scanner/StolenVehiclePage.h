#pragma once

#include "web/HtmlPage.h"
#include "scanner/StolenVehiclePageData.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

// Reader of one stolen-vehicle answer page: the parsed document and the seven texts read from it.
// One reader serves one parse and frees the document when it goes away.
class VM_XML_StolenVehicle
{
public:
    // The texts are collected in buffers of this many bytes, terminator included.
    static constexpr std::size_t kFieldBufferSize = 1000;

    VM_XML_StolenVehicle();
    ~VM_XML_StolenVehicle();
    VM_XML_StolenVehicle(const VM_XML_StolenVehicle &) = delete;
    VM_XML_StolenVehicle &operator=(const VM_XML_StolenVehicle &) = delete;

    // Parses the page and reads the seven texts; false when the page holds no result.
    bool read(const QByteArray &page);

    // The texts as read, in UTF-8 and before any cleaning. The note is the character data of the
    // first child of the first match.
    const std::string &dataNote() const { return m_dataNote; }
    const std::string &plate() const { return m_plate; }
    const std::string &telaio() const { return m_telaio; }
    const std::string &model() const { return m_model; }
    const std::string &manufacturer() const { return m_manufacturer; }
    const std::string &type() const { return m_type; }
    const std::string &report() const { return m_report; }

    // The XPath whose matches carry the note, the five vehicle fields and the report, in that
    // document order.
    static const char *const kResultXPath;

private:
    // The character data met going down from `node` through first children.
    static std::string firstChildWalk(const HtmlNode &node);
    // The character data of the first children of `node`'s children (text lying directly in
    // `node` is not taken).
    static std::string siblingWalk(const HtmlNode &node);

    std::optional<HtmlDocument> m_doc;

    std::string m_dataNote;
    std::string m_plate;
    std::string m_telaio;
    std::string m_model;
    std::string m_manufacturer;
    std::string m_type;
    std::string m_report;
};

// Parser of the archive's answer page. It reads the page through its own reader, which walks the
// document's nodes and their untrimmed character data rather than the trimmed element texts of
// the shared page model.
class StolenVehiclePage : public HtmlPage
{
public:
    explicit StolenVehiclePage(const QByteArray &contentData);

    // The record read from the page, or nothing when the page does not hold a result.
    std::optional<StolenVehiclePageData> parse();

    // Removes CR LF pairs (joining the words around them), turns tabs into spaces and collapses
    // runs of spaces; the result has no leading or trailing space. Lone CR or LF stay.
    static QString cleanLineFeedsAndSpaces(const QString &text);

    const StolenVehiclePageData &pageData() const { return m_pageData; }

private:
    StolenVehiclePageData m_pageData;
};

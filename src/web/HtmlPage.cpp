/*
 * Gives each page parser one HtmlDocument, parsed from the page bytes on first use and kept, and
 * runs XPath queries on it.
 */
#include "web/HtmlPage.h"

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

#pragma once

#include "web/HtmlDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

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

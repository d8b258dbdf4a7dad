#pragma once

#include "web/HtmlPage.h"
#include "records/BolloByPlatePageData.h"

#include <optional>

// Reads the revenue agency's answer page into a tax record. The vehicle data are the 18 result
// spans; the deadline, validity and amounts come from the payment table, whose rows have as many
// cells as the table has header cells minus one.
class BolloInfoByPlatePage : public HtmlPage
{
public:
    explicit BolloInfoByPlatePage(QByteArray contentData) : HtmlPage(std::move(contentData)) {}

    // The record, or none when the page is not a readable answer page.
    std::optional<BolloByPlatePageData> parse();

    const BolloByPlatePageData &pageData() const { return m_pageData; }

private:
    bool fill();

    BolloByPlatePageData m_pageData;
};

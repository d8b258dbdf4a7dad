#pragma once

#include "records/DriverRecords.h"
#include "web/HtmlPage.h"

#include <optional>

// The portal's points-statement page: licence holder data and points history.
class DriverLicenseHistoryPage : public HtmlPage
{
public:
    using HtmlPage::HtmlPage;

    // The record, or nothing when the driver table or the history table is not as expected.
    std::optional<DriverLicenseHistoryPageData> parse();

    const DriverLicenseHistoryPageData &pageData() const { return m_pageData; }

private:
    bool parseAdditionalDriverData();
    bool parseHistoryData();

    DriverLicenseHistoryPageData m_pageData;
};

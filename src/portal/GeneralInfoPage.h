#pragma once

#include "records/DriverRecords.h"
#include "web/HtmlPage.h"

#include <optional>

// The portal's overview page: points balance, vehicles and inspection centres.
class GeneralInfoPage : public HtmlPage
{
public:
    using HtmlPage::HtmlPage;

    // The record, or nothing when the points table or the centre table is not as expected.
    std::optional<GeneralInfoPageData> parse();

    // The address of the points statement linked from the overview page: the "href" of the one
    // anchor with id "linkEstrattoConto"; nothing when there is no such anchor or several.
    static std::optional<QString> getLinkForEstrattoConto(const QByteArray &contentData);

    const GeneralInfoPageData &pageData() const { return m_pageData; }

private:
    bool parseVehicleInfos();
    bool parseDriverLicenseInfos();
    bool parseAssistanceCenters();

    GeneralInfoPageData m_pageData;
};

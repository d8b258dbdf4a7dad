// The portal's overview page, as the portal session hands it over: the page bytes, then parse()
// and the lookup of the statement link; a record read is also turned into what the app keeps.
#include "FuzzQt.h"

#include "portal/GeneralInfoPage.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    motorina_fuzz::ensureQtApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    GeneralInfoPage page(bytes);
    const auto record = page.parse();
    if (record) {
        // A readable page has a points balance the licence can hold.
        if (record->driverLicensePoints < 0 || record->driverLicensePoints > 30)
            std::abort();
        // What the app stores and shows of the record.
        (void)record->toJson();
        (void)record->description();
    }
    (void)GeneralInfoPage::getLinkForEstrattoConto(bytes);
    return 0;
}

// The portal's overview page, as the portal session hands it over: the page bytes, then parse()
// and the lookup of the statement link.
#include "FuzzQt.h"

#include "portal/GeneralInfoPage.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    motorina_fuzz::ensureQtApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    GeneralInfoPage page(bytes);
    const auto record = page.parse();
    if (record)
        (void)page.pageData();
    (void)GeneralInfoPage::getLinkForEstrattoConto(bytes);
    return 0;
}

// The portal's points-statement page: the page bytes, then parse(); a record read is also turned
// into what the app keeps.
#include "FuzzQt.h"

#include "portal/DriverLicenseHistoryPage.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    motorina_fuzz::ensureQtApplication();
    DriverLicenseHistoryPage page(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    const auto record = page.parse();
    if (record) {
        (void)record->toJson();
        (void)record->description();
    }
    return 0;
}

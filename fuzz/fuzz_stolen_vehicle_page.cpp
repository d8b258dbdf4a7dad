// The stolen-vehicle archive's answer page: the page bytes, then parse(), which reads the page
// through its own fixed-size field buffers.
#include "FuzzQt.h"

#include "scanner/StolenVehiclePage.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    motorina_fuzz::ensureQtApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    StolenVehiclePage page(bytes);
    (void)page.parse();
    // The cleaning step on arbitrary text, as the parser applies it to every field.
    (void)StolenVehiclePage::cleanLineFeedsAndSpaces(QString::fromUtf8(bytes));
    return 0;
}

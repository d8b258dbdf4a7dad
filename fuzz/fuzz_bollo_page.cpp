// The revenue agency's answer page of a tax lookup by plate: the page bytes, then parse().
#include "FuzzQt.h"

#include "tax/BolloInfoByPlatePage.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    motorina_fuzz::ensureQtApplication();
    BolloInfoByPlatePage page(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    (void)page.parse();
    return 0;
}

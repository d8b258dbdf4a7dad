// The stolen-vehicle archive's answer page: the page bytes, then parse(), which reads the page
// through its own fixed-size field buffers.
#include "FuzzQt.h"

#include "scanner/StolenVehiclePage.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    motorina_fuzz::ensureQtApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    StolenVehiclePage page(bytes);
    (void)page.parse();

    // The reader underneath: the texts walked from the nodes stay within their buffers.
    VM_XML_StolenVehicle reader;
    if (reader.read(bytes)) {
        for (const std::string *text : {&reader.plate(), &reader.telaio(), &reader.model(), &reader.manufacturer(),
                                        &reader.type(), &reader.report()}) {
            if (text->size() + 1 > VM_XML_StolenVehicle::kFieldBufferSize)
                std::abort();
        }
    }
    // The cleaning step on arbitrary text, as the parser applies it to every field.
    (void)StolenVehiclePage::cleanLineFeedsAndSpaces(QString::fromUtf8(bytes));
    return 0;
}

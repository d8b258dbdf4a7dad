// The cost-log import: CSV bytes read from a device into entries, against the seven categories
// a new database is seeded with.
#include "FuzzQt.h"

#include "costs/CostsCsv.h"
#include "records/MaintenanceTask.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QList<MaintenanceTaskType> seededCategories()
{
    const char *const names[] = {"Carburante", "Lavaggio Macchina", "Meccanica/Carrozzeria", "Multe",
                                 "Parcheggio", "Tasse/Assicurazione", "Altro"};
    QList<MaintenanceTaskType> categories;
    int id = 1;
    for (const char *name : names) {
        MaintenanceTaskType type;
        type._id = id++;
        type.name = QString::fromUtf8(name);
        type.isSystemType = 1;
        categories.append(type);
    }
    return categories;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    motorina_fuzz::ensureQtApplication();
    static const QList<MaintenanceTaskType> categories = seededCategories();

    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QBuffer device(&bytes);
    if (!device.open(QIODevice::ReadOnly))
        std::abort();
    QList<MaintenanceTask> tasks;
    QString error;
    const bool ok = CostsCsv::parse(&device, categories, &tasks, &error);
    // A refused file names the line at fault and hands out no entry.
    if (!ok && (!error.startsWith(QStringLiteral("Riga ")) || !tasks.isEmpty()))
        std::abort();
    return 0;
}

/*
 * Converts a plate's cost entries to and from CSV. Export writes the header and then one line per
 * entry from DbManager's export walk, either into one string or in 64 KiB blocks through
 * QSaveFile. Import reads records with CsvReader, checks every field of every line before
 * returning anything, and stops at the first bad line with a "Riga N" message. importFromFile then
 * stores all parsed entries in one transaction, creating the plate's vehicle first when needed.
 */
#include "costs/CostsCsv.h"

#include "core/CsvReader.h"
#include "costs/CostLog.h"
#include "records/CostFormat.h"
#include "core/LocalTime.h"
#include "store/DbManager.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace {

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Quotes a field only when it needs it: a"b becomes "a""b", and plain text is written unchanged.
QString quoted(const QString &field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\n'))
        && !field.contains(QLatin1Char('\r')))
        return field;
    QString escaped = field;
    escaped.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Accepts a decimal comma, so "1,5" reads as 1.5, but "1.000,5" becomes "1.000.5" and is rejected.
// 1e39 fits a double but overflows a float, so it is refused.
bool readNumber(QString text, double *value)
{
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *value = text.toDouble(&ok);
    // Stored in single precision: a number that does not fit is no number.
    return ok && std::isfinite(*value) && std::isfinite(static_cast<float>(*value));
}

// The fuel category: its entries feed the consumption analysis, which divides by the price.
constexpr int kFuelCategoryId = 1;

} // namespace

QString CostsCsv::header()
{
    return QStringLiteral("data,categoria,km,costo,prezzo_litro,pieno,note");
}

namespace {

// One entry as a CSV line with its line end.
QString exportLine(const MaintenanceTask &task)
{
    // Local time with its offset, so that the hour repeated when summer time ends reads back right.
    const QDateTime when = LocalTime::fromSeconds(task._date.value_or(0));
    // A missing km, cost or date is written as 0.
    const QStringList fields = {
        when.toString(Qt::ISODate),
        task.taskTypeName,
        QString::number(task.kms.value_or(0)),
        CostFormat::fixed(task.cost.value_or(0), 2),
        // No price recorded (stored as a negative number): an empty field.
        task.costPerUnit.value_or(-1) < 0 ? QString() : CostFormat::fixed(*task.costPerUnit, 3),
        task.isFull.value_or(false) ? QStringLiteral("1") : QStringLiteral("0"),
        task.notes,
    };
    QStringList line;
    for (const QString &field : fields)
        line << quoted(field);
    return line.join(QLatin1Char(',')) + QLatin1Char('\n');
}

} // namespace

QString CostsCsv::exportText(const QString &plate, int *count)
{
    int written = 0;
    QString text = header() + QLatin1Char('\n');
    DbManager::instance()->forEachMaintenanceTaskForExport(plate, [&](const MaintenanceTask &task) {
        text += exportLine(task);
        ++written;
    });
    if (count)
        *count = written;
    return text;
}

bool CostsCsv::exportToFile(const QString &plate, const QString &path, QString *error, int *count)
{
    int written = 0;
    // QSaveFile writes to a temporary file and replaces path only on commit(), so a failure leaves
    // any earlier file untouched.
    QSaveFile file(path);
    // An open failure is only remembered: the walk still runs and counts, but nothing is written
    // and the call fails at the end.
    bool ok = file.open(QIODevice::WriteOnly);
    // Written in blocks, so that the whole text is never held at once.
    QByteArray block = (header() + QLatin1Char('\n')).toUtf8();
    constexpr qsizetype kBlockSize = 1 << 16;
    DbManager::instance()->forEachMaintenanceTaskForExport(plate, [&](const MaintenanceTask &task) {
        block += exportLine(task).toUtf8();
        ++written;
        // Flushes once at least 65536 bytes are buffered, so a block may run past that by up to
        // one line.
        if (ok && block.size() >= kBlockSize) {
            ok = file.write(block) == block.size();
            block.clear();
        }
    });
    // Commits only if every write succeeded; otherwise nothing replaces path.
    ok = ok && file.write(block) == block.size() && file.commit();
    if (!ok) {
        if (error)
            *error = QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, file.errorString());
        return false;
    }
    // count is set only on success.
    if (count)
        *count = written;
    return true;
}

bool CostsCsv::parse(const QString &text, const QList<MaintenanceTaskType> &categories,
                     QList<MaintenanceTask> *tasks, QString *error)
{
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return parse(&buffer, categories, tasks, error);
}

bool CostsCsv::parse(QIODevice *device, const QList<MaintenanceTaskType> &categories,
                     QList<MaintenanceTask> *tasks, QString *error)
{
    auto fail = [error](int line, const QString &why) {
        if (error)
            *error = QStringLiteral("Riga %1: %2").arg(line).arg(why);
        return false;
    };
    CsvReader reader(device);
    auto readError = [&] {
        return fail(reader.lineNumber(), reader.error() == CsvReader::UnterminatedQuote
                                             ? QStringLiteral("virgolette non chiuse")
                                             : QStringLiteral("riga troppo lunga"));
    };
    QStringList fields;
    if (!reader.readRecord(&fields)) {
        if (reader.error() != CsvReader::NoError)
            return readError();
        return fail(1, QStringLiteral("intestazione attesa \"%1\"").arg(header()));
    }
    // The header is compared after rejoining the fields, trimming the ends and lowering the case,
    // so a capitalised header line is also accepted.
    if (fields.join(QLatin1Char(',')).trimmed().toLower() != header())
        return fail(reader.lineNumber(), QStringLiteral("intestazione attesa \"%1\"").arg(header()));

    QList<MaintenanceTask> parsed;
    while (reader.readRecord(&fields)) {
        const int line = reader.lineNumber();
        if (fields.size() != 7)
            return fail(line, QStringLiteral("attesi 7 campi, trovati %1").arg(fields.size()));
        MaintenanceTask task;

        const QString dateText = fields.at(0).trimmed();
        QDateTime when;
        // Example: "2012-03-01" matches this first form and is stored as noon local time.
        // "2012-03-01 08:30:15" fails it and matches the second form, and a value with a UTC
        // offset falls through to ISO parsing.
        const QDate day = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            when = QDateTime(day, QTime(12, 0));
        if (!when.isValid())
            when = QDateTime::fromString(dateText, kDateTimeFormat);
        if (!when.isValid())
            when = QDateTime::fromString(dateText, Qt::ISODate);
        if (!when.isValid())
            return fail(line, QStringLiteral("data non valida \"%1\"").arg(dateText));
        // Stored as seconds since the epoch, with milliseconds kept as the fraction.
        task._date = double(when.toMSecsSinceEpoch()) / 1000.0;

        const QString categoryText = fields.at(1).trimmed();
        bool isId = false;
        // A field that parses as an integer is matched only by id, never by name, so a category
        // whose name is only digits cannot be given by name.
        const int categoryId = categoryText.toInt(&isId);
        for (const MaintenanceTaskType &type : categories) {
            if ((isId && type._id == categoryId) || (!isId && type.name.compare(categoryText, Qt::CaseInsensitive) == 0)) {
                CostLog::setCategory(task, type);
                break;
            }
        }
        // When no category matched, taskTypeId stays unset and the line is rejected.
        if (!task.taskTypeId)
            return fail(line, QStringLiteral("categoria sconosciuta \"%1\"").arg(categoryText));

        bool ok = false;
        // Whole non-negative numbers only: "12.5" and "-3" are both rejected.
        const qint64 kms = fields.at(2).trimmed().toLongLong(&ok);
        if (!ok || kms < 0)
            return fail(line, QStringLiteral("km non validi \"%1\"").arg(fields.at(2)));
        task.kms = kms;

        double cost = 0;
        if (!readNumber(fields.at(3), &cost))
            return fail(line, QStringLiteral("costo non valido \"%1\"").arg(fields.at(3)));
        task.cost = cost;

        // -1 stands for no price and is kept when the field is empty.
        double price = -1;
        if (!fields.at(4).trimmed().isEmpty() && !readNumber(fields.at(4), &price))
            return fail(line, QStringLiteral("prezzo al litro non valido \"%1\"").arg(fields.at(4)));
        // An empty field (-1) or 0 fails for fuel, while other categories accept both.
        if (task.taskTypeId == kFuelCategoryId && !(price > 0))
            return fail(line, QStringLiteral("prezzo al litro mancante o non positivo per il carburante \"%1\"")
                                  .arg(fields.at(4)));
        task.costPerUnit = price;

        const QString full = fields.at(5).trimmed().toLower();
        // Compared after lowering the case, so "SI" and "True" also read as full, and an empty
        // field means not full.
        if (full == QLatin1String("1") || full == QStringLiteral("sì") || full == QLatin1String("si")
            || full == QLatin1String("true"))
            task.isFull = true;
        else if (full.isEmpty() || full == QLatin1String("0") || full == QLatin1String("no")
                 || full == QLatin1String("false"))
            task.isFull = false;
        else
            return fail(line, QStringLiteral("serbatoio pieno non valido \"%1\"").arg(fields.at(5)));

        // Notes are kept untrimmed.
        task.notes = fields.at(6);
        // The id is reset to 0; importFromFile sets the plate.
        task._id = 0;
        parsed.append(task);
    }
    // readRecord returns false both at the end and on an error, so the error is checked after the
    // loop. *tasks changes only when every line passed.
    if (reader.error() != CsvReader::NoError)
        return readError();
    *tasks = parsed;
    return true;
}

int CostsCsv::importFromFile(const QString &plate, const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Impossibile leggere il file %1: %2").arg(path, file.errorString());
        return -1;
    }
    DbManager *db = DbManager::instance();
    QList<MaintenanceTask> tasks;
    // Parsing finishes before the transaction starts, so a bad line writes nothing.
    if (!parse(&file, db->getMaintenanceTaskTypes(), &tasks, error))
        return -1;
    // All rows or none: one transaction (which also makes a large file quick to store).
    int added = 0;
    const bool stored = db->inTransaction("Importing costs", [&] {
        // The vehicle is created only when there are entries, so an empty file adds 0 entries and
        // creates no vehicle.
        if (!tasks.isEmpty() && !CostLog::ensureVehicle(plate))
            return false;
        for (MaintenanceTask &task : tasks)
            task.vehiclePlate = plate;
        if (!db->insertMaintenanceTasks(tasks))
            return false;
        added = int(tasks.size());
        return true;
    });
    if (!stored) {
        if (error)
            *error = QStringLiteral("Salvataggio non riuscito: nessun costo importato");
        return -1;
    }
    return added;
}

#pragma once

#include "records/MaintenanceTask.h"
#include "records/MaintenanceVehicle.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// What the cost screens share: the Italian number and date formats, the images of categories and
// vehicles, and the number input rule of the editable cells.
namespace CostsUi {

// The screens' locale: Italian (comma as decimal separator, Italian month names).
QLocale locale();

// An image the app carries, by file name (qrc:/images/...).
QString imageUrl(const QString &fileName);

// The picture of a vehicle in a list row `row`: its photo when it has one, otherwise a category
// image (motorbike, truck or car, varied by row).
QString vehiclePicture(const MaintenanceVehicle &vehicle, int row);

// A date in the locale's medium style ("10 mar 2012"), local time.
QString mediumDate(double secondsSinceEpoch);

// Whether `text` can be read in full as a decimal number without sign, grouping or exponent
// ("12,5"; "12," while typing), and fits single precision.
bool isNumberText(const QString &text);
// The value of such a text; 0 for an empty text or one that is not a number.
double numberValue(const QString &text);
// A number with at most `decimals` decimals ("12,5"), or exactly `decimals` when `exact`.
QString numberText(double value, int decimals, bool exact);

} // namespace CostsUi

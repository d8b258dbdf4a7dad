#include "ui/costs/NumberOnlyValidator.h"

#include "ui/costs/CostsUi.h"

QValidator::State NumberOnlyValidator::validate(QString &input, int &) const
{
    // An empty text, or one ending in the separator while it is typed, is taken as it is (the
    // field reports the end of editing only for an acceptable text).
    return CostsUi::isNumberText(input) ? Acceptable : Invalid;
}

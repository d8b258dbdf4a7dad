#include "ui/UiRegistry.h"

#include <QtQml>

void registerUiTypes()
{
    // One line per view model, grouped by subsystem:
    //   qmlRegisterType<ViolationsViewController>("Motorina", 1, 0, "ViolationsViewController");
}

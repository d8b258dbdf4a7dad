/*
 * Registers the QML view-model classes under the module "Motorina" version 1.0, each with its C++
 * class name as its QML type name.
 */
#include "ui/UiRegistry.h"

#include "ui/about/AboutVomelViewController.h"
#include "ui/about/OtherApplications.h"
#include "ui/reference/ModulisticaViewController.h"
#include "ui/reference/ViolationDetailViewController.h"
#include "ui/reference/ViolationsViewController.h"

#include <QtQml>

// Must run before any QML that imports Motorina is loaded, since the engine resolves these names
// only once they are registered.
void registerUiTypes()
{
    // One line per view model, grouped by subsystem:
    //   qmlRegisterType<ViolationsViewController>("Motorina", 1, 0, "ViolationsViewController");
    qmlRegisterType<ViolationsViewController>("Motorina", 1, 0, "ViolationsViewController");
    qmlRegisterType<ViolationDetailViewController>("Motorina", 1, 0, "ViolationDetailViewController");
    qmlRegisterType<ModulisticaViewController>("Motorina", 1, 0, "ModulisticaViewController");
    qmlRegisterType<AboutVomelViewController>("Motorina", 1, 0, "AboutVomelViewController");
    qmlRegisterType<OtherApplications>("Motorina", 1, 0, "OtherApplications");
}

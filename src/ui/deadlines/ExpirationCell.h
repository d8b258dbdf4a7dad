#pragma once

#include "records/Expiration.h"

#include <QString>
#include <QVariantMap>

// What a deadline cell shows: the band of its urgency class with the action over it, the
// description below, and for an automatic deadline the tip that it cannot be edited. The QML
// cell ExpirationCell.qml draws one of these maps.
namespace ExpirationCell {

inline constexpr int kHeight = 130;

// The band image of an urgency class ("exp_cell_footer_....png").
QString bandImageName(int status);
// "Non puoi modificare questa scadenza" for an automatic deadline, empty for the user's own.
QString tipText(const Expiration &expiration);

// {identifier, description, action, tip, band (image name), status, setByUser, completed}
QVariantMap cellData(const Expiration &expiration);

} // namespace ExpirationCell

/*
 * Turns an Expiration into the map a deadline cell draws, picking the band image from its urgency
 * status.
 */
#include "ui/deadlines/ExpirationCell.h"

namespace ExpirationCell {

QString bandImageName(int status)
{
    switch (status) {
    case Expiration::Warning:
        return QStringLiteral("exp_cell_footer_warning.png");
    case Expiration::Urgent:
        return QStringLiteral("exp_cell_footer_urgent.png");
    case Expiration::Expired:
        return QStringLiteral("exp_cell_footer_expired_2.png");
    case Expiration::Completed:
        return QStringLiteral("exp_cell_footer_expired.png");
    default:
        // Any status not listed above takes the no-warning band.
        return QStringLiteral("exp_cell_footer_nowarning.png");
    }
}

QString tipText(const Expiration &expiration)
{
    // A deadline of the user's gets an empty tip.
    return expiration.setByUser() ? QString() : QStringLiteral("Non puoi modificare questa scadenza");
}

QVariantMap cellData(const Expiration &expiration)
{
    // The raw status travels beside its band image, so QML can style by either.
    return {
        {"identifier", expiration.identifier()},
        {"description", expiration.description()},
        {"action", expiration.action()},
        {"tip", tipText(expiration)},
        {"band", bandImageName(expiration.status())},
        {"status", expiration.status()},
        {"setByUser", expiration.setByUser()},
        {"completed", expiration.isCompleted()},
    };
}

} // namespace ExpirationCell

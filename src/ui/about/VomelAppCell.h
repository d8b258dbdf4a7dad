#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

// One app of the maker in the other-apps list: name, description, icon, free badge and its page.
class VomelAppCell
{
public:
    static constexpr int rowHeight = 75;

    static QVariantMap CreateCustomAppCellWithTitle(const QString &title, const QString &subtitle, const QString &icon,
                                                    const QUrl &link, bool isFree);
};

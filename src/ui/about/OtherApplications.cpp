/*
 * Backs the other-apps screen. The constructor reads the app list bundled in the resources once
 * and turns it into cell maps, and selectRow() opens the page stored in the chosen cell. When the
 * resource cannot be opened, the list stays empty and only a warning is logged.
 */
#include "ui/about/OtherApplications.h"

#include "core/Logging.h"
#include "core/PageViewReporter.h"
#include "ui/about/VomelAppCell.h"
#include "ui/common/AppLinks.h"
#include "ui/common/UrlOpener.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

OtherApplications::OtherApplications(QObject *parent)
    : QObject(parent)
{
    QFile file(QStringLiteral(":/about/other_apps.json"));
    if (file.open(QIODevice::ReadOnly))
        m_cells = cellsFromJson(file.readAll());
    else
        qCWarning(lcUi, "Other apps list not found");
}

int OtherApplications::rowHeight() const
{
    return VomelAppCell::rowHeight;
}

QVariantList OtherApplications::cellsFromJson(const QByteArray &json)
{
    QVariantList cells;
    // Malformed JSON or a missing "apps" key yields an empty array, so the result is an empty list
    // rather than an error.
    const QJsonArray apps = QJsonDocument::fromJson(json).object().value(QStringLiteral("apps")).toArray();
    for (const QJsonValue &value : apps) {
        const QJsonObject app = value.toObject();
        const QString name = app.value(QStringLiteral("name")).toString();
        // Entries without a name are skipped. Other missing fields become empty text or false.
        if (name.isEmpty())
            continue;
        cells.append(VomelAppCell::CreateCustomAppCellWithTitle(
            name, app.value(QStringLiteral("description")).toString(), app.value(QStringLiteral("icon")).toString(),
            AppLinks::makerAppPage(app.value(QStringLiteral("link")).toString()),
            app.value(QStringLiteral("free")).toBool()));
    }
    return cells;
}

void OtherApplications::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("OtherApplications"));
}

void OtherApplications::selectRow(int index)
{
    // The index is checked against the same list the screen shows, so a negative or stale index
    // does nothing.
    if (index < 0 || index >= m_cells.size())
        return;
    openLink(m_cells.at(index).toMap().value(QStringLiteral("linkURL")).toUrl());
}

void OtherApplications::openLink(const QUrl &url)
{
    if (!UrlOpener::open(url))
        emit alert(UrlOpener::failureTitle(), UrlOpener::failureMessage(url));
}

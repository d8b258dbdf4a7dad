#pragma once

#include "ui/portal/RecordListViewController.h"

// The points history of the licence: one row per event with its description, cause, date and
// points delta (negative in red, zero or positive in green with a "+").
class DriverLicensePointsHistoryViewController : public RecordListViewController
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DriverLicensePointsHistoryViewModel)
public:
    explicit DriverLicensePointsHistoryViewController(QObject *parent = nullptr);
    QString title() const override { return QStringLiteral("Punti patente"); }
    QString sectionHeader() const override { return QStringLiteral("Cronologia"); }

    // "-3" or "+2" ("+0" for zero), and its colour.
    static QString deltaText(int delta);
    static QString deltaColour(int delta);

protected:
    QList<QVariantMap> rows() const override;
    DriverRecordsMail::Mail mail() const override;
};

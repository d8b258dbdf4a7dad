#pragma once

#include "ui/portal/RecordListViewController.h"

// The inspection centres of the profile; a row opens the centre's detail.
class AssistanceCentersListViewController : public RecordListViewController
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AssistanceCentersListViewModel)
public:
    explicit AssistanceCentersListViewController(QObject *parent = nullptr);
    QString title() const override { return QStringLiteral("Centri Revisione"); }
    void selectRow(int index) override;

protected:
    QList<QVariantMap> rows() const override;
    DriverRecordsMail::Mail mail() const override;
};

#pragma once

#include <QValidator>
#include <QtQml/qqmlregistration.h>

// The input rule of a numbers-only editable cell: a change is taken only when the resulting text
// is empty or reads in full as a decimal number in the screens' locale (comma as separator).
class NumberOnlyValidator : public QValidator
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit NumberOnlyValidator(QObject *parent = nullptr) : QValidator(parent) {}
    State validate(QString &input, int &pos) const override;
};

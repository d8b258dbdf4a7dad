#pragma once

#include "ui/common/RowListModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The vehicle colour list: one row per colour with its swatch, the chosen one checked. Choosing
// a row moves the check mark and tells the caller the colour's name.
class ColorPicker : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ColorPickerModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(QString selectedName READ selectedName WRITE setSelectedName NOTIFY selectedNameChanged)
    Q_PROPERTY(int checkedIndex READ checkedIndex NOTIFY selectedNameChanged)
    Q_PROPERTY(int rowHeight READ rowHeight CONSTANT)
public:
    explicit ColorPicker(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Colore"); }
    RowListModel *rowModel() { return &m_rowModel; }
    QString selectedName() const { return m_selectedName; }
    void setSelectedName(const QString &name);
    int checkedIndex() const;
    int rowHeight() const { return 50; }

    Q_INVOKABLE void viewWillAppear();
    // Choosing row `index`: the check mark moves there, colorPicked tells its name, then close.
    Q_INVOKABLE void selectRow(int index);

signals:
    void selectedNameChanged();
    void colorPicked(const QString &name);
    void close();

private:
    void reload();

    RowListModel m_rowModel;
    QString m_selectedName;
};

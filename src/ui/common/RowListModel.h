#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The rows of a list screen as a list model: one map of texts per row (title, detail, ...), seen
// by a delegate as `modelData` (the title also as `display`). A view model keeps one for the
// life of its screen and gives it new rows; the view keeps its header, footer and focus.
class RowListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Rows come from the screen's view model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit RowListModel(QObject *parent = nullptr);

    void setRows(const QList<QVariantMap> &rows);
    // The same from a list of maps (the form the view models build their rows in).
    void setRows(const QVariantList &rows);
    // Replaces one row in place (the view keeps its delegates, focus and position).
    void setRow(int row, const QVariantMap &values);
    const QList<QVariantMap> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    // The map of one row (empty out of range), for QML.
    Q_INVOKABLE QVariantMap get(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<QVariantMap> m_rows;
};

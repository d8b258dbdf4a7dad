/*
 * Keeps one QVariantMap per row. setRows() replaces every row with a model reset and emits
 * countChanged only when the size differs. setRow() swaps a single row and signals dataChanged for
 * that row alone. data() serves the whole map as modelData and the map's "title" as display.
 */
#include "RowListModel.h"

namespace {
// The first role above Qt::UserRole, so it cannot clash with Qt's own roles.
constexpr int kModelDataRole = Qt::UserRole + 1;
}

RowListModel::RowListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void RowListModel::setRows(const QList<QVariantMap> &rows)
{
    // Measured before the reset, since m_rows is overwritten inside it.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void RowListModel::setRows(const QVariantList &rows)
{
    QList<QVariantMap> maps;
    maps.reserve(rows.size());
    // An entry that is not a map becomes an empty map through toMap(), so the row count still
    // matches the input.
    for (const QVariant &row : rows)
        maps.append(row.toMap());
    setRows(maps);
}

void RowListModel::setRow(int row, const QVariantMap &values)
{
    // An index out of range is ignored without any signal.
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = values;
    emit dataChanged(index(row), index(row));
}

QVariantMap RowListModel::get(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariantMap();
}

int RowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariantMap &row = m_rows.at(index.row());
    if (role == kModelDataRole)
        return row;
    if (role == Qt::DisplayRole)
        return row.value(QStringLiteral("title"));
    return {};
}

QHash<int, QByteArray> RowListModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {kModelDataRole, "modelData"}};
}

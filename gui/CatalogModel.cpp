/*
 * Serves a table view straight from the shared catalog, keeping no copy of its rows, so putting
 * another catalog in place has to reset the whole model.
 */
#include "gui/CatalogModel.h"


void CatalogModel::setCatalog(std::shared_ptr<const Catalog> catalog)
{
    beginResetModel();
    m_catalog = catalog ? std::move(catalog) : std::make_shared<const Catalog>();
    endResetModel();
}

int CatalogModel::rowCount(const QModelIndex &parent) const
{
    // Five catalog rows give four model rows, a single one gives one; a valid parent is a cell,
    // which has no children.
    return parent.isValid() ? 0 : m_catalog->rowCount() - firstRow();
}

int CatalogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_catalog->hasTypes() ? 3 : 2;
}

QVariant CatalogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const int row = index.row() + firstRow();
    switch (index.column()) {
    case 0:
        return m_catalog->idText(row);
    case 1:
        return m_catalog->name(row);
    default:
        return m_catalog->type(row);
    }
}

Qt::ItemFlags CatalogModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

#pragma once

#include "core/Catalog.h"

#include <QAbstractTableModel>

// The catalog as the picker's two-column grid (ID, name). Row 0 is the fixed
// header row whenever there is more than one row: drawn as a header and out
// of reach of the mouse and the arrow keys, though code can still make it
// current.
class CatalogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setCatalog(Catalog catalog);
    const Catalog &catalog() const noexcept { return m_catalog; }
    bool hasHeaderRow() const noexcept { return m_catalog.rowCount() > 1; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The fixed row's cells are empty.
    QVariant headerData(int, Qt::Orientation, int) const override { return {}; }

private:
    Catalog m_catalog;
};

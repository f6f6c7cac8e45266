#pragma once

#include "core/catalog/Catalog.h"

#include <QAbstractTableModel>

#include <memory>

// The catalog's item rows as the picker's grid: ID, name, and the type when
// the catalog has types (item data). The
// catalog's row 0 is the grid's fixed row whenever there is more than one
// row: the view's header stands for it, so it stays in view while the rows
// scroll, and the model's rows start at catalog row 1 (firstRow()). A
// single row is an ordinary one. The catalog is shared, read-only, with its
// owner (AppWindows) and the other windows that read it.
class CatalogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // None: the designed grid of empty rows.
    void setCatalog(std::shared_ptr<const Catalog> catalog);
    const Catalog &catalog() const noexcept { return *m_catalog; }
    bool hasHeaderRow() const noexcept { return m_catalog->rowCount() > 1; }
    // The catalog row of model row 0.
    int firstRow() const noexcept { return hasHeaderRow() ? 1 : 0; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The fixed row's cells are empty (catalog row 0 has no ID or name).
    QVariant headerData(int, Qt::Orientation, int) const override { return {}; }

private:
    std::shared_ptr<const Catalog> m_catalog = std::make_shared<const Catalog>();
};

#pragma once

#include "gui/CatalogModel.h"
#include "core/shop/ShopState.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class TForm3;
}

// The item picker: the catalog as a list, a search box that jumps to an item
// by its number, and OK, which hands the current row back to the caller.
class TForm3 : public QDialog
{
    Q_OBJECT

public:
    // Searching jumps only to numbers below this (or below the row count of a
    // larger catalog); larger numbers are ignored.
    static constexpr int kSearchBound = Catalog::kDesignRows;

    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

    // Shows the picker modally; the item chosen with OK, or nothing when the
    // window was closed another way.
    std::optional<shop::PickedItem> choose();

    // The catalog shown, shared read-only with its owner (none: the
    // designed grid of empty rows).
    void setCatalog(std::shared_ptr<const Catalog> catalog);
    const Catalog &catalog() const noexcept { return m_model.catalog(); }

    int currentRow() const;
    // Makes `row` the current row and scrolls it into view; the current row
    // again does nothing. Throws "Номер строки вне таблицы" ("Grid index out of range") outside the grid.
    void selectRow(int row);

    void Edit1Change();
    void okayClick();
    // Find by name: the first matching row from row 1 on, and (F3, Ctrl+G)
    // the next one after the current row, wrapping around.
    void name_searchChange();
    void findNextByName();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showNameFound(bool found);
    void showFixedRow();

    std::unique_ptr<Ui::TForm3> ui;
    CatalogModel m_model;
    shop::PickedItem m_chosen;
    bool m_onFixedRow = false; // the fixed row (catalog row 0) is current
    bool m_shown = false;
};

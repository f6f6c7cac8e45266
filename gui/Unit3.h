#pragma once

#include "gui/CatalogModel.h"
#include "ui_Unit3.h"

#include <QDialog>

// The item picker: the catalog as a list, a search box that jumps to an item
// by its number, and OK, which writes the current row into the editor's field
// named by its pick target.
class TForm3 : public QDialog
{
    Q_OBJECT

public:
    // Searching jumps only to numbers below this (or below the row count of a
    // larger catalog); larger numbers are ignored.
    static constexpr int kSearchBound = 8663;

    explicit TForm3(QWidget *parent = nullptr);

    void setCatalog(Catalog catalog);
    const Catalog &catalog() const noexcept { return m_model.catalog(); }

    int currentRow() const;
    // Makes `row` the current row and scrolls it into view; the current row
    // again does nothing. Throws "Grid index out of range" outside the grid.
    void selectRow(int row);

    void Edit1Change();
    void okayClick();
    // Find by name: the first matching row from row 1 on, and (F3, Ctrl+G)
    // the next one after the current row, wrapping around.
    void name_searchChange();
    void findNextByName();

    Ui::TForm3 ui;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showNameFound(bool found);

    CatalogModel m_model;
    bool m_shown = false;
};

extern TForm3 *Form3;

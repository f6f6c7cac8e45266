#include "gui/Unit3.h"

#include "core/base/AppError.h"
#include "core/base/IntConv.h"
#include "core/catalog/NameSearch.h"
#include "gui/ErrorBox.h"
#include "gui/Fonts.h"
#include "gui/Highlight.h"
#include "ui_Unit3.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QShortcut>
#include <QStyle>
#include <algorithm>

TForm3::TForm3(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm3>())
{
    // The face first, so the controls are made with it rather than laid out
    // again; the style sheet after, so that it resolves their faces from it.
    setFont(fonts::sans(11));
    ui->setupUi(this);
    setStyleSheet(QStringLiteral("QLineEdit[notFound=\"true\"] { background: #ffd6d6; }"));
    setFixedSize(733, 297);
    // The boxes keep the window's face when the style sheet re-polishes them.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setFont(fonts::sans(11));
    ui->okay->setAutoDefault(true);

    QTableView *grid = ui->StringGrid1;
    grid->setModel(&m_model);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setColumnWidth(0, 53);
    grid->setColumnWidth(1, 645);
    grid->horizontalHeader()->setFixedHeight(grid->verticalHeader()->defaultSectionSize());
    grid->horizontalHeader()->setHighlightSections(false);
    grid->installEventFilter(this);
    showFixedRow();
    // The user moving in the list leaves the fixed row.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (current.isValid())
            m_onFixedRow = false;
    });

    connect(ui->Edit1, &QLineEdit::textChanged, this, [this] { guarded([this] { Edit1Change(); }); });
    connect(ui->name_search, &QLineEdit::textChanged, this, [this] { guarded([this] { name_searchChange(); }); });
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_G)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this] { guarded([this] { findNextByName(); }); });
    }
    connect(ui->okay, &QPushButton::clicked, this, [this] {
        guarded([this] { okayClick(); });
        accept();
    });
}

TForm3::~TForm3() = default;

std::optional<shop::PickedItem> TForm3::choose()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_chosen;
}

void TForm3::setCatalog(std::shared_ptr<const Catalog> catalog)
{
    m_model.setCatalog(std::move(catalog));
    // The type, where the catalog has it, takes its room from the name.
    QTableView *grid = ui->StringGrid1;
    grid->setColumnWidth(1, m_model.columnCount() > 2 ? 485 : 645);
    if (m_model.columnCount() > 2)
        grid->setColumnWidth(2, 160);
    showFixedRow();
    // A grid's first current row is its first non-fixed one.
    m_onFixedRow = false;
    ui->StringGrid1->setCurrentIndex(m_model.index(0, 0));
}

void TForm3::showFixedRow()
{
    ui->StringGrid1->horizontalHeader()->setVisible(m_model.hasHeaderRow());
}

int TForm3::currentRow() const
{
    if (m_onFixedRow)
        return 0;
    return ui->StringGrid1->currentIndex().row() + m_model.firstRow();
}

void TForm3::selectRow(int row)
{
    if (row == currentRow())
        return;
    if (row < 0 || row >= m_model.catalog().rowCount())
        throw AppError(tr("Номер строки вне таблицы"));
    QTableView *grid = ui->StringGrid1;
    if (row < m_model.firstRow()) {
        // The fixed row is always in view: nothing scrolls.
        m_onFixedRow = true;
        grid->selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_model.index(row - m_model.firstRow(), 0);
    grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_onFixedRow = false;
    grid->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void TForm3::Edit1Change()
{
    const QString text = ui->Edit1->text();
    if (text.isEmpty())
        return;
    const int number = StrToInt(text);
    // Large catalogs can be searched to their end.
    if (number < std::max(kSearchBound, m_model.catalog().rowCount()))
        selectRow(number);
}

void TForm3::okayClick()
{
    // The row number, not the text of column 0: the header row gives 0.
    const int row = currentRow();
    m_chosen = {row, m_model.catalog().name(row)};
}

void TForm3::name_searchChange()
{
    const NameSearch search(m_model.catalog(), ui->name_search->text());
    if (search.isEmpty()) {
        showNameFound(true);
        return;
    }
    const int row = search.findFrom(1);
    showNameFound(row != 0);
    if (row != 0)
        selectRow(row);
}

void TForm3::findNextByName()
{
    const NameSearch search(m_model.catalog(), ui->name_search->text());
    if (search.isEmpty())
        return;
    const int row = search.findNext(currentRow());
    showNameFound(row != 0);
    if (row != 0)
        selectRow(row);
}

void TForm3::showNameFound(bool found)
{
    // No match: the box turns light red, and the list stays where it is.
    highlight::set(ui->name_search, "notFound", !found);
}

bool TForm3::eventFilter(QObject *watched, QEvent *event)
{
    // The grid takes the navigation keys only: typing does not move to a row.
    if (watched == ui->StringGrid1 && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (!text.isEmpty() && text.front().isPrint())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm3::keyPressEvent(QKeyEvent *event)
{
    // There is no cancel in the picker: Esc does nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm3::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        // Loaded at the first showing, not at start-up: it comes from an image file.
        ui->okay->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
        ui->okay->setFocus(Qt::TabFocusReason);
        // Centred this once; later showings keep the place the user left it in.
        setAttribute(Qt::WA_Moved);
    }
}

#include "gui/Unit5.h"

#include "core/base/FileNames.h"
#include "core/catalog/Catalog.h"
#include "core/folder/FolderWalk.h"
#include "gui/ErrorBox.h"
#include "gui/Fonts.h"
#include "gui/ItemNames.h"
#include "gui/ShopScanner.h"
#include "ui_Unit5.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

QString numberText(std::int64_t n)
{
    return n == shopfolder::kNotANumber ? QStringLiteral("?") : QString::number(n);
}

} // namespace

// The rows of the folder's files, in the order they were read; the view
// sorts them.
class ShopsModel : public QAbstractTableModel
{
public:
    enum Column { File, ShopId, Description, Entries, Warnings, LastChange, ColumnCount };
    static constexpr int kSortRole = Qt::UserRole;

    explicit ShopsModel(const shopfolder::Index &index, QObject *parent) : QAbstractTableModel(parent), m_index(index) {}

    void setFolder(const QString &folder)
    {
        beginResetModel();
        m_folder = QDir(folder);
        m_slots.clear();
        m_rowOf.clear();
        endResetModel();
    }

    // Rows new and read again: the new ones in one insertion, since the
    // sorting view and the headers pay per insertion, not per row.
    void put(const std::vector<int> &fileSlots)
    {
        std::vector<int> added;
        for (const int slot : fileSlots) {
            const auto it = m_rowOf.constFind(slot);
            if (it == m_rowOf.cend()) {
                added.push_back(slot);
                continue;
            }
            emit dataChanged(index(*it, 0), index(*it, ColumnCount - 1));
        }
        if (added.empty())
            return;
        const int first = int(m_slots.size());
        beginInsertRows(QModelIndex(), first, first + int(added.size()) - 1);
        for (const int slot : added) {
            m_rowOf.insert(slot, int(m_slots.size()));
            m_slots.push_back(slot);
        }
        endInsertRows();
    }

    void remove(int slot)
    {
        const auto it = m_rowOf.constFind(slot);
        if (it == m_rowOf.cend())
            return;
        const int row = *it;
        beginRemoveRows(QModelIndex(), row, row);
        m_slots.erase(m_slots.begin() + row);
        m_rowOf.clear();
        for (int i = 0; i < int(m_slots.size()); ++i)
            m_rowOf.insert(m_slots[size_t(i)], i);
        endRemoveRows();
    }

    int slotAt(int row) const { return m_slots[size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_slots.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case File:
            return TForm5::tr("Файл");
        case ShopId:
            return TForm5::tr("ID магазина");
        case Description:
            return TForm5::tr("Описание");
        case Entries:
            return TForm5::tr("Записей");
        case Warnings:
            return TForm5::tr("Предупреждений");
        case LastChange:
            return TForm5::tr("Изменён");
        default:
            return {};
        }
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const shopfolder::FileRow &row = m_index.row(slotAt(index.row()));
        const bool shop = row.kind == shopfolder::FileRow::Kind::Shop;
        const int column = index.column();
        if (role == Qt::DisplayRole || role == kSortRole) {
            switch (column) {
            case File:
                return filenames::printable(QDir::toNativeSeparators(m_folder.relativeFilePath(row.path)));
            case ShopId:
                return filenames::printable(row.shopId); // the file's name when the shop names none
            case Description:
                return shop && row.error.isEmpty() ? row.description : filenames::printable(row.error);
            case Entries:
            case Warnings:
                // Files that are no shops sort below every shop.
                if (!shop)
                    return role == kSortRole ? QVariant(qlonglong(-1)) : QVariant();
                return qlonglong(column == Entries ? row.entries : row.warnings);
            case LastChange:
                if (role == kSortRole)
                    return row.lastChange;
                return row.lastChange.isValid() ? QLocale().toString(row.lastChange.toLocalTime(), QLocale::ShortFormat)
                                                : QString();
            default:
                return {};
            }
        }
        if (role == Qt::ToolTipRole) {
            if (column == Warnings && !row.findings.isEmpty()) {
                const bool russian = QLocale().language() == QLocale::Russian;
                QStringList lines;
                for (const shopcheck::Finding &f : row.findings)
                    lines << TForm5::tr("Строка %1: %2").arg(f.line).arg(russian ? f.messageRu : f.message);
                if (row.warnings > row.findings.size())
                    lines << TForm5::tr("… и ещё %1").arg(row.warnings - row.findings.size());
                return lines.join(u'\n');
            }
            if (column == Description || column == File)
                return filenames::printable(QDir::toNativeSeparators(row.path))
                       + (row.error.isEmpty() ? QString() : u'\n' + filenames::printable(row.error));
        }
        if (role == Qt::ForegroundRole && (!shop || !row.error.isEmpty()))
            return row.kind == shopfolder::FileRow::Kind::Skipped ? QColor(Qt::gray) : QColor(Qt::darkRed);
        if (role == Qt::TextAlignmentRole && (column == Entries || column == Warnings))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }

private:
    const shopfolder::Index &m_index;
    QDir m_folder;
    std::vector<int> m_slots;
    QHash<int, int> m_rowOf;
};

// The uses of the items searched for, in file and line order.
class UsesModel : public QAbstractTableModel
{
public:
    enum Column { File, Line, Entry, Item, Name, Role, Count, Enchant, ColumnCount };
    struct Row
    {
        QString path;
        QString shown;
        int shopLine;
        shopfolder::Use use;
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const Row &at(int row) const { return m_rows[size_t(row)]; }
    void setItemName(ItemName name)
    {
        m_name = std::move(name);
        if (!m_rows.empty())
            emit dataChanged(index(0, Item), index(rowCount() - 1, Name));
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case File:
            return TForm5::tr("Файл");
        case Line:
            return TForm5::tr("Строка");
        case Entry:
            return TForm5::tr("Запись (item)");
        case Item:
            return TForm5::tr("ID предмета");
        case Name:
            return TForm5::tr("Название");
        case Role:
            return TForm5::tr("Роль");
        case Count:
            return TForm5::tr("Количество");
        case Enchant:
            return TForm5::tr("Заточка");
        default:
            return {};
        }
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const Row &row = at(index.row());
        const bool named = index.column() == Item || index.column() == Name;
        if (role == Qt::ForegroundRole && index.column() == Name && !(m_name && m_name(row.use.item)))
            return QColor(Qt::gray);
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        if (role == Qt::ToolTipRole)
            return named ? itemnames::tip(m_name, row.use.item) : filenames::printable(QDir::toNativeSeparators(row.path));
        switch (index.column()) {
        case File:
            return row.shown;
        case Line:
            return row.use.line;
        case Entry:
            return numberText(row.use.entry);
        case Item:
            return row.use.item;
        case Name:
            return itemnames::nameOrAbsent(m_name, row.use.item);
        case Role:
            return row.use.role == shopfolder::Role::Production ? TForm5::tr("продукт") : TForm5::tr("ингредиент");
        case Count:
            return numberText(row.use.count);
        case Enchant:
            return numberText(row.use.enchant);
        default:
            return {};
        }
    }

private:
    std::vector<Row> m_rows;
    ItemName m_name;
};

TForm5::TForm5(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ui(std::make_unique<Ui::TForm5>())
    , m_shops(new ShopsModel(m_index, this))
    , m_filtered(new QSortFilterProxyModel(this))
    , m_uses(new UsesModel(this))
    , m_scanner(new ShopScanner(this))
    , m_watcher(new QFileSystemWatcher(this))
    , m_usesTimer(new QTimer(this))
{
    setFont(fonts::sans(11));
    ui->setupUi(this);
    m_filtered->setSourceModel(m_shops);
    m_filtered->setSortRole(ShopsModel::kSortRole);
    m_filtered->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filtered->setFilterKeyColumn(-1);
    ui->shops->setModel(m_filtered);
    ui->shops->sortByColumn(ShopsModel::File, Qt::AscendingOrder);
    ui->uses->setModel(m_uses);
    for (QTableView *view : {ui->shops, ui->uses})
        view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ui->shops->setColumnWidth(ShopsModel::File, 160);
    ui->shops->setColumnWidth(ShopsModel::Description, 240);
    ui->uses->setColumnWidth(UsesModel::File, 160);
    ui->progress->setVisible(false);
    ui->cancelScan->setVisible(false);
    // The boxes' clear buttons are Qt's own and come without a name, which
    // a screen reader would announce as a bare "button".
    const std::pair<QLineEdit *, QString> clearButtons[] = {{ui->filter, tr("Очистить фильтр")},
                                                            {ui->where, tr("Очистить поиск")}};
    for (const auto &[box, name] : clearButtons) {
        for (QToolButton *button : box->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
            button->setAccessibleName(name);
    }

    connect(ui->filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filtered->setFilterFixedString(text);
        showStatus();
    });
    connect(ui->chooseFolder, &QPushButton::clicked, this, &TForm5::folderRequested);
    connect(ui->cancelScan, &QPushButton::clicked, this, &TForm5::cancelScan);
    // A double click or Enter.
    connect(ui->shops, &QTableView::activated, this, [this](const QModelIndex &i) { guarded([&] { openShopAt(i); }); });
    connect(ui->uses, &QTableView::activated, this, [this](const QModelIndex &i) { guarded([&] { openUseAt(i); }); });
    // Searching follows typing a moment later, and the rows as they come.
    m_usesTimer->setSingleShot(true);
    m_usesTimer->setInterval(150);
    connect(m_usesTimer, &QTimer::timeout, this, [this] { guarded([this] { refreshUses(); }); });
    connect(ui->where, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_where = text;
        m_usesTimer->start();
    });

    connect(m_scanner, &ShopScanner::started, this, [this](int total) { showProgress(0, total); });
    connect(m_scanner, &ShopScanner::batch, this, &TForm5::take);
    connect(m_scanner, &ShopScanner::removed, this, &TForm5::drop);
    connect(m_scanner, &ShopScanner::finished, this, [this] {
        ui->progress->setVisible(false);
        ui->cancelScan->setVisible(false);
        showStatus();
        emit scanFinished();
    });
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &TForm5::fileChanged);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &TForm5::folderChangedOnDisk);
}

TForm5::~TForm5() = default;

void TForm5::setCatalog(std::shared_ptr<const Catalog> catalog)
{
    m_catalog = std::move(catalog);
    m_scanner->setCatalog(m_catalog);
}

void TForm5::setItemName(ItemName name)
{
    m_uses->setItemName(std::move(name));
}

void TForm5::showFolder(const QString &folder)
{
    m_scanner->cancel();
    m_folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    ui->folderLabel->setText(QDir::toNativeSeparators(m_folder));
    if (const QStringList watched = m_watcher->files() + m_watcher->directories(); !watched.isEmpty())
        m_watcher->removePaths(watched);
    m_watched.clear();
    m_index.clear();
    m_shops->setFolder(m_folder);
    m_uses->setRows({});
    m_watcher->addPath(m_folder);
    m_watched.insert(m_folder);
    showProgress(0, 0);
    ui->progress->setVisible(true);
    ui->cancelScan->setVisible(true);
    showStatus();
    m_scanner->scanFolder(m_folder);
}

bool TForm5::isScanning() const
{
    return m_scanner->isBusy();
}

void TForm5::cancelScan()
{
    if (!m_scanner->isBusy())
        return;
    m_scanner->cancel();
    ui->progress->setVisible(false);
    ui->cancelScan->setVisible(false);
    showStatus();
    ui->status->setText(ui->status->text() + u' ' + tr("(чтение остановлено)"));
    emit scanFinished();
}

void TForm5::fileChanged(const QString &path)
{
    if (m_folder.isEmpty())
        return;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!absolute.startsWith(m_folder + u'/') || !shopfolder::isShopFileName(absolute))
        return;
    // Read on the worker: a small job of its own when no scan is running,
    // else the folder is looked at again once the scan is done.
    if (m_scanner->isBusy()) {
        connect(m_scanner, &ShopScanner::finished, this, [this, absolute] { fileChanged(absolute); },
                Qt::SingleShotConnection);
        return;
    }
    m_scanner->readFiles({absolute});
}

void TForm5::folderChangedOnDisk(const QString &)
{
    if (m_folder.isEmpty())
        return;
    if (m_scanner->isBusy()) {
        connect(m_scanner, &ShopScanner::finished, this, [this] { folderChangedOnDisk(m_folder); },
                Qt::SingleShotConnection);
        return;
    }
    QHash<QString, ShopScanner::Seen> seen;
    for (int row = 0; row < m_shops->rowCount(); ++row) {
        const shopfolder::FileRow &file = m_index.row(m_shops->slotAt(row));
        seen.insert(file.path, {file.lastChange, file.size});
    }
    m_scanner->rescan(m_folder, seen);
}

void TForm5::showProgress(int done, int total)
{
    // Busy until the files are counted.
    ui->progress->setRange(0, total);
    ui->progress->setValue(total > 0 ? done : 0);
}

void TForm5::take(std::vector<shopfolder::ScannedFile> &files, int done, int total)
{
    std::vector<int> fileSlots;
    fileSlots.reserve(files.size());
    for (shopfolder::ScannedFile &file : files) {
        const int slot = m_index.put(std::move(file));
        fileSlots.push_back(slot);
        watch(m_index.row(slot));
    }
    m_shops->put(fileSlots);
    showProgress(done, total);
    showStatus();
    if (!m_where.isEmpty() && !m_usesTimer->isActive())
        m_usesTimer->start();
}

void TForm5::drop(const QStringList &paths)
{
    for (const QString &path : paths) {
        const int slot = m_index.slotOf(path);
        if (slot < 0)
            continue;
        m_shops->remove(slot);
        m_index.remove(path);
        m_watched.remove(path);
        m_watcher->removePath(path);
    }
    showStatus();
    if (!m_where.isEmpty())
        m_usesTimer->start();
}

void TForm5::watch(const shopfolder::FileRow &row)
{
    if (row.kind == shopfolder::FileRow::Kind::Skipped)
        return;
    // Files for their changes, folders for files added or removed. The system
    // may refuse more watches than its limit; the rows stay as read.
    if (!m_watched.contains(row.path)) {
        m_watched.insert(row.path);
        m_watcher->addPath(row.path);
    }
    const QString dir = QFileInfo(row.path).absolutePath();
    if (!m_watched.contains(dir)) {
        m_watched.insert(dir);
        m_watcher->addPath(dir);
    }
}

void TForm5::findUses(const QString &text)
{
    ui->where->setText(text);
    m_usesTimer->stop();
    refreshUses();
}

void TForm5::refreshUses()
{
    if (m_where.trimmed().isEmpty()) {
        m_uses->setRows({});
        ui->whereCount->clear();
        return;
    }
    const std::vector<std::int32_t> items = shopfolder::itemsFor(m_where, m_catalog.get());
    std::vector<UsesModel::Row> rows;
    const QDir folder(m_folder);
    for (const shopfolder::Index::Hit &hit : m_index.find(items)) {
        const shopfolder::FileRow &file = m_index.row(hit.slot);
        rows.push_back({file.path, filenames::printable(QDir::toNativeSeparators(folder.relativeFilePath(file.path))),
                        std::max(1, hit.use.line - file.listLine), hit.use});
    }
    ui->whereCount->setText(tr("Найдено: %1").arg(rows.size()));
    m_uses->setRows(std::move(rows));
}

void TForm5::openShopAt(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QModelIndex source = m_filtered->mapToSource(index);
    emit openShop(m_index.row(m_shops->slotAt(source.row())).path, 0);
}

void TForm5::openUseAt(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const UsesModel::Row &row = m_uses->at(index.row());
    emit openShop(row.path, row.shopLine);
}

void TForm5::showStatus()
{
    struct Counts
    {
        qsizetype shops = 0, warned = 0, errors = 0, skipped = 0;
        void add(const shopfolder::FileRow &file)
        {
            switch (file.kind) {
            case shopfolder::FileRow::Kind::Shop:
                ++shops;
                warned += file.warnings > 0 ? 1 : 0;
                break;
            case shopfolder::FileRow::Kind::Error:
                ++errors;
                break;
            case shopfolder::FileRow::Kind::Skipped:
                ++skipped;
                break;
            }
        }
    };
    Counts all;
    for (int row = 0; row < m_shops->rowCount(); ++row)
        all.add(m_index.row(m_shops->slotAt(row)));
    if (m_filtered->filterRegularExpression().pattern().isEmpty()) {
        ui->status->setText(tr("Магазинов: %1, с предупреждениями: %2; не магазинов или не читаются: %3; пропущено: %4")
                                .arg(all.shops)
                                .arg(all.warned)
                                .arg(all.errors)
                                .arg(all.skipped));
        return;
    }
    // What the filter shows, of all.
    Counts shown;
    for (int row = 0; row < m_filtered->rowCount(); ++row)
        shown.add(m_index.row(m_shops->slotAt(m_filtered->mapToSource(m_filtered->index(row, 0)).row())));
    ui->status->setText(tr("Магазинов: %1 из %2, с предупреждениями: %3 из %4; не магазинов или не читаются: %5 из %6; "
                           "пропущено: %7 из %8")
                            .arg(shown.shops)
                            .arg(all.shops)
                            .arg(shown.warned)
                            .arg(all.warned)
                            .arg(shown.errors)
                            .arg(all.errors)
                            .arg(shown.skipped)
                            .arg(all.skipped));
}

void TForm5::closeEvent(QCloseEvent *event)
{
    // Reading a folder nobody looks at is stopped; what was read stays.
    cancelScan();
    QWidget::closeEvent(event);
}

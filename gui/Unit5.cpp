/*
 * Runs the window that lists a folder's files with their shop id, entries and warnings, and
 * searches them for the uses of an item. The scanner's batches go through take() into m_index,
 * which gives each file a slot number; ShopsModel keeps slots only and looks the file up in the
 * index when a cell is drawn, with a sorting and filtering proxy between it and the view. So a
 * file enters the index before it gets a row, and loses its row before it leaves the index.
 * Changes on disk gather in m_changedFiles and m_changedFolders until lookAgain() finds the
 * scanner idle and hands them over. A search asks the index for hits and copies them into
 * UsesModel, so its rows do not depend on later changes of the index.
 */
#include "gui/Unit5.h"

#include "core/base/FileNames.h"
#include "core/catalog/Catalog.h"
#include "core/folder/FolderWalk.h"
#include "core/profile/LoaderRules.h"
#include "gui/ErrorBox.h"
#include "gui/FolderWatcher.h"
#include "gui/Fonts.h"
#include "gui/ItemNames.h"
#include "gui/ShopScanner.h"
#include "ui_Unit5.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

// The index marks a value that is no number with kNotANumber; it shows as "?" so that the marker's
// own digits never reach the table.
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
    // Gives the same values as the display role but for two cases: the counts of files that are no
    // shops, which are -1 instead of blank, and the date, which stays a date instead of a text in
    // the locale's format.
    static constexpr int kSortRole = Qt::UserRole;

    // Keeps a reference to the index, not a copy: a file read again shows its new data as soon as
    // the view is told to repaint.
    explicit ShopsModel(const shopfolder::Index &index, QObject *parent) : QAbstractTableModel(parent), m_index(index) {}

    // The slots belong to the index as it was filled for the folder before, so they go together
    // with that folder; showFolder() clears the index in the same step.
    void setFolder(const QString &folder)
    {
        beginResetModel();
        m_folder = QDir(folder);
        // Ends in exactly one slash, a root folder included: "D:/shops" becomes "D:/shops/", while
        // "D:/" stays as it is.
        m_prefix = folder.endsWith(u'/') ? folder : folder + u'/';
        m_slots.clear();
        m_rowOf.clear();
        endResetModel();
    }

    // Rows new and read again: the new ones in one insertion, since the
    // sorting view and the headers pay per insertion, not per row.
    void put(const std::vector<int> &fileSlots)
    {
        // New slots are set aside here and get their rows further down, so rowOf() does not know
        // them until then: a new slot must be listed only once in a call.
        std::vector<int> added;
        for (const int slot : fileSlots) {
            const int row = rowOf(slot);
            if (row < 0) {
                added.push_back(slot);
                continue;
            }
            // A file read again keeps its row. Its new data is in the index already, so telling
            // the view to repaint the whole row is enough.
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        }
        if (added.empty())
            return;
        const int first = int(m_slots.size());
        // The last row is inclusive: with 5 rows there and 3 added, the new ones are 5 to 7.
        beginInsertRows(QModelIndex(), first, first + int(added.size()) - 1);
        for (const int slot : added) {
            if (size_t(slot) >= m_rowOf.size())
                m_rowOf.resize(size_t(slot) + 1, -1);
            // Taken before the push, when the size is still the number the new row is about to
            // get.
            m_rowOf[size_t(slot)] = int(m_slots.size());
            m_slots.push_back(slot);
        }
        endInsertRows();
    }

    // Rows gone, each run of neighbours in one removal; the rows after them
    // are renumbered once.
    void remove(const std::vector<int> &fileSlots)
    {
        // Slots without a row are passed over. All rows are looked up before the first removal,
        // since removals shift the rows behind them.
        std::vector<int> rows;
        for (const int slot : fileSlots) {
            if (const int row = rowOf(slot); row >= 0)
                rows.push_back(row);
        }
        if (rows.empty())
            return;
        std::sort(rows.begin(), rows.end());
        // From the back to the front, so that the row numbers still to be handled stay right. Rows
        // 2, 3 and 7 go as 7 to 7 first, then as 2 to 3.
        for (size_t end = rows.size(); end > 0;) {
            size_t start = end - 1;
            while (start > 0 && rows[start - 1] == rows[start] - 1)
                --start;
            // Until the renumbering at the end, m_rowOf is out of date for the rows behind a
            // removed run. What the view asks for in between goes by slotAt(), which is right
            // after every step.
            beginRemoveRows(QModelIndex(), rows[start], rows[end - 1]);
            for (size_t i = start; i < end; ++i)
                m_rowOf[size_t(m_slots[size_t(rows[i])])] = -1;
            m_slots.erase(m_slots.begin() + rows[start], m_slots.begin() + rows[end - 1] + 1);
            endRemoveRows();
            end = start;
        }
        // Rows before the first one removed never moved. With rows 2, 3 and 7 gone out of 10, the
        // rows 2 to 6 get their numbers anew.
        for (int i = rows.front(); i < int(m_slots.size()); ++i)
            m_rowOf[size_t(m_slots[size_t(i)])] = i;
    }

    // The cast makes a negative slot a huge number, so it too gives -1, like a slot past the end.
    int rowOf(int slot) const { return size_t(slot) < m_rowOf.size() ? m_rowOf[size_t(slot)] : -1; }

    // Takes a row of this model, not of the sorted view, and does not check it: a view's row must
    // go through the proxy's mapToSource() first.
    int slotAt(int row) const { return m_slots[size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_slots.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    // The texts come from TForm5's translations because this class has no Q_OBJECT and thus no
    // translation context of its own.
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
        // Looked up on every call, so the slot must still be in the index whenever the view asks.
        const shopfolder::FileRow &row = m_index.row(slotAt(index.row()));
        const bool shop = row.kind == shopfolder::FileRow::Kind::Shop;
        const int column = index.column();
        if (role == Qt::DisplayRole || role == kSortRole) {
            switch (column) {
            case File:
                return filenames::printable(QDir::toNativeSeparators(relativePath(row.path)));
            case ShopId:
                return filenames::printable(row.shopId); // the file's name when the shop names none
            case Description:
                // One column for two texts: the description of a shop that was read without
                // trouble, otherwise the reason why it was not.
                return shop && row.error.isEmpty() ? row.description : filenames::printable(row.error);
            case Entries:
            case Warnings:
                // Files that are no shops sort below every shop.
                if (!shop)
                    return role == kSortRole ? QVariant(qlonglong(-1)) : QVariant();
                // A number, not a text, so the proxy sorts 9 before 10; as texts, "10" would come
                // first.
                return qlonglong(column == Entries ? row.entries : row.warnings);
            case LastChange:
                // The raw date sorts by time. The local short format would sort by its characters,
                // the day before the year in many locales.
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
                // The messages come from the check in both languages, outside the translation
                // files, so the choice is made here by the program's default locale.
                const bool russian = QLocale().language() == QLocale::Russian;
                QStringList lines;
                for (const shopcheck::Finding &f : row.findings)
                    lines << TForm5::tr("Строка %1: %2").arg(f.line).arg(russian ? f.messageRu : f.message);
                // The file may keep fewer findings than it counted: with 12 warnings and 10
                // findings the tip ends in "и ещё 2".
                if (row.warnings > row.findings.size())
                    lines << TForm5::tr("… и ещё %1").arg(row.warnings - row.findings.size());
                return lines.join(u'\n');
            }
            if (column == Description || column == File)
                return filenames::printable(QDir::toNativeSeparators(row.path))
                       + (row.error.isEmpty() ? QString() : u'\n' + filenames::printable(row.error));
        }
        // Grey for files skipped, dark red for the rest that are no shops, and also for a shop
        // that carries an error.
        if (role == Qt::ForegroundRole && (!shop || !row.error.isEmpty()))
            return row.kind == shopfolder::FileRow::Kind::Skipped ? QColor(Qt::gray) : QColor(Qt::darkRed);
        if (role == Qt::TextAlignmentRole && (column == Entries || column == Warnings))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }

private:
    // The rows are the folder's files: their path less the folder's is the
    // relative one (the view sorts by it, asking for it many times a row).
    QString relativePath(const QString &path) const
    {
        // Cutting off the prefix spares QDir's path work on each comparison of a sort: in
        // "D:/shops", the file "D:/shops/a/b" gives "a/b". QDir is the fallback for a path that
        // does not begin with the folder's.
        return path.startsWith(m_prefix) ? path.mid(m_prefix.size()) : m_folder.relativeFilePath(path);
    }

    const shopfolder::Index &m_index;
    QDir m_folder;
    QString m_prefix;
    // The slot of each row. m_rowOf is its inverse: outside put() and remove(),
    // m_rowOf[m_slots[r]] is r for every row r, and both must be changed together.
    std::vector<int> m_slots;
    std::vector<int> m_rowOf; // by slot; -1 for none
};

// The uses of the items searched for, in file and line order.
class UsesModel : public QAbstractTableModel
{
public:
    enum Column { File, Line, Entry, Item, Name, Role, Count, Enchant, ColumnCount };
    struct Row
    {
        // A copy of the path rather than a slot: the file may leave the index while its hit is
        // still listed, until the next refreshUses().
        QString path;
        // The relative path ready to show, made once per search instead of at each repaint.
        QString shown;
        // The line counted from the shop's own start, for openShop(); use.line, the one shown in
        // the table, counts from the start of the file.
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
    // The signal covers the columns from Item to Name, which must stay neighbours in the enum. An
    // empty table sends none, as it has no last row to name.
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
        // Grey when no name lookup is set, or when the lookup finds nothing for this item; the
        // text shown then is the one for an absent name.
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
            // Two roles are told apart: whatever is not a product is shown as an ingredient.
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

// Sets up the chain from index to model to proxy to view, then connects the scanner, the watcher
// and the boxes. The helpers are children of the window, so Qt deletes them with it.
TForm5::TForm5(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ui(std::make_unique<Ui::TForm5>())
    , m_shops(new ShopsModel(m_index, this))
    , m_filtered(new QSortFilterProxyModel(this))
    , m_uses(new UsesModel(this))
    , m_scanner(new ShopScanner(this))
    , m_watcher(new FolderWatcher(this))
    , m_usesTimer(new QTimer(this))
{
    setFont(fonts::sans(11));
    ui->setupUi(this);
    m_filtered->setSourceModel(m_shops);
    m_filtered->setSortRole(ShopsModel::kSortRole);
    m_filtered->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Column -1 makes the filter look at every column. It matches the displayed text, as only the
    // sort role was changed.
    m_filtered->setFilterKeyColumn(-1);
    ui->shops->setModel(m_filtered);
    // The proxy keeps its order as rows arrive, so later batches are sorted in without another
    // call.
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

    profileboxes::fill(ui->serverProfile, ui->serverScope);
    profileboxes::show(ui->serverProfile, ui->serverScope, m_inForce, QString());
    for (QComboBox *box : {ui->serverProfile, ui->serverScope}) {
        // activated comes from the user's choice only, not from profileboxes::show() setting the
        // boxes, so showing a profile does not choose it again. Nothing changes here either:
        // m_inForce follows when setServerProfile() is called.
        connect(box, &QComboBox::activated, this, [this] {
            const ProfileChoice::InForce chosen = profileboxes::chosen(ui->serverProfile, ui->serverScope);
            emit serverProfileChosen(chosen.server, chosen.scope);
        });
    }
    hideSuggestion();
    connect(ui->useSuggestion, &QPushButton::clicked, this, [this] {
        // Copied first, since hideSuggestion() overwrites m_suggested with the server in force.
        const profile::Server taken = m_suggested;
        hideSuggestion();
        emit serverProfileChosen(taken, ProfileScope::Folder);
    });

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
    // Each key starts the 150 ms anew, so a word typed quickly is searched once, after its last
    // letter.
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
        // What changed on disk meanwhile is looked at now.
        lookAgain();
    });
    // Only noted in the set, where a file written several times counts once. While a scan runs
    // lookAgain() leaves the sets alone, and the finished handler calls it again.
    connect(m_watcher, &FolderWatcher::filesChanged, this, [this](const QStringList &paths) {
        for (const QString &path : paths)
            m_changedFiles.insert(path);
        lookAgain();
    });
    connect(m_watcher, &FolderWatcher::foldersChanged, this, [this](const QStringList &folders) {
        for (const QString &folder : folders)
            m_changedFolders.insert(folder);
        lookAgain();
    });
    // Which files changed is unknown now, so the whole folder is marked; lookAgain() then walks it
    // alone, as it covers all the others.
    connect(m_watcher, &FolderWatcher::changesLost, this, [this] {
        m_changedFolders.insert(m_folder);
        lookAgain();
    });
}

// Defined here, where Ui::TForm5 is a complete type, which the unique_ptr needs to delete it.
TForm5::~TForm5() = default;

// Shared with the scanner. Uses already listed stay as they are: refreshUses() takes the new
// catalog with the next search.
void TForm5::setCatalog(std::shared_ptr<const Catalog> catalog)
{
    m_catalog = std::move(catalog);
    m_scanner->setCatalog(m_catalog);
}

void TForm5::setItemName(ItemName name)
{
    m_uses->setItemName(std::move(name));
}

void TForm5::setServerProfile(const ProfileChoice::InForce &inForce)
{
    // Compared before m_inForce is overwritten. A change of scope alone updates the boxes but does
    // not read the folder again.
    const bool changed = inForce.server != m_inForce.server;
    m_inForce = inForce;
    m_watcher->setEveryFile(profile::takesEveryFile(inForce.server));
    profileboxes::show(ui->serverProfile, ui->serverScope, inForce, m_folder);
    // The server suggested is now in force, so the question is answered, whichever way it was
    // chosen.
    if (inForce.server == m_suggested)
        hideSuggestion();
    // Every row as the new profile's server has it.
    if (changed && !m_folder.isEmpty())
        showFolder(m_folder);
}

// Asks only; nothing is switched until the user presses the button. A server already in force
// needs no question, and an older suggestion is taken down with it.
void TForm5::suggestServerProfile(profile::Server server, const QString &why)
{
    if (server == m_inForce.server) {
        hideSuggestion();
        return;
    }
    m_suggested = server;
    // Both texts go into one arg() call, so a "%1" that happens to stand in the reason is not
    // replaced in turn.
    ui->suggestion->setText(tr("Папка похожа на папку сервера «%1»: %2. Использовать его?").arg(profile::name(server), why));
    ui->suggestion->setVisible(true);
    ui->useSuggestion->setVisible(true);
}

void TForm5::hideSuggestion()
{
    // The server in force stands for "nothing suggested", as there is no separate flag.
    m_suggested = m_inForce.server;
    ui->suggestion->clear();
    ui->suggestion->setVisible(false);
    ui->useSuggestion->setVisible(false);
}

// Starts afresh, also for the folder already shown: setServerProfile() uses it to read every file
// by the new server's rules. The scanner is stopped first, before the index and the rows it fills
// are emptied.
void TForm5::showFolder(const QString &folder)
{
    m_scanner->cancel();
    const QString previous = m_folder;
    // Absolute, cleaned and with forward slashes. fileChanged(), lookAgain() and watchFolderOf()
    // compare paths with it by prefix and length, so it must keep this form.
    m_folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Reading the same folder again keeps a suggestion made for it.
    if (m_folder != previous)
        hideSuggestion();
    m_scanner->setServerProfile(m_inForce.server, m_folder);
    profileboxes::show(ui->serverProfile, ui->serverScope, m_inForce, m_folder);
    ui->folderLabel->setText(QDir::toNativeSeparators(m_folder));
    m_watcher->clear();
    m_changedFiles.clear();
    m_changedFolders.clear();
    m_index.clear();
    m_shops->setFolder(m_folder);
    m_uses->setRows({});
    // Watched before the scan starts, so that a change made while it runs is noted and looked at
    // when it has finished.
    m_watcher->watch(m_folder);
    showProgress(0, 0);
    // Forgets the time of the last update, so the first batch shows its status at once instead of
    // falling within the 200 ms.
    m_statusShown.invalidate();
    ui->progress->setVisible(true);
    ui->cancelScan->setVisible(true);
    showStatus();
    m_scanner->scanFolder(m_folder);
}

bool TForm5::isScanning() const
{
    return m_scanner->isBusy();
}

// Does nothing when no scan runs, so closeEvent() can call it every time. The rows read so far
// stay.
void TForm5::cancelScan()
{
    if (!m_scanner->isBusy())
        return;
    m_scanner->cancel();
    ui->progress->setVisible(false);
    ui->cancelScan->setVisible(false);
    showStatus();
    // After showStatus(), which replaces the whole text; the next showStatus() removes the note
    // again.
    ui->status->setText(ui->status->text() + u' ' + tr("(чтение остановлено)"));
    emit scanFinished();
}

// Tells the window of a file written, without waiting for the watcher. Paths outside the folder,
// and names the server in force would not take, are ignored.
void TForm5::fileChanged(const QString &path)
{
    if (m_folder.isEmpty())
        return;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The slash keeps a neighbour out: "D:/shops2/a" begins with "D:/shops" but not with
    // "D:/shops/".
    if (!absolute.startsWith(m_folder + u'/')
        || (!profile::takesEveryFile(m_inForce.server) && !shopfolder::isShopFileName(absolute)))
        return;
    m_changedFiles.insert(absolute);
    lookAgain();
}

void TForm5::lookAgain()
{
    // Read on the worker: a small job of its own when no scan is running,
    // else once the scan is done.
    if (m_folder.isEmpty() || m_scanner->isBusy() || (m_changedFiles.isEmpty() && m_changedFolders.isEmpty()))
        return;
    QStringList folders;
    if (m_changedFolders.contains(m_folder)) {
        folders << m_folder;
    } else {
        // A folder under another changed is walked with it.
        for (const QString &folder : std::as_const(m_changedFolders)) {
            bool within = false;
            // Climbs from parent to parent up to the folder shown. With "D:/s" shown and "D:/s/a"
            // and "D:/s/a/b" changed, the second finds the first on its way and is left out, so
            // only "D:/s/a" is walked.
            for (QString up = folder; !within && up.size() > m_folder.size();) {
                up.truncate(up.lastIndexOf(u'/'));
                within = m_changedFolders.contains(up);
            }
            if (!within)
                folders << folder;
        }
    }
    // The rows of the folders walked, to read only what changed there.
    QHash<QString, ShopScanner::Seen> seen;
    if (!folders.isEmpty()) {
        for (int row = 0; row < m_shops->rowCount(); ++row) {
            const shopfolder::FileRow &file = m_index.row(m_shops->slotAt(row));
            // Here the climb tests the folder shown as well: for "D:/s/x" the first cut gives
            // "D:/s", which counts if it is marked.
            for (QString up = file.path; up.size() > m_folder.size();) {
                up.truncate(up.lastIndexOf(u'/'));
                if (m_changedFolders.contains(up)) {
                    // The date and size as last read, for the scanner to tell which files differ
                    // from their rows.
                    seen.insert(file.path, {file.lastChange, file.size});
                    break;
                }
            }
        }
    }
    const QStringList files = m_changedFiles.values();
    // Emptied before the job starts: what is noted from now on belongs to the next look.
    m_changedFiles.clear();
    m_changedFolders.clear();
    m_scanner->look(files, folders, seen);
}

void TForm5::showProgress(int done, int total)
{
    // Busy until the files are counted.
    ui->progress->setRange(0, total);
    ui->progress->setValue(total > 0 ? done : 0);
}

void TForm5::take(std::vector<shopfolder::ScannedFile> &files, int done, int total)
{
    // Once the files are counted, room is made for them all at once.
    if (total > 0)
        m_index.reserve(total);
    std::vector<int> fileSlots;
    fileSlots.reserve(files.size());
    for (shopfolder::ScannedFile &file : files) {
        // The file is moved into the index, so its path is read back from there below. A file read
        // again may come back with a slot that has a row; the model tells the two cases apart.
        const int slot = m_index.put(std::move(file));
        fileSlots.push_back(slot);
        watchFolderOf(m_index.row(slot).path);
    }
    m_shops->put(fileSlots);
    showStatusWhileReading(done, total);
    // Not restarted while it runs: batches closer together than 150 ms would otherwise put the
    // search off until the scan's end.
    if (!m_where.isEmpty() && !m_usesTimer->isActive())
        m_usesTimer->start();
}

// Slots are looked up while the index still knows the paths, then the rows go, and the index
// entries last, so that no row is left pointing at a file that is gone. Unknown paths are skipped.
void TForm5::drop(const QStringList &paths)
{
    std::vector<int> fileSlots;
    for (const QString &path : paths) {
        if (const int slot = m_index.slotOf(path); slot >= 0)
            fileSlots.push_back(slot);
    }
    m_shops->remove(fileSlots);
    for (const QString &path : paths)
        m_index.remove(path);
    showStatus();
    if (!m_where.isEmpty())
        m_usesTimer->start();
}

// With "D:/s" shown, the file "D:/s/a/b/x" has "D:/s/a/b" watched and then "D:/s/a". The climb
// ends at the first folder already watched, so most files of a known folder cost one lookup.
void TForm5::watchFolderOf(const QString &path)
{
    // The folders, not each file: a folder's watch tells of its files written,
    // added and removed. The folders between the file's and the folder shown
    // too, for folders added there. The system may refuse more watches than
    // its limit; the rows stay as read.
    for (QString folder = path.left(path.lastIndexOf(u'/'));
         folder.size() > m_folder.size() && !m_watcher->isWatched(folder);
         folder.truncate(folder.lastIndexOf(u'/'))) {
        // After one refusal the folders further up are not tried for this file.
        if (!m_watcher->watch(folder))
            break;
    }
}

void TForm5::showStatusWhileReading(int done, int total)
{
    // At most a few times a second: the status is counted afresh over every
    // row, and the progress bar paints itself at once when its text changes.
    if (m_statusShown.isValid() && m_statusShown.elapsed() < 200)
        return;
    // Updates left out above are made up for by the finished handler, which calls showStatus()
    // without this limit.
    showProgress(done, total);
    showStatus();
    m_statusShown.start();
}

// Setting the text stores it in m_where through textChanged and starts the timer; the timer is
// stopped again because the search runs right here, its rows being there on return.
void TForm5::findUses(const QString &text)
{
    ui->where->setText(text);
    m_usesTimer->stop();
    refreshUses();
}

void TForm5::refreshUses()
{
    // Blank text empties the table and the count, rather than searching for nothing.
    if (m_where.trimmed().isEmpty()) {
        m_uses->setRows({});
        ui->whereCount->clear();
        return;
    }
    // The catalog may be null here when none has been set.
    const std::vector<std::int32_t> items = shopfolder::itemsFor(m_where, m_catalog.get());
    std::vector<UsesModel::Row> rows;
    const QDir folder(m_folder);
    for (const shopfolder::Index::Hit &hit : m_index.find(items)) {
        const shopfolder::FileRow &file = m_index.row(hit.slot);
        rows.push_back({file.path, filenames::printable(QDir::toNativeSeparators(folder.relativeFilePath(file.path))),
                        std::max(1, hit.use.line - file.listLine), hit.use});
    }
    // Counted before the rows are moved into the model, which leaves this vector without them.
    ui->whereCount->setText(tr("Найдено: %1").arg(rows.size()));
    m_uses->setRows(std::move(rows));
}

void TForm5::openShopAt(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The view's rows are sorted and filtered; the slot is found only by the model's own row.
    const QModelIndex source = m_filtered->mapToSource(index);
    emit openShop(m_index.row(m_shops->slotAt(source.row())).path, 0);
}

void TForm5::openUseAt(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // No mapping here: this view shows its model directly, without a proxy.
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
                // Counts shops that have warnings, not the warnings: a shop with 5 adds 1.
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
    // From the proxy's row to the model's, to the slot, to the file: the same files as above, less
    // those the filter hides.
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

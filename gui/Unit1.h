#pragma once

#include "core/drafts/ShopDraft.h"
#include "core/profile/ServerProfile.h"
#include "core/shop/EntryEdit.h"
#include "core/shop/ShopState.h"
#include "gui/ItemNames.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTextCursor>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class FindBar;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
namespace Ui {
class TForm1;
}

// The editor window: the shop's fields, the shop text and the commands. It
// knows no other window: what it needs of them comes in as functions.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // Asks the catalog for an item; nothing when the user closed it without OK.
    using ChooseItem = std::function<std::optional<shop::PickedItem>()>;
    // Makes the catalog show the item with this ID next time (throws when there is none).
    using ShowItem = std::function<void(int id)>;
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    void setCatalogAccess(ChooseItem choose, ShowItem show);
    // Hovering an ID field or an ingredient's or production's id in the shop
    // text shows the item's name; the fields' texts stay as typed.
    void setItemName(ItemName name);

    // The entry being composed, read from and written to the controls here only.
    shop::Entry entry() const;
    void setEntry(const shop::Entry &entry);

    // The family of servers the shop is written for: entries are composed,
    // taken and put back in its form (core/format/ProfileForm), and where
    // its servers read no enchant level the level fields are greyed, saying
    // so. `enchant` until told.
    void setServerProfile(profile::Server server);
    profile::Server serverProfile() const noexcept { return m_server; }

    std::int32_t itemCounter() const noexcept { return item_counter; }
    std::optional<shop::PickTarget> pickTarget() const noexcept { return pick_target; }

    // Commands.
    void SpeedButton1Click();  // add the item to the shop
    void SpeedButton12Click(); // clear the input fields
    void SpeedButton13Click(); // save the shop to an XML file (saveRequested)
    void SpeedButton14Click(); // clear the shop
    void SpeedButton15Click(); // About
    void SpeedButton16Click(); // write a letter
    void SpeedButton17Click(); // visit the web site
    void SpeedButton18Click(); // open a shop file (openRequested)
    // Take the entry the shop text's cursor is in into the fields, marking it
    // as the one being changed; write the fields back over it.
    void takeEntry();
    void replaceEntry();
    // The item id of the entry being changed, or empty when none is (or it has none).
    QString changedItemId() const { return m_markedId; }
    // Whole entries at the shop text's cursor, each one step of its undo:
    // delete, duplicate under the next number, move past the entry above or
    // below, and number every entry 1 … N (the counter continues from N).
    void deleteEntry();
    void duplicateEntry();
    void moveEntryUp();
    void moveEntryDown();
    void renumberEntries();
    // The whole shop text and its list tag in the profile's form, one step
    // of the shop text's undo; what could not be carried is told.
    void convertToProfile();
    // The bar under the shop text: find in it, or go to an entry by its id.
    void openFind();
    void openGoTo();
    void findNext(bool backwards);
    // The open button's menu at the button, its first command active.
    void showOpenMenu();
    // Every key of the program, in a window of its own.
    void showKeys();
    // Clear slot 1 … 9.
    void SpeedButton19Click() { clearSlot(1); }
    void SpeedButton20Click() { clearSlot(2); }
    void SpeedButton21Click() { clearSlot(3); }
    void SpeedButton22Click() { clearSlot(4); }
    void SpeedButton23Click() { clearSlot(5); }
    void SpeedButton24Click() { clearSlot(6); }
    void SpeedButton25Click() { clearSlot(7); }
    void SpeedButton26Click() { clearSlot(8); }
    void SpeedButton27Click() { clearSlot(9); }
    // Pick an ID from the catalog: the product, then slots 1 … 9.
    void SpeedButton2Click() { openPicker(shop::PickTarget::Product); }
    void SpeedButton3Click() { openPicker(shop::slotTarget(1)); }
    void SpeedButton5Click() { openPicker(shop::slotTarget(2)); }
    void SpeedButton9Click() { openPicker(shop::slotTarget(3)); }
    void SpeedButton4Click() { openPicker(shop::slotTarget(4)); }
    void SpeedButton6Click() { openPicker(shop::slotTarget(5)); }
    void SpeedButton10Click() { openPicker(shop::slotTarget(6)); }
    void SpeedButton7Click() { openPicker(shop::slotTarget(7)); }
    void SpeedButton8Click() { openPicker(shop::slotTarget(8)); }
    void SpeedButton11Click() { openPicker(shop::slotTarget(9)); }
    void opt_shop_descClick();
    void prod_descClick();
    void in_id_4Change();
    void FormCreate();
    void FormClose();

    // The editor's whole state: the fields, the shop text, the counter, and
    // the file the shop belongs to with its list tag.
    ShopDraft state() const;
    // Shows `next` (fields, slots, shop text, file) as one step of the shop
    // text's undo history: Ctrl+Z there brings back the shop text, the shop
    // ID, the description and the file that were, Ctrl+Y `next`'s again; the
    // product and slots are set outside it. The counter never goes down.
    void showShop(const ShopDraft &next);
    // The shop was saved to `path`: it belongs to that file now.
    void setShopFile(const QString &path);
    // The file last opened or saved, or empty.
    QString shopFile() const { return m_shopFile; }

    // Whether a field shows the focus highlight (white).
    static bool isLit(const QWidget *field);

    // The shops the open button's menu offers, the latest first.
    using RecentShops = std::function<QStringList()>;
    void setRecentShops(RecentShops recent) { m_recentShops = std::move(recent); }
    // The open button's menu (right click), made afresh with the recent shops.
    QMenu *openMenu();
    // Puts the cursor at the start of a line of the shop text (1-based).
    void goToShopLine(int line);

    // Whether the shop differs from its file: the caption's mark, shown
    // while the shop has a file of its own.
    void setShopDiffers(bool differs);
    // Says `text` in the line under the fields until the shop text changes
    // (an entry being changed is named there first); empty: says nothing.
    void showShopNote(const QString &text);
    QString shopNote() const { return m_note; }
    // The shop text's length, without building the text.
    qsizetype shopTextSize() const;
    // Files a save replaced, for the open button's menu to bring back:
    // what the menu says, and what replacedFileRequested() passes.
    using ReplacedFiles = std::function<QList<std::pair<QString, QString>>()>;
    void setReplacedFiles(ReplacedFiles files) { m_replacedFiles = std::move(files); }

signals:
    // The editor was closed: the program ends.
    void closed();
    // Anything of the editor's state changed.
    void changed();
    // The user asked to open a shop file, to save the shop, or dropped a
    // file on the editor.
    void openRequested();
    void saveRequested();
    void fileDropped(const QString &path);
    // The shops of a folder (Ctrl+Shift+O, the open button's menu), and a
    // recent shop chosen from that menu.
    void shopsRequested();
    void recentShopRequested(const QString &path);
    // A server's data folder taken as one (Ctrl+Shift+F, the open button's
    // menu): its shops, its item data as the catalog.
    void serverFolderRequested();
    void replacedFileRequested(const QString &keptPath);
    // The shop belongs to another file, or to none.
    void shopFileChanged(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QLineEdit *inId(int n) const { return m_slotIds[size_t(n - 1)]; }
    QLineEdit *inCount(int n) const { return m_slotCounts[size_t(n - 1)]; }
    QLineEdit *inEnch(int n) const { return m_slotEnchs[size_t(n - 1)]; }
    void clearSlot(int n);
    void openPicker(shop::PickTarget target);
    QLineEdit *pickField(shop::PickTarget target) const;
    // Appends an entry's lines numbered `number` as one step of the shop text's undo.
    void appendToMemo(const QStringList &lines, std::int32_t number);
    // What the shop text's undo history carries beside the text: the shop
    // ID, the description, the file and its list tag; the counter goes up to
    // the step's, never down.
    void setShopFields(const ShopDraft &fields);
    // A drag of files anywhere on the editor opens the first one; true when
    // the event was such a drag.
    bool takeFileDrag(QEvent *event);
    // The commands with their keys, working anywhere in the window.
    void addCommands();
    bool isCommandKey(const QKeyEvent *event) const;
    void showMemoMenu(const QPoint &position);
    // The entry being changed: its text in the shop text, highlighted, and
    // the line under the fields naming it.
    void markEntry(int begin, int end, const QString &itemId);
    void unmarkEntry();
    void memoChanged(int position, int removed, int added);
    // Ctrl+Enter: adds the entry as the button does, and says why when there
    // is no product ID (the button stays silent).
    void addEntryByKey();
    // A reason in the line under the fields, until the product ID changes;
    // an empty text takes it away (the entry being changed shows again).
    void sayUnderFields(const QString &text);
    // The line under the fields, over the top of the shop text's place:
    // shown with a text, or hidden (the shop text taking the room back).
    void showUnderFields(const QString &text);
    void hideUnderFields();
    // The caption: the program alone, or the shop's file first with the
    // window's modified mark.
    void showCaption();
    void addReplacedMenu(QMenu *menu);
    // The entry commands, the find bar and the other keys of the window.
    void addEntryCommands();
    void makeFindBar();
    // Ctrl+G's answer: the cursor to the entry with that id (throws when none is).
    void goToEntry(const QString &id);
    // How a command leaves the counter: raised to a number (adding,
    // duplicating) or set to it (renumbering); either comes back with the
    // shop text's undo and redo.
    struct CounterChange
    {
        std::int32_t number = 0;
        bool sets = false;
    };
    // Puts `text` in place of the shop text as one step of its undo, with
    // the cursor at `cursor`, changing only what differs.
    // With `listTag`, the list's start tag changes in the same step.
    void replaceShopText(const QString &text, qsizetype cursor, std::optional<CounterChange> counter = std::nullopt,
                         std::optional<QString> listTag = std::nullopt);
    class CounterStep;

    std::unique_ptr<Ui::TForm1> ui;
    std::array<QLineEdit *, shop::kSlotCount> m_slotIds{};
    std::array<QLineEdit *, shop::kSlotCount> m_slotCounts{};
    std::array<QLineEdit *, shop::kSlotCount> m_slotEnchs{};
    // The level fields' hints as the layout gives them, and the labels beside them.
    QList<std::pair<QLineEdit *, QString>> m_levelHints;
    QList<QLabel *> m_levelLabels;
    std::int32_t item_counter = 0; // number of the last entry added; never goes down
    std::optional<shop::PickTarget> pick_target; // the ID field the picker fills; none before the first pick
    QString m_shopFile;
    QString m_listTag;
    ChooseItem m_chooseItem;
    ShowItem m_showItem;
    RecentShops m_recentShops;
    ReplacedFiles m_replacedFiles;
    bool m_differs = false;
    QString m_note;
    QMenu *m_openMenu = nullptr;
    bool m_shown = false;
    QList<QAction *> m_commands;
    QTextCursor m_mark; // selects the entry being changed, null when none is
    QString m_markedId;
    entryedit::Kept m_markedKept; // what the fields do not hold of the entry being changed
    bool m_replacing = false;
    QPointer<QWidget> m_beforeText; // where F6 from the shop text goes back to
    FindBar *m_findBar = nullptr;
    NameTips *m_nameTips = nullptr;
    bool m_saying = false; // the line under the fields holds a reason
    profile::Server m_server = profile::Server::Enchant;
};

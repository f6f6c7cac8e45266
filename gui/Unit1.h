#pragma once

#include "core/ShopDraft.h"
#include "core/ShopState.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QLineEdit;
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
    // Shows the document for a final check and writes it to the path;
    // tells whether it was written.
    using FinalCheck = std::function<bool(const QString &documentText, const QString &path)>;

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    void setCatalogAccess(ChooseItem choose, ShowItem show);
    void setFinalCheck(FinalCheck check);

    // The entry being composed, read from and written to the controls here only.
    shop::Entry entry() const;
    void setEntry(const shop::Entry &entry);

    std::int32_t itemCounter() const noexcept { return item_counter; }
    std::optional<shop::PickTarget> pickTarget() const noexcept { return pick_target; }
    // The path the save dialog was last confirmed with.
    QString saveFileName() const { return m_saveFileName; }
    // The save dialog, made on first use and kept so that it remembers its filter.
    QFileDialog *saveDialog();

    // Commands.
    void SpeedButton1Click();  // add the item to the shop
    void SpeedButton12Click(); // clear the input fields
    void SpeedButton13Click(); // save the shop to an XML file
    void SpeedButton14Click(); // clear the shop
    void SpeedButton15Click(); // About
    void SpeedButton16Click(); // write a letter
    void SpeedButton17Click(); // visit the web site
    void SpeedButton18Click(); // open a shop file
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

    // Reads the shop file at `path` into the editor: the shop text (as one
    // edit, so Ctrl+Z brings back what was there), the description, the shop
    // ID and the counter; the product, slots and check box stay. Throws
    // AppError for a file that is not a multisell list, changing nothing.
    void openShop(const QString &path);
    // The file last opened or saved, or empty.
    QString shopFile() const { return m_shopFile; }

    // The editor's whole state, for a draft, and back.
    ShopDraft draft() const;
    void restoreDraft(const ShopDraft &draft);

    // A note for the user (a catalog that was cut short or could not be
    // read), and a question answered Да or Нет.
    void showNotice(const QString &text);
    bool ask(const QString &question);

    // Whether a field shows the focus highlight (white).
    static bool isLit(const QWidget *field);

signals:
    // The editor was closed: the program ends.
    void closed();
    // Anything of the editor's state changed.
    void changed();
    // The shop was written to a file as it stands.
    void saved();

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
    void appendToMemo(const QStringList &lines);
    void replaceShopText(const QString &text);
    // Where the save and open dialogs start, and remembering the user's choice.
    static QString startFolder();
    static void rememberFolder(const QString &filePath);

    std::unique_ptr<Ui::TForm1> ui;
    std::array<QLineEdit *, shop::kSlotCount> m_slotIds{};
    std::array<QLineEdit *, shop::kSlotCount> m_slotCounts{};
    std::array<QLineEdit *, shop::kSlotCount> m_slotEnchs{};
    std::int32_t item_counter = 0; // number of the last entry added; never goes down
    std::optional<shop::PickTarget> pick_target; // the ID field the picker fills; none before the first pick
    QFileDialog *Save = nullptr;
    QString m_saveFileName;
    QString m_shopFile;
    ChooseItem m_chooseItem;
    ShowItem m_showItem;
    FinalCheck m_finalCheck;
    bool m_shown = false;
};

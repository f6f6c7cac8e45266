#pragma once

#include "core/ShopState.h"
#include "ui_Unit1.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

class QFileDialog;

// The editor window: the shop's fields, the shop text and the commands.
// The shop's data lives in these controls.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    Ui::TForm1 ui;
    std::int32_t item_counter = 0; // number of the last entry added; never goes down
    QString pick_target;           // the ID field the picker fills: "prod" or "in_1" … "in_9"
    QFileDialog *Save = nullptr;   // the save dialog, kept so it remembers its filter

    // Slot n (1..9) controls.
    QLineEdit *inId(int n) const { return m_slotIds[size_t(n - 1)]; }
    QLineEdit *inCount(int n) const { return m_slotCounts[size_t(n - 1)]; }
    QLineEdit *inEnch(int n) const { return m_slotEnchs[size_t(n - 1)]; }
    // The ID field a pick target names, or nullptr.
    QLineEdit *pickField(const QString &target) const;
    // The path the save dialog was last confirmed with.
    QString saveFileName() const { return m_saveFileName; }

    // Commands.
    void SpeedButton1Click();  // add the item to the shop
    void SpeedButton12Click(); // clear the input fields
    void SpeedButton13Click(); // save the shop to an XML file
    void SpeedButton14Click(); // clear the shop
    void SpeedButton15Click(); // About
    void SpeedButton16Click(); // write a letter
    void SpeedButton17Click(); // visit the web site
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
    void SpeedButton2Click() { openPicker(QStringLiteral("prod")); }
    void SpeedButton3Click() { openPicker(QStringLiteral("in_1")); }
    void SpeedButton5Click() { openPicker(QStringLiteral("in_2")); }
    void SpeedButton9Click() { openPicker(QStringLiteral("in_3")); }
    void SpeedButton4Click() { openPicker(QStringLiteral("in_4")); }
    void SpeedButton6Click() { openPicker(QStringLiteral("in_5")); }
    void SpeedButton10Click() { openPicker(QStringLiteral("in_6")); }
    void SpeedButton7Click() { openPicker(QStringLiteral("in_7")); }
    void SpeedButton8Click() { openPicker(QStringLiteral("in_8")); }
    void SpeedButton11Click() { openPicker(QStringLiteral("in_9")); }
    void opt_shop_descClick();
    void prod_descClick();
    void in_id_4Change();
    void FormCreate();
    void FormClose();

    // Tells the user, once the editor is up, that the catalog was cut short.
    void reportCappedCatalog(std::int32_t requested, std::int32_t loaded);

    shop::Product readProduct() const;
    void writeProduct(const shop::Product &product);
    shop::Slots readSlots() const;
    void writeSlot(int n, const shop::Slot &slot);

    // Whether a field shows the focus highlight (white).
    static bool isLit(const QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void clearSlot(int n);
    void openPicker(const QString &target);
    void appendToMemo(const QStringList &lines);
    static void setLit(QWidget *field, bool lit);

    std::array<QLineEdit *, shop::kSlotCount> m_slotIds{};
    std::array<QLineEdit *, shop::kSlotCount> m_slotCounts{};
    std::array<QLineEdit *, shop::kSlotCount> m_slotEnchs{};
    QString m_saveFileName;
    bool m_shown = false;
};

extern TForm1 *Form1;

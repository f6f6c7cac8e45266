#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

// The shop being edited: its fields' initial texts and limits and what the
// clearing commands reset them to. The editor window keeps the values in its
// controls and applies these.
namespace shop {

constexpr int kSlotCount = 9;
constexpr int kShopIdMaxLength = 5;

inline const QString kShopDescPlaceholder = QStringLiteral("New multisell shop");
inline const QString kProdDescPlaceholder = QStringLiteral("New item");

struct Product
{
    QString id;
    QString count;
    QString ench;
    QString desc;

    bool operator==(const Product &) const = default;
};

struct Slot
{
    QString id;
    QString count;
    QString ench;

    // Only a slot with all three texts goes into an entry.
    bool isComplete() const noexcept { return !id.isEmpty() && !count.isEmpty() && !ench.isEmpty(); }

    bool operator==(const Slot &) const = default;
};

using Slots = std::array<Slot, kSlotCount>;

// The field an item picked from the catalog goes to: the product's ID, or
// the ID of ingredient slot 1 … 9.
enum class PickTarget { Product = 0, Slot1 = 1, Slot9 = kSlotCount };

// An item chosen in the catalog: its ID (the row) and its name.
struct PickedItem
{
    int id = 0;
    QString name;

    bool operator==(const PickedItem &) const = default;
};

constexpr PickTarget slotTarget(int n) noexcept { return PickTarget(n); }
constexpr int slotOf(PickTarget target) noexcept { return int(target); }

// What the product fields hold when the window opens, and after a reset
// (where the description is emptied, not set back to its placeholder).
inline Product initialProduct() { return {QString(), QStringLiteral("1"), QStringLiteral("0"), kProdDescPlaceholder}; }
inline Product clearedProduct() { return {QString(), QStringLiteral("1"), QStringLiteral("0"), QString()}; }
// Slots start as they are after clearing.
inline Slot clearedSlot() { return {QString(), QStringLiteral("0"), QStringLiteral("0")}; }

// The entry being composed: the product, the nine slots, the clear-fields
// flag and the number of the last entry added.
struct Entry
{
    Product product;
    Slots ingredients;
    bool clearFields = false;
    std::int32_t counter = 0;

    bool operator==(const Entry &) const = default;
};

// The entry as the editor starts: the product's initial texts, cleared slots.
inline Entry startEntry()
{
    Entry entry;
    entry.product = initialProduct();
    entry.ingredients.fill(clearedSlot());
    return entry;
}

// A click into a description field empties it when it still shows its
// placeholder, every time.
inline bool clickClears(QStringView text, QStringView placeholder) noexcept { return text == placeholder; }

} // namespace shop

#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

class Catalog;
class QLineEdit;
class QPlainTextEdit;

// The catalog name of the item with an ID; nothing when the catalog has no
// such item. The windows are handed one, never the catalog itself.
using ItemName = std::function<std::optional<QString>(int id)>;

namespace itemnames {

// The item's name in `catalog`, as the checks take an item to be there: a
// row of the catalog with a name of its own.
std::optional<QString> inCatalog(const Catalog &catalog, int id);

// What a hint says of the item `id`: its name, or that the catalog has none.
QString tip(const ItemName &name, int id);
// The same for an ID as written (a field, an attribute); empty when the
// text is no whole number, which names no item.
QString tip(const ItemName &name, QStringView idText);
// What a name column shows: the name, or that the catalog has none.
QString nameOrAbsent(const ItemName &name, int id);

// The value of an ingredient's or production's `id` attribute at `position`
// of `text` (anywhere from `id` to the closing quote), as it lies there; the
// element's start may stand lines before. An item's id, a number of the
// entry, is none.
// How far before an id its element's "<" is looked for: an element's
// attributes spread over a few lines at most.
inline constexpr qsizetype kLookBack = 4096;
struct IdAt
{
    qsizetype begin = 0; // where the attribute lies, from "id" to the closing quote
    qsizetype end = 0;
    QString value;
};
std::optional<IdAt> idAt(QStringView text, qsizetype position);

} // namespace itemnames

// Hovering an item ID shows the item's catalog name: in ID fields, and at
// the ingredients' and productions' ids in a shop text. Anywhere else the
// widget's own hint shows, as before.
class NameTips : public QObject
{
public:
    explicit NameTips(QObject *parent = nullptr) : QObject(parent) {}

    void setItemName(ItemName name) { m_name = std::move(name); }
    void watchField(QLineEdit *field);
    void watchShopText(QPlainTextEdit *text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The tip for the point `at` of the shop text's viewport, and the area
    // of the id it names.
    QString shopTextTip(const QPlainTextEdit *text, const QPoint &at, QRect &area) const;

    ItemName m_name;
};

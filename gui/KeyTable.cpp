/*
 * Builds the list of keys and shows it in a modal dialog. The list comes from two sources: the
 * shortcuts the given actions hold at the time of the call, and a fixed set written out here. Both
 * become plain text rows, so the dialog knows nothing of actions and simply fills a read-only
 * table.
 */
#include "gui/KeyTable.h"

#include "gui/ErrorBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace keytable {

// An empty list gives an empty text, with no separator.
QString keysText(const QList<QKeySequence> &keys)
{
    QStringList texts;
    for (const QKeySequence &key : keys)
        texts << key.toString(QKeySequence::NativeText);
    return texts.join(QStringLiteral(" / "));
}

// The actions come first, in the order given, and those without a shortcut are left out. Since
// their keys are read from the actions, a changed shortcut shows here by itself.
QList<Row> rows(const QList<QAction *> &commands)
{
    QList<Row> result;
    for (const QAction *action : commands) {
        if (!action->shortcuts().isEmpty())
            result.append({keysText(action->shortcuts()), action->text()});
    }
    // Takes a bare key as well as one with modifiers, since both convert to QKeyCombination.
    const auto key = [](QKeyCombination combination) { return QKeySequence(combination); };
    // These keys are not read from the code that handles them: whoever changes a key there must
    // change its row here too. Several keys in one row are alternatives, each a sequence of its
    // own; put into one QKeySequence they would mean keys pressed one after another. The list is
    // not static, so its texts are translated anew at each call.
    const QList<std::pair<QList<QKeySequence>, QString>> others = {
        {{key(Qt::CTRL | Qt::SHIFT | Qt::Key_O)}, QCoreApplication::translate("KeyTable", "Все магазины папки (окно «Магазины»)")},
        {{key(Qt::CTRL | Qt::SHIFT | Qt::Key_F)}, QCoreApplication::translate("KeyTable", "Открыть папку сервера: её магазины и данные предметов как каталог")},
        {{key(Qt::ALT | Qt::Key_O)}, QCoreApplication::translate("KeyTable", "Меню кнопки открытия: открыть, все магазины папки, папка сервера, недавние магазины (стрелки, Enter)")},
        {{key(Qt::Key_F1)}, QCoreApplication::translate("KeyTable", "Эта таблица клавиш")},
        {{key(Qt::Key_F4)}, QCoreApplication::translate("KeyTable", "В поле ID: выбрать предмет этого поля из каталога")},
        {{key(Qt::Key_F6)}, QCoreApplication::translate("KeyTable", "Перейти к тексту магазина (Tab его обходит) и обратно к полю")},
        {{key(Qt::Key_Menu)}, QCoreApplication::translate("KeyTable", "В тексте магазина: его контекстное меню с командами")},
        {{key(Qt::CTRL | Qt::Key_Z), key(Qt::CTRL | Qt::Key_Y), key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
         QCoreApplication::translate("KeyTable", "В тексте магазина: отменить последнее изменение / вернуть его")},
        {{key(Qt::Key_Return), key(Qt::Key_F3), key(Qt::SHIFT | Qt::Key_F3)},
         QCoreApplication::translate("KeyTable", "В строке поиска: следующее совпадение / предыдущее")},
        {{key(Qt::Key_Escape)}, QCoreApplication::translate("KeyTable", "В строке поиска или перехода: закрыть её и вернуться к тексту магазина")},
        {{key(Qt::Key_F3), key(Qt::CTRL | Qt::Key_G)}, QCoreApplication::translate("KeyTable", "В окне выбора предмета, в поле имени: следующее совпадение")},
        {{key(Qt::Key_Return)},
         QCoreApplication::translate("KeyTable", "В окне выбора предмета / в списке окончательной проверки / в окне «Магазины»: взять предмет / перейти к находке / "
            "открыть магазин или место")},
    };
    for (const auto &[keys, command] : others)
        result.append({keysText(keys), command});
    return result;
}

void show(QWidget *parent, const QList<Row> &rows)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("keyTable"));
    dialog.setWindowTitle(QCoreApplication::translate("KeyTable", "Клавиши — %1").arg(kApplicationTitle));
    auto *layout = new QVBoxLayout(&dialog);
    // The row count is set at once because setItem fills only cells that exist. The table takes
    // over the items, and the dialog its widgets, so all of them go when the dialog leaves the
    // scope.
    auto *table = new QTableWidget(int(rows.size()), 2, &dialog);
    table->setObjectName(QStringLiteral("keys"));
    table->setAccessibleName(QCoreApplication::translate("KeyTable", "Клавиши программы"));
    table->setHorizontalHeaderLabels({QCoreApplication::translate("KeyTable", "Клавиши"), QCoreApplication::translate("KeyTable", "Команда")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(true);
    for (int row = 0; row < rows.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(rows[row].keys));
        table->setItem(row, 1, new QTableWidgetItem(rows[row].command));
    }
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The keys get the width they need and the command takes the rest, wrapping where it is too
    // long.
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Heights are measured from the cells' texts, so the items must be in place before this.
    table->resizeRowsToContents();
    layout->addWidget(table);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QCoreApplication::translate("KeyTable", "Закрыть"));
    // Close has the reject role, so the box emits rejected and never accepted for it.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(720, 480);
    // With the focus on the table the arrow keys move through the rows at once.
    table->setFocus();
    dialog.exec();
}

} // namespace keytable

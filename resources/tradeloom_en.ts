<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>ShopFiles</name>
    <message>
        <source>объявление DOCTYPE</source>
        <translation>the DOCTYPE declaration</translation>
    </message>
    <message>
        <source>инструкции обработки (%1)</source>
        <translation>processing instructions (%1)</translation>
    </message>
    <message>
        <source>комментарии вне списка (%1)</source>
        <translation>comments outside the list (%1)</translation>
    </message>
    <message>
        <source>При сохранении файла %1 не будет записано: %2.</source>
        <translation>Saving the file %1 will not write: %2.</translation>
    </message>
    <message>
        <source>Черновики не сохраняются: %1</source>
        <translation>Drafts are not being saved: %1</translation>
    </message>
    <message>
        <source>Черновик %1 не читается (%2) и отложен: %3</source>
        <translation>The draft %1 cannot be read (%2) and was set aside: %3</translation>
    </message>
    <message>
        <source>Восстановить несохранённый магазин от %1?</source>
        <translation>Restore the unsaved shop of %1?</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Tradeloom maker</source>
        <translation>Tradeloom maker</translation>
    </message>
    <message>
        <source>Основные параметры</source>
        <translation>Main settings</translation>
    </message>
    <message>
        <source>ID multisell магазина:</source>
        <translation>Multisell shop ID:</translation>
    </message>
    <message>
        <source>ID магазина. Любой набор из 5 или менне цифр. Итоговый файл магазина будет выглядеть так: XXXXX.xml, где ХХХХХ - введённый Вами цифры.</source>
        <translation>Shop ID: any 5 digits or fewer. The shop&apos;s file will be named XXXXX.xml, where XXXXX are the digits you entered.</translation>
    </message>
    <message>
        <source>Короткое описание:</source>
        <translation>Short description:</translation>
    </message>
    <message>
        <source>Короткое описание магазина. Реально нигде не используеться игрой. Вводиться для личного удобства.</source>
        <translation>A short description of the shop. The game does not use it anywhere; it is for your own convenience.</translation>
    </message>
    <message>
        <source>Предметы</source>
        <translation>Items</translation>
    </message>
    <message>
        <source>Продукция</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>Item ID: </source>
        <translation>Item ID: </translation>
    </message>
    <message>
        <source>Кол-во: </source>
        <translation>Count: </translation>
    </message>
    <message>
        <source>Заточ.: </source>
        <translation>Ench.: </translation>
    </message>
    <message>
        <source>Опис.: </source>
        <translation>Desc.: </translation>
    </message>
    <message>
        <source>ID предмета, который игрок получит при обмене</source>
        <translation>ID of the item the player receives in the exchange</translation>
    </message>
    <message>
        <source>Еоличество предметов.</source>
        <translation>Number of items.</translation>
    </message>
    <message>
        <source>Значение заточки предмета, который будет выдан игроку при обмене</source>
        <translation>Enchant level of the item given to the player in the exchange</translation>
    </message>
    <message>
        <source>Короткое описание. Исключительно для личного удобства.</source>
        <translation>A short description, for your own convenience only.</translation>
    </message>
    <message>
        <source>Выбор ID предмета из каталога с возможностью поиска</source>
        <translation>Pick the item ID from the catalog, with search</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Ингридиент(ы)</source>
        <translation>Ingredient(s)</translation>
    </message>
    <message>
        <source>ID предмета, который будет взят из инвентаря игрока при обмене</source>
        <translation>ID of the item taken from the player&apos;s inventory in the exchange</translation>
    </message>
    <message>
        <source>Количество предметов</source>
        <translation>Number of items</translation>
    </message>
    <message>
        <source>Значения заточки предмете, который будет взят у игрока.</source>
        <translation>Enchant level of the item taken from the player.</translation>
    </message>
    <message>
        <source>Внимание!</source>
        <translation>Attention!</translation>
    </message>
    <message>
        <source>Реклама</source>
        <translation>Advertising</translation>
    </message>
    <message>
        <source>Реклама...</source>
        <translation>Advertising...</translation>
    </message>
    <message>
        <source>Здесь могла быть ВАША РЕКЛАМА</source>
        <translation>YOUR AD could be here</translation>
    </message>
    <message>
        <source>Действия</source>
        <translation>Actions</translation>
    </message>
    <message>
        <source>Добавить предмет в магазин</source>
        <translation>Add the item to the shop</translation>
    </message>
    <message>
        <source>Очистить поля ввода</source>
        <translation>Clear the input fields</translation>
    </message>
    <message>
        <source>Очистить магазин</source>
        <translation>Clear the shop</translation>
    </message>
    <message>
        <source>Сохранить магазин в XML-файл</source>
        <translation>Save the shop to an XML file</translation>
    </message>
    <message>
        <source>Очищать поля</source>
        <translation>Clear fields</translation>
    </message>
    <message>
        <source>О программе...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>Написать мне письмо</source>
        <translation>Write me an e-mail</translation>
    </message>
    <message>
        <source>Посетить сайт</source>
        <translation>Visit the web site</translation>
    </message>
    <message>
        <source>Готовый код магазина. НЕ ПОЛНЫЙ!!! Полный код создаёться нажатием на кнопку &quot;Сохранить магазин в XML-файл&quot; на панели &quot;Действия&quot;</source>
        <translation>The shop&apos;s code so far. NOT COMPLETE!!! The complete code is made with the &quot;Save the shop to an XML file&quot; button on the &quot;Actions&quot; panel</translation>
    </message>
    <message>
        <source>Открыть магазин</source>
        <translation>Open a shop</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Окончательная проверка кода</source>
        <translation>Final code check</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Готово</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>XML без ошибок</source>
        <translation>XML is well-formed</translation>
    </message>
    <message>
        <source>Ошибка XML: строка %1, столбец %2</source>
        <translation>XML error: line %1, column %2</translation>
    </message>
    <message>
        <source>Предупреждений нет</source>
        <translation>No warnings</translation>
    </message>
    <message>
        <source>Предупреждений: %1</source>
        <translation>Warnings: %1</translation>
    </message>
    <message>
        <source>Строка %1: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>… и ещё %1</source>
        <translation>… and %1 more</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>Select Item</source>
        <translation>Select Item</translation>
    </message>
    <message>
        <source>Поиск по названию</source>
        <translation>Search by name</translation>
    </message>
    <message>
        <source>Выбор</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Tss</name>
    <message>
        <source>Tradeloom maker</source>
        <translation>Tradeloom maker</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Loading...</translation>
    </message>
</context>
<context>
    <name>about</name>
    <message>
        <source>Нашли ошибку в программе? Напишите мне на %1 — я обязательно её исправлю.</source>
        <translation>Found a bug in the program? Write to me at %1 — I will surely fix it.</translation>
    </message>
    <message>
        <source>Хотите разместить здесь свою рекламу? Подробности на %1</source>
        <translation>Want to place your ad here? Details at %1</translation>
    </message>
    <message>
        <source>Жду писем: %1</source>
        <translation>Mail me: %1</translation>
    </message>
    <message>
        <source>Ваша реклама здесь: %1</source>
        <translation>Your ad here: %1</translation>
    </message>
    <message>
        <source>Спасибо порталу %1 за поддержку!</source>
        <translation>Thanks to %1 for the support!</translation>
    </message>
    <message>
        <source>Всё об игре — в одном месте</source>
        <translation>All about the game in one place</translation>
    </message>
    <message>
        <source>Tradeloom maker v%4<byte value="xd"/>Программа и идея: Orvend<byte value="xd"/><byte value="xd"/>Заходите на мой сайт: %1<byte value="xd"/>Пишите: %2<byte value="xd"/><byte value="xd"/>Рекомендую портал об игре: %3<byte value="xd"/><byte value="xd"/>Торгуйте честно!<byte value="xd"/>А если нечестно, то хотя бы красиво.</source>
        <translation>Tradeloom maker v%4<byte value="xd"/>Program and idea: Orvend<byte value="xd"/><byte value="xd"/>Visit my web site: %1<byte value="xd"/>Write to me: %2<byte value="xd"/><byte value="xd"/>I recommend the game portal: %3<byte value="xd"/><byte value="xd"/>Trade honestly!<byte value="xd"/>And if not honestly, at least with style.</translation>
    </message>
</context>
</TS>

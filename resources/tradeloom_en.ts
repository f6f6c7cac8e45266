<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>AppWindows</name>
    <message>
        <source>Выбор профиля не запомнен: %1</source>
        <translation>The choice of profile is not remembered: %1</translation>
    </message>
    <message>
        <source>строка %1: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>… и ещё %1</source>
        <translation>… and %1 more</translation>
    </message>
    <message>
        <source>Сервер профиля «%1» не загрузит файл %2 как написано:
%3</source>
        <translation>The server of the profile “%1” does not load the file %2 as written:
%3</translation>
    </message>
    <message>
        <source>Сервер профиля «%1» не возьмёт файл %2: %3.
Сохранить всё равно?</source>
        <translation>The server of the profile “%1” will not take the file %2: %3.
Save it anyway?</translation>
    </message>
    <message>
        <source>не найдены</source>
        <translation>not found</translation>
    </message>
    <message>
        <source>не определено</source>
        <translation>not told by the folder</translation>
    </message>
    <message>
        <source>Папка сервера %1.

Магазины: %2
Данные предметов: %3
Семейство серверов: %4

Открыть магазины и взять данные предметов как каталог?</source>
        <translation>The server&apos;s folder %1.

Shops: %2
Item data: %3
Server family: %4

Open the shops and take the item data as the catalog?</translation>
    </message>
</context>
<context>
    <name>AtomicFile</name>
    <message>
        <source>Не удаётся создать файл &quot;%1&quot;. %2</source>
        <translation>Cannot create file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Это не обычный файл</source>
        <translation>Not a regular file</translation>
    </message>
    <message>
        <source>Ошибка записи в поток</source>
        <translation>Stream write error</translation>
    </message>
    <message>
        <source>Прежнее содержимое файла восстановить не удалось</source>
        <translation>The file&apos;s former content could not be restored</translation>
    </message>
</context>
<context>
    <name>BoundedFile</name>
    <message>
        <source>Это не обычный файл</source>
        <translation>Not a regular file</translation>
    </message>
    <message>
        <source>Файл больше %1 МБ</source>
        <translation>The file is larger than %1 MB</translation>
    </message>
</context>
<context>
    <name>Catalog</name>
    <message>
        <source>файла нет</source>
        <translation>there is no such file</translation>
    </message>
    <message>
        <source>это ссылка на файл, которого нет</source>
        <translation>it is a link to a file that does not exist</translation>
    </message>
    <message>
        <source>файл не читается (%1)</source>
        <translation>the file cannot be read (%1)</translation>
    </message>
    <message>
        <source>это не обычный файл, а папка, канал или устройство</source>
        <translation>it is not a regular file but a folder, a pipe or a device</translation>
    </message>
    <message>
        <source>файл больше %1 ГиБ (%2 байт)</source>
        <translation>the file is larger than %1 GiB (%2 bytes)</translation>
    </message>
    <message>
        <source>не хватило памяти, чтобы его загрузить</source>
        <translation>there was not enough memory to load it</translation>
    </message>
    <message>
        <source>Каталог предметов не загружен: %1.
%2
В списке предметов только предмет 1, «Error!».</source>
        <translation>The item catalog was not loaded: %1.
%2
The item list holds only item 1, &quot;Error!&quot;.</translation>
    </message>
    <message>
        <source>В файле %1 нет ключа itemscount в разделе [system]. Загружен только предмет 1.</source>
        <translation>%1 has no itemscount key in its [system] section. Only item 1 was loaded.</translation>
    </message>
    <message>
        <source>В файле %1 указано itemscount=%2, а это не целое число. Загружен только предмет 1.</source>
        <translation>%1 sets itemscount=%2, which is not an integer. Only item 1 was loaded.</translation>
    </message>
    <message>
        <source>В файле %1 указано itemscount=%2, а программа загружает не больше %3 предметов. Загружены предметы с 1 по %3.</source>
        <translation>%1 sets itemscount=%2; the program loads at most %3 items. Items 1 to %3 were loaded.</translation>
    </message>
    <message>
        <source>чтение прервано</source>
        <translation>the reading was stopped</translation>
    </message>
    <message>
        <source>повреждён: %1</source>
        <translation>broken: %1</translation>
    </message>
    <message>
        <source>в нём нет ни одного предмета</source>
        <translation>it holds no item</translation>
    </message>
    <message>
        <source>это папка без данных предметов, а не обычный файл</source>
        <translation>it is a folder with no item data in it, not a regular file</translation>
    </message>
    <message>
        <source>Файлов данных предметов с пометками: %1.</source>
        <translation>Item data files with notes: %1.</translation>
    </message>
    <message>
        <source>… и ещё %1</source>
        <translation>… and %1 more</translation>
    </message>
    <message>
        <source>Из данных предметов %1 прочитано не всё.</source>
        <translation>Not all of the item data %1 was read.</translation>
    </message>
</context>
<context>
    <name>EntryCommands</name>
    <message>
        <source>У записи нет атрибута id: &lt;item&gt; в строке %1</source>
        <translation>The entry has no id attribute: &lt;item&gt; on line %1</translation>
    </message>
    <message>
        <source>Запись уже последняя: ниже неё записей нет</source>
        <translation>The entry is already the last: there is no entry below it</translation>
    </message>
    <message>
        <source>Запись уже первая: выше неё записей нет</source>
        <translation>The entry is already the first: there is no entry above it</translation>
    </message>
    <message>
        <source>Запись не сдвинута: соседняя запись заходит в неё</source>
        <translation>The entry was not moved: the neighbouring entry runs into it</translation>
    </message>
    <message>
        <source>В магазине нет записей: нумеровать нечего</source>
        <translation>The shop has no entries: there is nothing to renumber</translation>
    </message>
    <message>
        <source>Не указан номер записи: введите id её &lt;item&gt;</source>
        <translation>No entry given: type the id of its &lt;item&gt;</translation>
    </message>
    <message>
        <source>В магазине нет записи item id=&quot;%1&quot;</source>
        <translation>The shop has no entry item id=&quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>EntryEdit</name>
    <message>
        <source>Эту запись нельзя взять в поля: %1</source>
        <translation>This entry cannot be taken into the fields: %1</translation>
    </message>
    <message>
        <source>Запись — не правильный XML: строка %1, столбец %2: %3</source>
        <translation>The entry is not well-formed XML: line %1, column %2: %3</translation>
    </message>
    <message>
        <source>элемент &lt;%1&gt; вместо &lt;item&gt;</source>
        <translation>element &lt;%1&gt; instead of &lt;item&gt;</translation>
    </message>
    <message>
        <source>элемент &lt;%1&gt;</source>
        <translation>element &lt;%1&gt;</translation>
    </message>
    <message>
        <source>второй &lt;production&gt;</source>
        <translation>a second &lt;production&gt;</translation>
    </message>
    <message>
        <source>Эту запись нельзя взять в поля: в ней больше девяти ингредиентов</source>
        <translation>This entry cannot be taken into the fields: it has more than nine ingredients</translation>
    </message>
    <message>
        <source>комментарий внутри &lt;item&gt;</source>
        <translation>a comment inside &lt;item&gt;</translation>
    </message>
    <message>
        <source>комментарий в несколько строк</source>
        <translation>a comment of several lines</translation>
    </message>
    <message>
        <source>инструкция обработки</source>
        <translation>a processing instruction</translation>
    </message>
    <message>
        <source>в &lt;item&gt; нет &lt;production&gt;</source>
        <translation>&lt;item&gt; has no &lt;production&gt;</translation>
    </message>
    <message>
        <source>текст внутри &lt;item&gt;</source>
        <translation>text inside &lt;item&gt;</translation>
    </message>
    <message>
        <source>у &lt;%1&gt; нет значения %2</source>
        <translation>&lt;%1&gt; has no value for %2</translation>
    </message>
    <message>
        <source>значение %1 у &lt;%2&gt; не поместится в поле</source>
        <translation>the value of %1 of &lt;%2&gt; does not fit a field</translation>
    </message>
    <message>
        <source>лишний атрибут у &lt;%1&gt;</source>
        <translation>an extra attribute of &lt;%1&gt;</translation>
    </message>
    <message>
        <source>Курсор не в записи магазина: поставьте его в запись, от строки комментария до &lt;/item&gt;</source>
        <translation>The cursor is not in an entry of the shop: put it in an entry, from its comment line to &lt;/item&gt;</translation>
    </message>
    <message>
        <source>Запись не заменена: не указан ID продукции</source>
        <translation>The entry was not replaced: the product has no ID</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>Недостаточно памяти.</source>
        <translation>Out of memory.</translation>
    </message>
    <message>
        <source>Неизвестная ошибка</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Найти в тексте магазина</source>
        <translation>Find in the shop text</translation>
    </message>
    <message>
        <source>Запись, id:</source>
        <translation>Entry, id:</translation>
    </message>
    <message>
        <source>Найти:</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>Перейти к записи: id её &lt;item&gt;</source>
        <translation>Go to an entry: the id of its &lt;item&gt;</translation>
    </message>
    <message>
        <source>Enter — перейти, Esc — закрыть</source>
        <translation>Enter goes there, Esc closes</translation>
    </message>
    <message>
        <source>Enter или F3 — следующее, Shift+F3 — предыдущее, Esc — закрыть</source>
        <translation>Enter or F3: the next, Shift+F3: the previous, Esc closes</translation>
    </message>
    <message>
        <source>Продолжено с конца текста</source>
        <translation>Continued from the end of the text</translation>
    </message>
    <message>
        <source>Продолжено с начала текста</source>
        <translation>Continued from the start of the text</translation>
    </message>
    <message>
        <source>Не найдено: «%1» в тексте магазина нет</source>
        <translation>Not found: the shop text has no “%1”</translation>
    </message>
</context>
<context>
    <name>IntConv</name>
    <message>
        <source>«%1» — не целое число</source>
        <translation>&apos;%1&apos; is not a valid integer value</translation>
    </message>
</context>
<context>
    <name>ItemData</name>
    <message>
        <source>Пропущено предметов без номера от 1 до %1 или без имени: %2</source>
        <translation>Items skipped for want of an ID from 1 to %1 or a name: %2</translation>
    </message>
    <message>
        <source>строка %1, столбец %2: %3</source>
        <translation>line %1, column %2: %3</translation>
    </message>
    <message>
        <source>Пропущено: данные предметов больше %1 ГиБ в сумме</source>
        <translation>Skipped: the item data is more than %1 GiB in all</translation>
    </message>
    <message>
        <source>Пропущено: %1</source>
        <translation>Skipped: %1</translation>
    </message>
    <message>
        <source>Пропущено: это не данные предметов</source>
        <translation>Skipped: not item data</translation>
    </message>
    <message>
        <source>Пропущено: файл повреждён (%1)</source>
        <translation>Skipped: a broken file (%1)</translation>
    </message>
</context>
<context>
    <name>ItemNames</name>
    <message>
        <source>Предмета %1 нет в каталоге</source>
        <translation>Item %1 is not in the catalog</translation>
    </message>
    <message>
        <source>нет в каталоге</source>
        <translation>not in the catalog</translation>
    </message>
</context>
<context>
    <name>KeyTable</name>
    <message>
        <source>Все магазины папки (окно «Магазины»)</source>
        <translation>All shops of a folder (the Shops window)</translation>
    </message>
    <message>
        <source>Эта таблица клавиш</source>
        <translation>This table of keys</translation>
    </message>
    <message>
        <source>В поле ID: выбрать предмет этого поля из каталога</source>
        <translation>In an ID field: choose that field&apos;s item from the catalog</translation>
    </message>
    <message>
        <source>Перейти к тексту магазина (Tab его обходит) и обратно к полю</source>
        <translation>Move to the shop text (which Tab passes over) and back to the field</translation>
    </message>
    <message>
        <source>В тексте магазина: его контекстное меню с командами</source>
        <translation>In the shop text: its context menu with the commands</translation>
    </message>
    <message>
        <source>В тексте магазина: отменить последнее изменение / вернуть его</source>
        <translation>In the shop text: take back the last change / bring it back</translation>
    </message>
    <message>
        <source>В строке поиска: следующее совпадение / предыдущее</source>
        <translation>In the find bar: the next match / the previous one</translation>
    </message>
    <message>
        <source>В строке поиска или перехода: закрыть её и вернуться к тексту магазина</source>
        <translation>In the find or go-to bar: close it and go back to the shop text</translation>
    </message>
    <message>
        <source>В окне выбора предмета, в поле имени: следующее совпадение</source>
        <translation>In the item picker&apos;s name box: the next match</translation>
    </message>
    <message>
        <source>В окне выбора предмета / в списке окончательной проверки / в окне «Магазины»: взять предмет / перейти к находке / открыть магазин или место</source>
        <translation>In the item picker / the final check&apos;s list / the Shops window: take the item / go to the finding / open the shop or use</translation>
    </message>
    <message>
        <source>Клавиши — %1</source>
        <translation>Keys — %1</translation>
    </message>
    <message>
        <source>Клавиши программы</source>
        <translation>The program&apos;s keys</translation>
    </message>
    <message>
        <source>Клавиши</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>Команда</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Открыть папку сервера: её магазины и данные предметов как каталог</source>
        <translation>Open the server&apos;s folder: its shops, and its item data as the catalog</translation>
    </message>
    <message>
        <source>Меню кнопки открытия: открыть, все магазины папки, папка сервера, недавние магазины (стрелки, Enter)</source>
        <translation>The open button&apos;s menu: open, all shops of a folder, the server&apos;s folder, the recent shops (arrows, Enter)</translation>
    </message>
</context>
<context>
    <name>MultisellReader</name>
    <message>
        <source>Не список мультиселла: строка %1, столбец %2: %3</source>
        <translation>Not a multisell list: line %1, column %2: %3</translation>
    </message>
    <message>
        <source>Текст не в кодировке %1.</source>
        <translation>The text is not valid %1.</translation>
    </message>
    <message>
        <source>Текст не в кодировке UTF-8.</source>
        <translation>The text is not valid UTF-8.</translation>
    </message>
    <message>
        <source>Корневой элемент — &lt;%1&gt;, а не &lt;list&gt;.</source>
        <translation>The root element is &lt;%1&gt;, not &lt;list&gt;.</translation>
    </message>
    <message>
        <source>Не удаётся открыть файл &quot;%1&quot;. %2</source>
        <translation>Cannot open file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Не список мультиселла: ему нужно то, что стоит вне &lt;list&gt; (DOCTYPE), а это не сохраняется: %1</source>
        <translation>Not a multisell list: it needs what stands outside &lt;list&gt; (a DOCTYPE), which is not kept: %1</translation>
    </message>
    <message>
        <source>Неизвестная кодировка %1.</source>
        <translation>Unknown encoding %1.</translation>
    </message>
</context>
<context>
    <name>ProfileChoice</name>
    <message>
        <source>для этой папки</source>
        <translation>for this folder</translation>
    </message>
    <message>
        <source>для программы</source>
        <translation>for the program</translation>
    </message>
    <message>
        <source>Папка магазинов не выбрана</source>
        <translation>No shops folder chosen</translation>
    </message>
    <message>
        <source>Папка магазинов: %1</source>
        <translation>Shops folder: %1</translation>
    </message>
</context>
<context>
    <name>ProfileForm</name>
    <message>
        <source>%1 %2=&quot;%3&quot; отброшен: %4</source>
        <translation>%1 %2=&quot;%3&quot; dropped: %4</translation>
    </message>
    <message>
        <source>серверы профиля %1 его никогда не читают</source>
        <translation>the servers of the %1 profile never read it</translation>
    </message>
    <message>
        <source>схема не допускает у записи ни одного атрибута</source>
        <translation>the schema allows no attribute on an entry</translation>
    </message>
    <message>
        <source>серверы профиля %1 читают %2</source>
        <translation>the servers of the %1 profile read %2</translation>
    </message>
    <message>
        <source>схема его не допускает</source>
        <translation>the schema does not allow it</translation>
    </message>
    <message>
        <source>Не удаётся преобразовать: не правильный XML: строка %1, столбец %2: %3</source>
        <translation>Cannot convert: not well-formed: line %1, column %2: %3</translation>
    </message>
    <message>
        <source>объявление типа документа не записывается</source>
        <translation>the document type declaration is not written</translation>
    </message>
    <message>
        <source>инструкции обработки вне списка не записываются (%1)</source>
        <translation>processing instructions outside the list are not written (%1)</translation>
    </message>
    <message>
        <source>комментарии вне списка не записываются (%1)</source>
        <translation>comments outside the list are not written (%1)</translation>
    </message>
</context>
<context>
    <name>ProfileGuess</name>
    <message>
        <source>рядом с магазинами лежит multisell.xsd</source>
        <translation>multisell.xsd beside the shops</translation>
    </message>
    <message>
        <source>выше папки магазинов лежит multisell.xsd</source>
        <translation>multisell.xsd above the shops folder</translation>
    </message>
    <message>
        <source>её магазины ссылаются на схему (xsi:noNamespaceSchemaLocation)</source>
        <translation>its shops name the schema (xsi:noNamespaceSchemaLocation)</translation>
    </message>
    <message>
        <source>её магазины используют %1</source>
        <translation>its shops use %1</translation>
    </message>
    <message>
        <source>её магазины названы словами, а не числами</source>
        <translation>its shops are named by words, not numbers</translation>
    </message>
    <message>
        <source>количества в её магазинах больше 32 бит</source>
        <translation>counts in its shops go past 32 bits</translation>
    </message>
    <message>
        <source>у каждой записи её магазинов есть item id, а enchant нет ни у одной</source>
        <translation>every entry of its shops has an item id, and none an enchant</translation>
    </message>
</context>
<context>
    <name>ServerFolder</name>
    <message>
        <source>Папка %1 не читается: %2</source>
        <translation>The folder %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>%1 — не папка (или её нет)</source>
        <translation>%1 is not a folder (or there is none)</translation>
    </message>
    <message>
        <source>В папке %1 не найдено ни магазинов, ни данных предметов (просмотрена не вся: она слишком велика)</source>
        <translation>No shops nor item data found in the folder %1 (not all of it was looked at: it is too large)</translation>
    </message>
    <message>
        <source>В папке %1 нет ни магазинов, ни данных предметов</source>
        <translation>The folder %1 holds neither shops nor item data</translation>
    </message>
</context>
<context>
    <name>SettingsFile</name>
    <message>
        <source>Нет временной папки</source>
        <translation>No temporary folder</translation>
    </message>
    <message>
        <source>Это не файл настроек</source>
        <translation>Not a settings file</translation>
    </message>
</context>
<context>
    <name>ShopDraft</name>
    <message>
        <source>Не черновик этой программы: %1</source>
        <translation>Not a draft of this program: %1</translation>
    </message>
    <message>
        <source>%1 в байте %2</source>
        <translation>%1 at byte %2</translation>
    </message>
    <message>
        <source>нет объекта JSON</source>
        <translation>no JSON object</translation>
    </message>
    <message>
        <source>нет &quot;format&quot;: &quot;%1&quot;</source>
        <translation>no &quot;format&quot;: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>версия %1, а программа читает версию %2</source>
        <translation>version %1, this program reads version %2</translation>
    </message>
    <message>
        <source>&quot;savedAt&quot; — не дата и время</source>
        <translation>&quot;savedAt&quot; is no date and time</translation>
    </message>
    <message>
        <source>%1 ячеек вместо %2</source>
        <translation>%1 slots instead of %2</translation>
    </message>
    <message>
        <source>ячейка %1 — не объект</source>
        <translation>slot %1 is no object</translation>
    </message>
    <message>
        <source>&quot;itemCounter&quot; — не 32-битное целое число</source>
        <translation>&quot;itemCounter&quot; is no 32-bit whole number</translation>
    </message>
    <message>
        <source>Не удаётся записать черновик &quot;%1&quot;: %2</source>
        <translation>Cannot write the draft &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Не удаётся прочитать черновик &quot;%1&quot;: %2</source>
        <translation>Cannot read the draft &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Не удаётся создать папку черновиков &quot;%1&quot;</source>
        <translation>Cannot create the draft folder &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Нет свободного места для черновика в &quot;%1&quot;</source>
        <translation>No free draft slot in &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Магазин больше, чем вмещает черновик (%1 МБ)</source>
        <translation>The shop is larger than a draft holds (%1 MB)</translation>
    </message>
    <message>
        <source>Не удаётся заблокировать &quot;%1&quot;: %2</source>
        <translation>Cannot lock &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Это не обычный файл</source>
        <translation>Not a regular file</translation>
    </message>
</context>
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
        <source>Папка черновиков не ответила за %1 с</source>
        <translation>The draft folder did not answer within %1 s</translation>
    </message>
    <message>
        <source>Файл настроек %1 не используется: %2</source>
        <translation>The settings file %1 is not used: %2</translation>
    </message>
    <message>
        <source>Файл настроек %1 не читается (%2) и отложен: %3</source>
        <translation>The settings file %1 cannot be read (%2) and was set aside: %3</translation>
    </message>
    <message>
        <source>Папка магазинов</source>
        <translation>Folder of shops</translation>
    </message>
    <message>
        <source>без ID</source>
        <translation>no ID</translation>
    </message>
    <message>
        <source>ID %1</source>
        <translation>ID %1</translation>
    </message>
    <message>
        <source>«%1»</source>
        <translation>&quot;%1&quot;</translation>
    </message>
    <message>
        <source>ещё не сохранялся в файл</source>
        <translation>not saved to a file yet</translation>
    </message>
    <message>
        <source>файл %1</source>
        <translation>file %1</translation>
    </message>
    <message>
        <source>Восстановить несохранённый магазин от %1 (%2)?</source>
        <translation>Restore the unsaved shop of %1 (%2)?</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Не удаётся создать папку %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>Не удаётся прочитать сохранённую копию %1: %2</source>
        <translation>Cannot read the kept copy %1: %2</translation>
    </message>
    <message>
        <source>в другой программе (процесс %1)</source>
        <translation>in another program (process %1)</translation>
    </message>
    <message>
        <source>в другой программе</source>
        <translation>in another program</translation>
    </message>
    <message>
        <source>Файл %1 уже открыт %2: что сохранит одна, перепишет сохранённое другой.</source>
        <translation>The file %1 is already open %2: what one of them saves overwrites what the other saved.</translation>
    </message>
    <message>
        <source>Файл %1 удалён или переименован другой программой: сохранение запишет его заново.</source>
        <translation>The file %1 was removed or renamed by another program: saving writes it again.</translation>
    </message>
    <message>
        <source>Файл %1 изменён на диске другой программой. Загрузить его заново?
Ctrl+Z в тексте магазина вернёт то, что сейчас в редакторе; «Нет» — править дальше (сохранение спросит, перезаписать ли файл).</source>
        <translation>The file %1 was changed on disk by another program. Load it again?
Ctrl+Z in the shop text brings back what the editor holds now; “No” goes on editing (saving will ask whether to overwrite the file).</translation>
    </message>
    <message>
        <source>Файл %1 изменён на диске после того, как был открыт или сохранён в этом черновике: сохранение спросит, перезаписать ли его.</source>
        <translation>The file %1 was changed on disk after this draft opened or saved it: saving will ask whether to overwrite it.</translation>
    </message>
    <message>
        <source>Файл %1 изменён на диске после того, как был открыт или сохранён здесь. Перезаписать его?
«Нет» отменит сохранение.</source>
        <translation>The file %1 was changed on disk after it was opened or saved here. Overwrite it?
“No” cancels the save.</translation>
    </message>
    <message>
        <source>Не сохранено: файл %1 остался как есть</source>
        <translation>Not saved: the file %1 is left as it was</translation>
    </message>
    <message>
        <source>Не сохранено: окончательная проверка отменена</source>
        <translation>Not saved: the final check was cancelled</translation>
    </message>
    <message>
        <source>Прежний файл %1 не сохранён: %2</source>
        <translation>The old file %1 was not kept: %2</translation>
    </message>
    <message>
        <source>Сохранено в %1 с правками окончательной проверки: в редакторе их нет</source>
        <translation>Saved to %1 with the final check’s edits: the editor does not have them</translation>
    </message>
    <message>
        <source>Открыт %1 — Ctrl+Z вернёт несохранённый магазин, что был до него</source>
        <translation>Opened %1 — Ctrl+Z brings back the unsaved shop that was there before</translation>
    </message>
    <message>
        <source>Открыт %1 — Ctrl+Z вернёт несохранённый магазин %2</source>
        <translation>Opened %1 — Ctrl+Z brings back the unsaved shop %2</translation>
    </message>
    <message>
        <source>%1 (заменён %2)</source>
        <translation>%1 (replaced %2)</translation>
    </message>
    <message>
        <source>Сохранённой копии %1 больше нет</source>
        <translation>The kept copy %1 is gone</translation>
    </message>
    <message>
        <source>Вернуть файл %1, каким он был до замены %2? То, что в нём сейчас, тоже сохранится, и его можно будет вернуть.</source>
        <translation>Bring back the file %1 as it was before it was replaced on %2? What it holds now is kept too, and can be brought back.</translation>
    </message>
    <message>
        <source>Файл %1 возвращён; магазин в редакторе от него отличается</source>
        <translation>The file %1 is back; the shop in the editor differs from it</translation>
    </message>
    <message>
        <source>Файл %1 возвращён</source>
        <translation>The file %1 is back</translation>
    </message>
    <message>
        <source>Не сохранено: сервер профиля не возьмёт файл %1</source>
        <translation>Not saved: the profile’s server will not take the file %1</translation>
    </message>
    <message>
        <source>Папка сервера</source>
        <translation>The server&apos;s folder</translation>
    </message>
</context>
<context>
    <name>ShopFolder</name>
    <message>
        <source>XML с ошибкой: %1</source>
        <translation>XML with a fault: %1</translation>
    </message>
    <message>
        <source>Не хватает памяти</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>Папка не читается: %1</source>
        <translation>The folder cannot be read: %1</translation>
    </message>
    <message>
        <source>Пропущено: ссылка ведёт по кругу в уже просмотренную папку</source>
        <translation>Skipped: a link that loops back to a folder already read</translation>
    </message>
    <message>
        <source>Пропущено: ссылка ведёт по кругу</source>
        <translation>Skipped: a link that loops</translation>
    </message>
    <message>
        <source>Пропущено: не обычный файл (FIFO, сокет или устройство)</source>
        <translation>Skipped: not a regular file (a FIFO, a socket or a device)</translation>
    </message>
    <message>
        <source>Пропущено: системная папка (/proc, /sys, /dev), её не читают</source>
        <translation>Skipped: a system folder (/proc, /sys, /dev), not read</translation>
    </message>
    <message>
        <source>Папка сменилась, пока её читали</source>
        <translation>The folder changed while it was read</translation>
    </message>
    <message>
        <source>Пропущено: ссылка ведёт на папку вне выбранной</source>
        <translation>Skipped: a link to a folder outside the one chosen</translation>
    </message>
    <message>
        <source>Пропущено: ссылка на папку внутри выбранной, её файлы читаются под их собственным путём</source>
        <translation>Skipped: a link to a folder inside the one chosen, whose files are read under their own path</translation>
    </message>
    <message>
        <source>Пропущено: ссылка ведёт на файл вне выбранной папки</source>
        <translation>Skipped: a link to a file outside the folder chosen</translation>
    </message>
    <message>
        <source>Строка %1: %2</source>
        <translation>Line %1: %2</translation>
    </message>
</context>
<context>
    <name>ShopXml</name>
    <message>
        <source>Элементы вложены глубже %1 уровней.</source>
        <translation>Elements are nested more than %1 levels deep.</translation>
    </message>
    <message>
        <source>В DOCTYPE объявлено больше %1 атрибутов.</source>
        <translation>The DOCTYPE declares more than %1 attributes.</translation>
    </message>
    <message>
        <source>В DOCTYPE объявлено больше %1 сущностей.</source>
        <translation>The DOCTYPE declares more than %1 entities.</translation>
    </message>
    <message>
        <source>Сущности раскрываются в текст длиннее %1 символов.</source>
        <translation>The entities expand into more than %1 characters.</translation>
    </message>
    <message>
        <source>У элемента больше %1 атрибутов.</source>
        <translation>An element has more than %1 attributes.</translation>
    </message>
    <message>
        <source>Объявление XML составлено неверно.</source>
        <translation>The XML declaration is not well-formed.</translation>
    </message>
    <message>
        <source>Недопустимый символ XML.</source>
        <translation>Invalid XML character.</translation>
    </message>
    <message>
        <source>После &quot;&lt;!DOCTYPE&quot; нужен пробел.</source>
        <translation>A blank must follow &quot;&lt;!DOCTYPE&quot;.</translation>
    </message>
    <message>
        <source>Недопустимое имя XML.</source>
        <translation>Invalid XML name.</translation>
    </message>
</context>
<context>
    <name>SystemReason</name>
    <message>
        <source>Операция не позволена</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <source>Нет такого файла или каталога</source>
        <translation>No such file or directory</translation>
    </message>
    <message>
        <source>Прерван системный вызов</source>
        <translation>Interrupted system call</translation>
    </message>
    <message>
        <source>Ошибка ввода-вывода</source>
        <translation>Input/output error</translation>
    </message>
    <message>
        <source>Нет такого устройства или адреса</source>
        <translation>No such device or address</translation>
    </message>
    <message>
        <source>Неверный дескриптор файла</source>
        <translation>Bad file descriptor</translation>
    </message>
    <message>
        <source>Ресурс временно недоступен</source>
        <translation>Resource temporarily unavailable</translation>
    </message>
    <message>
        <source>Не хватает памяти</source>
        <translation>Cannot allocate memory</translation>
    </message>
    <message>
        <source>Отказано в доступе</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>Устройство или ресурс занято</source>
        <translation>Device or resource busy</translation>
    </message>
    <message>
        <source>Файл существует</source>
        <translation>File exists</translation>
    </message>
    <message>
        <source>Неверная ссылка между устройствами</source>
        <translation>Invalid cross-device link</translation>
    </message>
    <message>
        <source>Нет такого устройства</source>
        <translation>No such device</translation>
    </message>
    <message>
        <source>Это не каталог</source>
        <translation>Not a directory</translation>
    </message>
    <message>
        <source>Это каталог</source>
        <translation>Is a directory</translation>
    </message>
    <message>
        <source>Недопустимый аргумент</source>
        <translation>Invalid argument</translation>
    </message>
    <message>
        <source>Слишком много открытых файлов в системе</source>
        <translation>Too many open files in system</translation>
    </message>
    <message>
        <source>Слишком много открытых файлов</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>Текстовый файл занят</source>
        <translation>Text file busy</translation>
    </message>
    <message>
        <source>Файл слишком велик</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>На устройстве не осталось свободного места</source>
        <translation>No space left on device</translation>
    </message>
    <message>
        <source>Недопустимое смещение</source>
        <translation>Illegal seek</translation>
    </message>
    <message>
        <source>Файловая система доступна только для чтения</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>Слишком много ссылок</source>
        <translation>Too many links</translation>
    </message>
    <message>
        <source>Обрыв канала</source>
        <translation>Broken pipe</translation>
    </message>
    <message>
        <source>Слишком длинное имя файла</source>
        <translation>File name too long</translation>
    </message>
    <message>
        <source>Нет доступных блокировок</source>
        <translation>No locks available</translation>
    </message>
    <message>
        <source>Каталог не пуст</source>
        <translation>Directory not empty</translation>
    </message>
    <message>
        <source>Слишком много уровней символических ссылок</source>
        <translation>Too many levels of symbolic links</translation>
    </message>
    <message>
        <source>Значение слишком велико для типа данных</source>
        <translation>Value too large for defined data type</translation>
    </message>
    <message>
        <source>Операция не поддерживается</source>
        <translation>Operation not supported</translation>
    </message>
    <message>
        <source>Время ожидания соединения истекло</source>
        <translation>Connection timed out</translation>
    </message>
    <message>
        <source>Устаревший дескриптор файла</source>
        <translation>Stale file handle</translation>
    </message>
    <message>
        <source>Превышена дисковая квота</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>Конечная точка не подключена</source>
        <translation>Transport endpoint is not connected</translation>
    </message>
    <message>
        <source>Узел недоступен</source>
        <translation>Host is down</translation>
    </message>
    <message>
        <source>ошибка системы %1 (%2)</source>
        <translation>system error %1 (%2)</translation>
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
    <message>
        <source>ID multisell магазина</source>
        <translation>Multisell shop ID</translation>
    </message>
    <message>
        <source>Короткое описание магазина</source>
        <translation>Short description of the shop</translation>
    </message>
    <message>
        <source>Продукция: Item ID</source>
        <translation>Product: item ID</translation>
    </message>
    <message>
        <source>Продукция: количество</source>
        <translation>Product: count</translation>
    </message>
    <message>
        <source>Продукция: заточка</source>
        <translation>Product: enchant level</translation>
    </message>
    <message>
        <source>Продукция: описание</source>
        <translation>Product: description</translation>
    </message>
    <message>
        <source>Продукция: выбор ID из каталога</source>
        <translation>Product: choose the ID from the catalog</translation>
    </message>
    <message>
        <source>Ингредиент 1: Item ID</source>
        <translation>Ingredient 1: item ID</translation>
    </message>
    <message>
        <source>Ингредиент 1: количество</source>
        <translation>Ingredient 1: count</translation>
    </message>
    <message>
        <source>Ингредиент 1: заточка</source>
        <translation>Ingredient 1: enchant level</translation>
    </message>
    <message>
        <source>Ингредиент 1: выбор ID из каталога</source>
        <translation>Ingredient 1: choose the ID from the catalog</translation>
    </message>
    <message>
        <source>Ингредиент 1: очистить</source>
        <translation>Ingredient 1: clear</translation>
    </message>
    <message>
        <source>Ингредиент 2: Item ID</source>
        <translation>Ingredient 2: item ID</translation>
    </message>
    <message>
        <source>Ингредиент 2: количество</source>
        <translation>Ingredient 2: count</translation>
    </message>
    <message>
        <source>Ингредиент 2: заточка</source>
        <translation>Ingredient 2: enchant level</translation>
    </message>
    <message>
        <source>Ингредиент 2: выбор ID из каталога</source>
        <translation>Ingredient 2: choose the ID from the catalog</translation>
    </message>
    <message>
        <source>Ингредиент 2: очистить</source>
        <translation>Ingredient 2: clear</translation>
    </message>
    <message>
        <source>Ингредиент 3: Item ID</source>
        <translation>Ingredient 3: item ID</translation>
    </message>
    <message>
        <source>Ингредиент 3: количество</source>
        <translation>Ingredient 3: count</translation>
    </message>
    <message>
        <source>Ингредиент 3: заточка</source>
        <translation>Ingredient 3: enchant level</translation>
    </message>
    <message>
        <source>Ингредиент 3: выбор ID из каталога</source>
        <translation>Ingredient 3: choose the ID from the catalog</translation>
    </message>
    <message>
        <source>Ингредиент 3: очистить</source>
        <translation>Ingredient 3: clear</translation>
    </message>
    <message>
        <source>Ингредиент 4: Item ID</source>
        <translation>Ingredient 4: item ID</translation>
    </message>
    <message>
        <source>Ингредиент 4: количество</source>
        <translation>Ingredient 4: count</translation>
    </message>
    <message>
        <source>Ингредиент 4: заточка</source>
        <translation>Ingredient 4: enchant level</translation>
    </message>
    <message>
        <source>Ингредиент 4: выбор ID из каталога</source>
        <translation>Ingredient 4: choose the ID from the catalog</translation>
    </message>
    <message>
        <source>Ингредиент 4: очистить</source>
        <translation>Ingredient 4: clear</translation>
    </message>
    <message>
        <source>Ингредиент 5: Item ID</source>
        <translation>Ingredient 5: item ID</translation>
    </message>
    <message>
        <source>Ингредиент 5: количество</source>
        <translation>Ingredient 5: count</translation>
    </message>
    <message>
        <source>Ингредиент 5: заточка</source>
        <translation>Ingredient 5: enchant level</translation>
    </message>
    <message>
        <source>Ингредиент 5: выбор ID из каталога</source>
        <translation>Ingredient 5: choose the ID from the catalog</translation>
    </message>
    <message>
        <source>Ингредиент 5: очистить</source>
        <translation>Ingredient 5: clear</translation>
    </message>
    <message>
        <source>Ингредиент 6: Item ID</source>
        <translation>Ingredient 6: item ID</translation>
    </message>
    <message>
        <source>Ингредиент 6: количество</source>
        <translation>Ingredient 6: count</translation>
    </message>
    <message>
        <source>Ингредиент 6: заточка</source>
        <translation>Ingredient 6: enchant level</translation>
    </message>
    <message>
        <source>Ингредиент 6: выбор ID из каталога</source>
        <translation>Ingredient 6: choose the ID from the catalog</translation>
    </message>
    <message>
        <source>Ингредиент 6: очистить</source>
        <translation>Ingredient 6: clear</translation>
    </message>
    <message>
        <source>Ингредиент 7: Item ID</source>
        <translation>Ingredient 7: item ID</translation>
    </message>
    <message>
        <source>Ингредиент 7: количество</source>
        <translation>Ingredient 7: count</translation>
    </message>
    <message>
        <source>Ингредиент 7: заточка</source>
        <translation>Ingredient 7: enchant level</translation>
    </message>
    <message>
        <source>Ингредиент 7: выбор ID из каталога</source>
        <translation>Ingredient 7: choose the ID from the catalog</translation>
    </message>
    <message>
        <source>Ингредиент 7: очистить</source>
        <translation>Ingredient 7: clear</translation>
    </message>
    <message>
        <source>Ингредиент 8: Item ID</source>
        <translation>Ingredient 8: item ID</translation>
    </message>
    <message>
        <source>Ингредиент 8: количество</source>
        <translation>Ingredient 8: count</translation>
    </message>
    <message>
        <source>Ингредиент 8: заточка</source>
        <translation>Ingredient 8: enchant level</translation>
    </message>
    <message>
        <source>Ингредиент 8: выбор ID из каталога</source>
        <translation>Ingredient 8: choose the ID from the catalog</translation>
    </message>
    <message>
        <source>Ингредиент 8: очистить</source>
        <translation>Ingredient 8: clear</translation>
    </message>
    <message>
        <source>Ингредиент 9: Item ID</source>
        <translation>Ingredient 9: item ID</translation>
    </message>
    <message>
        <source>Ингредиент 9: количество</source>
        <translation>Ingredient 9: count</translation>
    </message>
    <message>
        <source>Ингредиент 9: заточка</source>
        <translation>Ingredient 9: enchant level</translation>
    </message>
    <message>
        <source>Ингредиент 9: выбор ID из каталога</source>
        <translation>Ingredient 9: choose the ID from the catalog</translation>
    </message>
    <message>
        <source>Ингредиент 9: очистить</source>
        <translation>Ingredient 9: clear</translation>
    </message>
    <message>
        <source>Текст магазина</source>
        <translation>Shop text</translation>
    </message>
    <message>
        <source>Взять запись в поля</source>
        <translation>Take the entry into the fields</translation>
    </message>
    <message>
        <source>Заменить запись</source>
        <translation>Replace the entry</translation>
    </message>
    <message>
        <source>Нет записи, взятой в поля: поставьте курсор в запись магазина и возьмите её (Ctrl+E)</source>
        <translation>No entry has been taken into the fields: put the cursor in an entry of the shop and take it (Ctrl+E)</translation>
    </message>
    <message>
        <source>Изменяется запись item id=&quot;%1&quot;: Ctrl+Shift+E запишет поля на её место</source>
        <translation>Changing the entry item id=&quot;%1&quot;: Ctrl+Shift+E writes the fields in its place</translation>
    </message>
    <message>
        <source>Открыть магазин…</source>
        <translation>Open a shop…</translation>
    </message>
    <message>
        <source>Все магазины папки…</source>
        <translation>All shops of a folder…</translation>
    </message>
    <message>
        <source>Удалить запись</source>
        <translation>Delete the entry</translation>
    </message>
    <message>
        <source>Дублировать запись</source>
        <translation>Duplicate the entry</translation>
    </message>
    <message>
        <source>Сдвинуть запись вверх</source>
        <translation>Move the entry up</translation>
    </message>
    <message>
        <source>Сдвинуть запись вниз</source>
        <translation>Move the entry down</translation>
    </message>
    <message>
        <source>Перенумеровать записи</source>
        <translation>Renumber the entries</translation>
    </message>
    <message>
        <source>Найти в тексте магазина…</source>
        <translation>Find in the shop text…</translation>
    </message>
    <message>
        <source>Перейти к записи…</source>
        <translation>Go to an entry…</translation>
    </message>
    <message>
        <source>Запись не добавлена: нет ID продукта. Впишите его или выберите в каталоге (F4 в поле ID)</source>
        <translation>The entry was not added: there is no product ID. Type it or pick it from the catalog (F4 in the ID field)</translation>
    </message>
    <message>
        <source>Вернуть заменённый файл</source>
        <translation>Bring back a replaced file</translation>
    </message>
    <message>
        <source>Открыть папку сервера…</source>
        <translation>Open the server&apos;s folder…</translation>
    </message>
    <message>
        <source>Серверы профиля «%1» не читают уровень заточки: в записи его нет</source>
        <translation>The servers of the “%1” profile never read an enchant level: the entry does not have one</translation>
    </message>
    <message>
        <source>Серверы профиля «%1» читают его как enchantmentLevel; 0 не записывается</source>
        <translation>The servers of the “%1” profile read it as enchantmentLevel; 0 is left out</translation>
    </message>
    <message>
        <source>Изменяется запись без item id: Ctrl+Shift+E запишет поля на её место</source>
        <translation>Changing the entry without an item id: Ctrl+Shift+E writes the fields in its place</translation>
    </message>
    <message>
        <source>Привести магазин к форме профиля сервера</source>
        <translation>Bring the shop to the server profile&apos;s form</translation>
    </message>
    <message>
        <source>Магазин уже в форме профиля «%1»: менять нечего</source>
        <translation>The shop is in the “%1” profile&apos;s form already: nothing to change</translation>
    </message>
    <message>
        <source>Магазин приведён к форме профиля «%1» — Ctrl+Z в тексте магазина вернёт прежний</source>
        <translation>The shop is now in the “%1” profile&apos;s form — Ctrl+Z in the shop text brings back what it was</translation>
    </message>
    <message>
        <source>строка %1: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>… и ещё %1</source>
        <translation>… and %1 more</translation>
    </message>
    <message>
        <source>В форме профиля «%1» не записано то, чего его серверы не читают (Ctrl+Z в тексте магазина вернёт всё):
%2</source>
        <translation>Not written in the “%1” profile&apos;s form, as its servers do not read it (Ctrl+Z in the shop text brings it all back):
%2</translation>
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
    <message>
        <source>Ошибка XML: %1:%2</source>
        <translation>XML error: %1:%2</translation>
    </message>
    <message>
        <source>Проверено до ошибки XML</source>
        <translation>Checked up to the XML error</translation>
    </message>
    <message>
        <source>Предупреждений: %1 до ошибки XML</source>
        <translation>Warnings: %1 before the XML error</translation>
    </message>
    <message>
        <source>Текст документа</source>
        <translation>Document text</translation>
    </message>
    <message>
        <source>Предупреждения</source>
        <translation>Warnings</translation>
    </message>
    <message>
        <source>Запишется в %1</source>
        <translation>Will be written to %1</translation>
    </message>
    <message>
        <source>Такой файл уже есть, и он не этого магазина: он заменится, прежний вернёт меню кнопки открытия. Правки здесь идут только в файл, не в магазин редактора.</source>
        <translation>This file exists and is not this shop’s: it will be replaced, and the open button’s menu brings the old one back. Edits here go to the file only, not to the editor’s shop.</translation>
    </message>
    <message>
        <source>Правки здесь идут только в файл, не в магазин редактора.</source>
        <translation>Edits here go to the file only, not to the editor’s shop.</translation>
    </message>
    <message>
        <source>Сервер:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Профиль сервера</source>
        <translation>Server profile</translation>
    </message>
    <message>
        <source>Семейство игровых серверов: проверки — как его сервер загружает файл</source>
        <translation>The family of game servers: the checks are as its server loads the file</translation>
    </message>
    <message>
        <source>Для чего выбран профиль</source>
        <translation>What the profile is chosen for</translation>
    </message>
    <message>
        <source>Ошибок: %1, предупреждений: %2</source>
        <translation>Errors: %1, warnings: %2</translation>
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
    <message>
        <source>Номер строки вне таблицы</source>
        <translation>Grid index out of range</translation>
    </message>
    <message>
        <source>Каталог предметов</source>
        <translation>Item catalog</translation>
    </message>
    <message>
        <source>ID предмета</source>
        <translation>Item ID</translation>
    </message>
</context>
<context>
    <name>TForm5</name>
    <message>
        <source>Магазины</source>
        <translation>Shops</translation>
    </message>
    <message>
        <source>Папка…</source>
        <translation>Folder…</translation>
    </message>
    <message>
        <source>Выбрать папку магазинов</source>
        <translation>Choose the folder of shops</translation>
    </message>
    <message>
        <source>%v / %m</source>
        <translation>%v / %m</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Остановить чтение папки</source>
        <translation>Stop reading the folder</translation>
    </message>
    <message>
        <source>Фильтр: часть имени файла, ID или описания</source>
        <translation>Filter: part of a file name, ID or description</translation>
    </message>
    <message>
        <source>Где используется:</source>
        <translation>Where used:</translation>
    </message>
    <message>
        <source>ID предмета или часть названия</source>
        <translation>Item ID or part of its name</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>ID магазина</source>
        <translation>Shop ID</translation>
    </message>
    <message>
        <source>Описание</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Записей</source>
        <translation>Entries</translation>
    </message>
    <message>
        <source>Предупреждений</source>
        <translation>Warnings</translation>
    </message>
    <message>
        <source>Изменён</source>
        <translation>Last change</translation>
    </message>
    <message>
        <source>Строка %1: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>… и ещё %1</source>
        <translation>… and %1 more</translation>
    </message>
    <message>
        <source>Строка</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Запись (item)</source>
        <translation>Entry (item)</translation>
    </message>
    <message>
        <source>ID предмета</source>
        <translation>Item ID</translation>
    </message>
    <message>
        <source>Роль</source>
        <translation>Role</translation>
    </message>
    <message>
        <source>Количество</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>Заточка</source>
        <translation>Enchant</translation>
    </message>
    <message>
        <source>продукт</source>
        <translation>production</translation>
    </message>
    <message>
        <source>ингредиент</source>
        <translation>ingredient</translation>
    </message>
    <message>
        <source>(чтение остановлено)</source>
        <translation>(reading stopped)</translation>
    </message>
    <message>
        <source>Найдено: %1</source>
        <translation>Found: %1</translation>
    </message>
    <message>
        <source>Магазинов: %1, с предупреждениями: %2; не магазинов или не читаются: %3; пропущено: %4</source>
        <translation>Shops: %1, with warnings: %2; not shops or unreadable: %3; skipped: %4</translation>
    </message>
    <message>
        <source>Папка магазинов</source>
        <translation>Folder of shops</translation>
    </message>
    <message>
        <source>Отменить чтение папки</source>
        <translation>Cancel reading the folder</translation>
    </message>
    <message>
        <source>Фильтр магазинов</source>
        <translation>Shops filter</translation>
    </message>
    <message>
        <source>Файлы магазинов</source>
        <translation>Shop files</translation>
    </message>
    <message>
        <source>Enter или двойной щелчок открывает магазин в редакторе</source>
        <translation>Enter or a double click opens the shop in the editor</translation>
    </message>
    <message>
        <source>Где используется предмет</source>
        <translation>Where the item is used</translation>
    </message>
    <message>
        <source>Записи с предметом</source>
        <translation>Entries with the item</translation>
    </message>
    <message>
        <source>Enter или двойной щелчок открывает магазин в редакторе на строке записи</source>
        <translation>Enter or a double click opens the shop in the editor at the entry&apos;s line</translation>
    </message>
    <message>
        <source>Очистить фильтр</source>
        <translation>Clear the filter</translation>
    </message>
    <message>
        <source>Очистить поиск</source>
        <translation>Clear the search</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Магазинов: %1 из %2, с предупреждениями: %3 из %4; не магазинов или не читаются: %5 из %6; пропущено: %7 из %8</source>
        <translation>Shops: %1 of %2, with warnings: %3 of %4; not shops or unreadable: %5 of %6; skipped: %7 of %8</translation>
    </message>
    <message>
        <source>Сервер:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Профиль сервера</source>
        <translation>Server profile</translation>
    </message>
    <message>
        <source>Семейство игровых серверов: строки проверяются, как его сервер загружает файлы</source>
        <translation>The family of game servers: the rows are checked as its server loads the files</translation>
    </message>
    <message>
        <source>Для чего выбран профиль</source>
        <translation>What the profile is chosen for</translation>
    </message>
    <message>
        <source>Использовать предложенный профиль</source>
        <translation>Use the profile suggested</translation>
    </message>
    <message>
        <source>Использовать</source>
        <translation>Use it</translation>
    </message>
    <message>
        <source>Выбрать предложенный профиль для этой папки</source>
        <translation>Choose the profile suggested for this folder</translation>
    </message>
    <message>
        <source>Папка похожа на папку сервера «%1»: %2. Использовать его?</source>
        <translation>The folder looks like a “%1” server’s: %2. Use it?</translation>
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
    <message>
        <source>Заставка</source>
        <translation>Splash screen</translation>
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

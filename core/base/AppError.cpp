/*
 * Turns a system error number into words in the program's language, independent of the locale the
 * process runs in. Common errors come from a fixed table whose Russian texts double as translation
 * keys; others get their number with the C library's English wording.
 */
#include "core/base/AppError.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <clocale>

namespace {

// The text is both the Russian wording and the key for its translation, so changing it here
// detaches the translation until that is changed too.
struct Reason
{
    int error;
    const char *text;
};

// The reasons a file operation of ours can meet, worded as the system's C
// locale words them in English (the translation) and in Russian.
constexpr Reason kReasons[] = {
    {EPERM, QT_TRANSLATE_NOOP("SystemReason", "Операция не позволена")},
    {ENOENT, QT_TRANSLATE_NOOP("SystemReason", "Нет такого файла или каталога")},
    {EINTR, QT_TRANSLATE_NOOP("SystemReason", "Прерван системный вызов")},
    {EIO, QT_TRANSLATE_NOOP("SystemReason", "Ошибка ввода-вывода")},
    {ENXIO, QT_TRANSLATE_NOOP("SystemReason", "Нет такого устройства или адреса")},
    {EBADF, QT_TRANSLATE_NOOP("SystemReason", "Неверный дескриптор файла")},
    {EAGAIN, QT_TRANSLATE_NOOP("SystemReason", "Ресурс временно недоступен")},
    {ENOMEM, QT_TRANSLATE_NOOP("SystemReason", "Не хватает памяти")},
    {EACCES, QT_TRANSLATE_NOOP("SystemReason", "Отказано в доступе")},
    {EBUSY, QT_TRANSLATE_NOOP("SystemReason", "Устройство или ресурс занято")},
    {EEXIST, QT_TRANSLATE_NOOP("SystemReason", "Файл существует")},
    {EXDEV, QT_TRANSLATE_NOOP("SystemReason", "Неверная ссылка между устройствами")},
    {ENODEV, QT_TRANSLATE_NOOP("SystemReason", "Нет такого устройства")},
    {ENOTDIR, QT_TRANSLATE_NOOP("SystemReason", "Это не каталог")},
    {EISDIR, QT_TRANSLATE_NOOP("SystemReason", "Это каталог")},
    {EINVAL, QT_TRANSLATE_NOOP("SystemReason", "Недопустимый аргумент")},
    {ENFILE, QT_TRANSLATE_NOOP("SystemReason", "Слишком много открытых файлов в системе")},
    {EMFILE, QT_TRANSLATE_NOOP("SystemReason", "Слишком много открытых файлов")},
    {ETXTBSY, QT_TRANSLATE_NOOP("SystemReason", "Текстовый файл занят")},
    {EFBIG, QT_TRANSLATE_NOOP("SystemReason", "Файл слишком велик")},
    {ENOSPC, QT_TRANSLATE_NOOP("SystemReason", "На устройстве не осталось свободного места")},
    {ESPIPE, QT_TRANSLATE_NOOP("SystemReason", "Недопустимое смещение")},
    {EROFS, QT_TRANSLATE_NOOP("SystemReason", "Файловая система доступна только для чтения")},
    {EMLINK, QT_TRANSLATE_NOOP("SystemReason", "Слишком много ссылок")},
    {EPIPE, QT_TRANSLATE_NOOP("SystemReason", "Обрыв канала")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("SystemReason", "Слишком длинное имя файла")},
    {ENOLCK, QT_TRANSLATE_NOOP("SystemReason", "Нет доступных блокировок")},
    {ENOTEMPTY, QT_TRANSLATE_NOOP("SystemReason", "Каталог не пуст")},
    {ELOOP, QT_TRANSLATE_NOOP("SystemReason", "Слишком много уровней символических ссылок")},
    {EOVERFLOW, QT_TRANSLATE_NOOP("SystemReason", "Значение слишком велико для типа данных")},
    {EOPNOTSUPP, QT_TRANSLATE_NOOP("SystemReason", "Операция не поддерживается")},
    {ETIMEDOUT, QT_TRANSLATE_NOOP("SystemReason", "Время ожидания соединения истекло")},
    {ESTALE, QT_TRANSLATE_NOOP("SystemReason", "Устаревший дескриптор файла")},
    {EDQUOT, QT_TRANSLATE_NOOP("SystemReason", "Превышена дисковая квота")},
    {ENOTCONN, QT_TRANSLATE_NOOP("SystemReason", "Конечная точка не подключена")},
    {EHOSTDOWN, QT_TRANSLATE_NOOP("SystemReason", "Узел недоступен")},
};

} // namespace

QString systemReason(int error)
{
    for (const Reason &reason : kReasons) {
        // Translated at each call, since QT_TRANSLATE_NOOP only marks the text. The words follow
        // the translator installed at that moment, and without one the Russian text itself is
        // returned.
        if (reason.error == error)
            return QCoreApplication::translate("SystemReason", reason.text);
    }
    // Rare ones: the system's English words beside the number, in either language.
    QString words;
    // A "C" locale of its own gives English words without touching the process's locale. If it
    // can't be created, words stays empty and the number alone tells the error.
    if (const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr))) {
        // Copied into a QString before freelocale(), as the C string may not outlive the locale.
        words = QString::fromLocal8Bit(::strerror_l(error, c));
        ::freelocale(c);
    }
    // The words go inside parentheses, where a closing full stop would be out of place.
    while (words.endsWith(u'.'))
        words.chop(1);
    // Both values go into one arg() call, so a "%1" within the system's words would not be
    // replaced in turn.
    return QCoreApplication::translate("SystemReason", "ошибка системы %1 (%2)").arg(QString::number(error), words);
}

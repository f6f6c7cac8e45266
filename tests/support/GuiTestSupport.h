#pragma once

// Helpers for driving the real windows headless: fresh windows per test, a
// catalog fixture, the error box, notices and questions captured (answered
// with setNextAnswer, file dialogs with setNextFileName), and the picker and
// final check answered from a timer so that no test can hang on them.

#include "core/catalog/CatalogLocation.h"
#include "core/io/TextCodec.h"
#include "gui/AppWindows.h"
#include "gui/ErrorBox.h"
#include "gui/ShopFiles.h"
#include "gui/Unit1.h"
#include "gui/Unit2.h"
#include "gui/Unit3.h"
#include "gui/Unit4.h"
#include "tests/support/WindowParts.h"

#include <QApplication>
#include <QtWidgets>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace guitest {

// Writes an items.ini of `count` items (names given for some IDs, generated
// for the rest) in Windows-1251.
inline void writeCatalog(const QString &path, int count, const QMap<int, QString> &names = {})
{
    QString text = QStringLiteral("[system]\r\nitemscount=%1\r\n[items]\r\n").arg(count);
    for (int id = 1; id <= count; ++id)
        text += QStringLiteral("%1=%2\r\n").arg(id).arg(names.value(id, QStringLiteral("Предмет %1").arg(id)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(textcodec::encodeWindows1251(text));
}

// Runs `action` once `window` is the active modal window; gives up after a
// few seconds, closing whatever modal window is up so the test cannot hang.
inline void whenModal(std::function<QWidget *()> window, std::function<void()> action, int timeoutMs = 5000)
{
    auto *poll = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        QWidget *wanted = window();
        // Active too: the platform activates a shown window a moment later,
        // and only then has the application a focus widget.
        if (modal && wanted && modal == wanted && wanted->isVisible() && wanted->isActiveWindow()) {
            poll->stop();
            poll->deleteLater();
            action();
        } else if (clock->elapsed() > timeoutMs) {
            poll->stop();
            poll->deleteLater();
            qWarning("whenModal: the expected window never came up");
            if (modal)
                modal->close();
        }
    });
    poll->start();
}

inline void whenModal(QWidget *window, std::function<void()> action, int timeoutMs = 5000)
{
    whenModal([window] { return window; }, std::move(action), timeoutMs);
}

// Fresh windows for each test, the error box captured, and the start-up tick
// run on a catalog fixture.
class Session
{
public:
    Session()
    {
        // Each test has its own settings, drafts and documents folder.
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("HOME", dir.path().toLocal8Bit());
        setErrorBoxHook([this](const QString &text) { errors << text; });
        setNoticeHook([this](const QString &text) { notices << text; });
        windows = std::make_unique<AppWindows>();
    }
    ~Session()
    {
        windows.reset();
        setErrorBoxHook({});
        setNoticeHook({});
    }

    // Starts up on an items.ini of `count` generated items.
    void startWith(int count, const QMap<int, QString> &names = {})
    {
        const QString path = dir.filePath(QStringLiteral("items.ini"));
        writeCatalog(path, count, names);
        startWithFile(path);
    }
    void startWithFile(const QString &path)
    {
        ss->setCatalogPath(path);
        ss->show();
        ss->Timer1Timer();
    }
    // The program closed and started again, with the same folders.
    void restart()
    {
        windows.reset();
        notices.clear();
        windows = std::make_unique<AppWindows>();
    }
    // The folder the drafts are kept in.
    QString draftFolder() const
    {
        return ::draftFolder();
    }

    QTemporaryDir dir;
    QStringList errors;
    QStringList notices; // the notices shown and the questions asked, in order
    std::unique_ptr<AppWindows> windows;
};

// Opens the picker from the editor button, searches `search` (when not
// null) and presses OK with Enter in the search box.
inline void pickWith(QToolButton *button, const QString &search)
{
    whenModal(Form3, [search] {
        if (!search.isNull()) {
            child<QLineEdit>(Form3, "Edit1")->clear();
            QTest::keyClicks(child<QLineEdit>(Form3, "Edit1"), search);
        }
        QTest::keyClick(child<QLineEdit>(Form3, "Edit1"), Qt::Key_Return);
    });
    QTest::mouseClick(button, Qt::LeftButton);
}

// The hint shown when the mouse rests at `at` of `widget` (a viewport for a
// view or a text box), as the system asks for it; empty when none shows.
inline QString hintAt(QWidget *widget, const QPoint &at)
{
    // A hint up already, so that one left from before cannot pass for the answer.
    const QString before = QStringLiteral("(no hint yet)");
    QToolTip::showText(widget->mapToGlobal(at), before, widget);
    QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return shown == before ? QString() : shown;
}

} // namespace guitest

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

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <source_location>
#include <vector>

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

// A wait for a modal window armed by whenModal: whether the window came
// (and the action ran) or the wait gave up.
struct ModalWaitState
{
    QString where; // the test's line that armed it
    QPointer<QTimer> poll;
    bool came = false;
    bool missed = false;
};

class ModalWait
{
public:
    explicit ModalWait(std::shared_ptr<ModalWaitState> state) : m_state(std::move(state)) {}
    bool came() const { return m_state->came; }
    bool missed() const { return m_state->missed; }

private:
    std::shared_ptr<ModalWaitState> m_state;
};

namespace detail {

// Every wait armed and not yet checked, in this test program. One still
// pending when the program ends was never checked (a test without a Session
// that ended before its wait's time ran out): the program then fails.
struct ModalWaits
{
    std::vector<std::shared_ptr<ModalWaitState>> waits;
    ~ModalWaits()
    {
        bool pending = false;
        for (const auto &wait : waits) {
            if (!wait->came && !wait->missed) {
                std::fprintf(stderr, "FAIL: the modal window waited for at %s never came up\n", qPrintable(wait->where));
                pending = true;
            }
        }
        if (pending)
            std::_Exit(1);
    }
};

inline std::vector<std::shared_ptr<ModalWaitState>> &modalWaits()
{
    static ModalWaits registry;
    return registry.waits;
}

inline void failMissedWindow(const ModalWaitState &wait, const char *how)
{
    const QByteArray text = QStringLiteral("the modal window waited for at %1 %2").arg(wait.where, QLatin1String(how)).toUtf8();
    QTest::qFail(text.constData(), __FILE__, __LINE__);
}

} // namespace detail

// Fails the running test for every window waited for that did not come, and
// stops the waits still pending: a test cannot pass without its dialog. Run
// when a Session ends, and by any test that waits without one.
inline void checkModalWaits()
{
    auto &waits = detail::modalWaits();
    for (const auto &wait : waits) {
        if (wait->came || wait->missed)
            continue;
        if (wait->poll) {
            wait->poll->stop();
            wait->poll->deleteLater();
        }
        wait->missed = true;
        detail::failMissedWindow(*wait, "had not come when a Session began or ended");
    }
    waits.clear();
}

// Runs `action` once `window` is the active modal window. When it does not
// come within `timeoutMs`, the test fails and whatever modal window is up is
// closed, so the test cannot hang either.
inline ModalWait whenModal(std::function<QWidget *()> window, std::function<void()> action, int timeoutMs = 5000,
                           std::source_location armed = std::source_location::current())
{
    auto state = std::make_shared<ModalWaitState>();
    state->where = QStringLiteral("%1:%2").arg(QFileInfo(QString::fromUtf8(armed.file_name())).fileName()).arg(armed.line());
    auto *poll = new QTimer;
    state->poll = poll;
    detail::modalWaits().push_back(state);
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
            state->came = true;
            action();
        } else if (clock->elapsed() > timeoutMs) {
            poll->stop();
            poll->deleteLater();
            state->missed = true;
            detail::failMissedWindow(*state, "never came up");
            if (modal)
                modal->close();
        }
    });
    poll->start();
    return ModalWait(state);
}

inline ModalWait whenModal(QWidget *window, std::function<void()> action, int timeoutMs = 5000,
                           std::source_location armed = std::source_location::current())
{
    return whenModal([window] { return window; }, std::move(action), timeoutMs, armed);
}

// Fresh windows for each test, the error box captured, and the start-up tick
// run on a catalog fixture.
class Session
{
public:
    Session()
    {
        checkModalWaits(); // any left pending by a test before
        // Each test has its own settings, drafts and documents folder.
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("HOME", dir.path().toLocal8Bit());
        // Qt's own settings (the file dialogs' QtProject.conf) take the
        // folder once per program: told again for each test, so that they
        // are written into this test's folder, not a removed one's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
        setErrorBoxHook([this](const QString &text) { errors << text; });
        setNoticeHook([this](const QString &text) { notices << text; });
        windows = std::make_unique<AppWindows>();
    }
    ~Session()
    {
        checkModalWaits();
        // The draft folder is ours to remove only once its thread is done with it.
        if (Files)
            Files->waitForDraftFolder();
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
        if (Files)
            Files->waitForDraftFolder();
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

// The editor up with the focus in `field`, as keys reach it on a desktop:
// its window active, the field focused. On a window manager's display both
// come a moment after asking.
inline void focusOn(QWidget *field)
{
    QApplication::setActiveWindow(Form1);
    // Active, and with the focus the window gives itself when first shown,
    // so that a late activation takes nothing from `field`.
    QTRY_VERIFY(Form1->isActiveWindow() && QApplication::focusWidget());
    field->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), field);
}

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

// The windows at scale, offscreen: the picker with a large catalog, the editor
// with a long shop, the final check of a long shop, and start-up.

#include "bench/Benchmarks.h"
#include "bench/ItemsFile.h"

#include "core/catalog/Catalog.h"
#include "core/shop/EntryComposer.h"
#include "core/format/MultisellDocument.h"
#include "gui/About.h"
#include "gui/AppWindows.h"
#include "gui/Fonts.h"
#include "gui/Pictures.h"
#include "gui/Unit1.h"
#include "gui/Unit2.h"
#include "gui/Unit3.h"
#include "gui/Unit4.h"
#include "tests/support/WindowParts.h"
// The layouts alone, for the start-up's reference.
#include "ui_Unit1.h"
#include "ui_Unit2.h"
#include "ui_Unit3.h"
#include "ui_Unit4.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBitmap>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char **environ;

using benchdata::Encoding;

using guitest::box;
using guitest::child;
using guitest::shopText;
using guitest::inCount;
using guitest::inEnch;
using guitest::inId;

namespace {

// The picker's grid as designed holds this many rows.
constexpr std::int64_t kStartupItems = Catalog::kDesignRows;

void settle()
{
    QCoreApplication::processEvents();
}

// The program's windows as after start-up (the editor showing), kept for the
// whole run.
void ensureWindows()
{
    static const bool created = [] {
        new AppWindows; // lives until the process ends
        ss->setCatalogPath(benchdata::itemsFile(kStartupItems, Encoding::Windows1251).path);
        ss->show();
        settle();
        ss->LoadCatalog();
        settle();
        return true;
    }();
    (void)created;
}

std::shared_ptr<const Catalog> loadedCatalog(std::int64_t items)
{
    static std::map<std::int64_t, std::shared_ptr<const Catalog>> catalogs;
    auto it = catalogs.find(items);
    if (it == catalogs.end())
        it = catalogs.emplace(items, std::make_shared<const Catalog>(
                                         Catalog::load(benchdata::itemsFile(items, Encoding::Windows1251).path)))
                 .first;
    return it->second;
}

// Opening the picker and jumping to a row by typing its number.
void pickerSearch(benchmark::State &state, std::int64_t items)
{
    ensureWindows();
    Form3->setCatalog(loadedCatalog(items));
    child<QLineEdit>(Form3, "Edit1")->clear();
    const int rows = Form3->catalog().rowCount();
    const int targets[2] = {rows - 7, rows / 2};
    int i = 0;
    for (auto _ : state) {
        const int target = targets[i++ & 1];
        Form3->show();
        child<QLineEdit>(Form3, "Edit1")->setText(QString::number(target));
        settle();
        Form3->hide();
        if (Form3->currentRow() != target) {
            state.SkipWithError("the search did not reach its row");
            break;
        }
    }
    Form3->setCatalog(loadedCatalog(kStartupItems));
}

void fillEntryFields()
{
    box("prod_id")->setText(QStringLiteral("4312"));
    box("prod_desc")->setText(QStringLiteral("Огненный Посох Рассвета"));
    inId(1)->setText(QStringLiteral("57"));
    inCount(1)->setText(QStringLiteral("250"));
    inId(2)->setText(QStringLiteral("1864"));
    inCount(2)->setText(QStringLiteral("3"));
}

// One "add the item to the shop" on a shop of `blocks` entries.
void editorAdd(benchmark::State &state, int blocks)
{
    ensureWindows();
    QPlainTextEdit *memo = shopText();
    memo->setPlainText(blocks > 0 ? benchdata::shopText(blocks) : QString());
    settle();
    for (auto _ : state) {
        if (blocks == 0) {
            state.PauseTiming();
            memo->clear();
            settle();
            state.ResumeTiming();
        }
        fillEntryFields();
        Form1->SpeedButton1Click();
        settle();
    }
    if (!memo->toPlainText().endsWith(QStringLiteral("  </item>\n")))
        state.SkipWithError("no entry was added");
    memo->clear();
}

// The document the save command hands the final check for a shop of
// `entries` entries.
QString finalCheckDocument(int entries)
{
    return multisell::documentText(QStringLiteral("Bench shop"), benchdata::shopText(entries));
}

// Closes whatever modal window comes up, with `button` where it has one,
// as soon as the event loop turns: the time measured is the showing.
class ModalCloser
{
public:
    ModalCloser()
    {
        m_driver.setInterval(0);
        QObject::connect(&m_driver, &QTimer::timeout, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        m_driver.start();
    }

private:
    QTimer m_driver;
};

// The final check shown for a shop of `entries` entries: the text taken in
// and shown, the XML and the shop checked and listed, then closed.
void finalCheck(benchmark::State &state, int entries)
{
    ensureWindows();
    const QString text = finalCheckDocument(entries);
    const QString path = benchdata::workDir() + QStringLiteral("/9001.xml");
    const ModalCloser closer;
    for (auto _ : state) {
        Form2->check(text, path);
        if (child<QPlainTextEdit>(Form2, QStringLiteral("Memo1"))->document()->blockCount() < entries) {
            state.SkipWithError("the final check did not show the document");
            break;
        }
    }
}

// What no final check can go below: a window of the same size with a bare
// QPlainTextEdit in the same face, taking the same text and showing it.
void finalCheckBare(benchmark::State &state, int entries)
{
    ensureWindows();
    const QString text = finalCheckDocument(entries);
    QDialog window;
    window.setFixedSize(Form2->size());
    auto *edit = new QPlainTextEdit(&window);
    edit->setGeometry(child<QPlainTextEdit>(Form2, QStringLiteral("Memo1"))->geometry());
    edit->setFont(fonts::fixed());
    const ModalCloser closer;
    for (auto _ : state) {
        edit->setPlainText(text);
        window.exec();
        if (edit->document()->blockCount() < entries) {
            state.SkipWithError("the bare text box did not take the document");
            break;
        }
    }
}

// Start-up in this process: the four windows created, the splash shown, the
// catalog loaded and the editor shown.
void startupFourWindows(benchmark::State &state)
{
    const QString path = benchdata::itemsFile(kStartupItems, Encoding::Windows1251).path;
    for (auto _ : state) {
        Tss *const keptSs = ss;
        TForm1 *const keptForm1 = Form1;
        TForm3 *const keptForm3 = Form3;
        TForm2 *const keptForm2 = Form2;
        auto windows = std::make_unique<AppWindows>();
        ss->setCatalogPath(path);
        ss->show();
        settle();
        ss->LoadCatalog();
        settle();
        state.PauseTiming();
        windows.reset();
        ss = keptSs;
        Form1 = keptForm1;
        Form3 = keptForm3;
        Form2 = keptForm2;
        state.ResumeTiming();
    }
}

void startupEmptyWindow(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        window->show();
        settle();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

// The same, each in a fresh process, from exec until the editor is shown:
// the kinds run in turn (their order rotating), so a busy spell of the
// machine meets all alike; the median run of each is reported. Ours is held
// against the same four windows built from their layouts with nothing of the
// program's logic (the limit the look sets); an empty window and a window
// showing one line of text (what any window with text pays for Qt's font
// set-up) are for information.
void startupProcesses(benchmark::State &state)
{
    const std::string exe = QCoreApplication::applicationFilePath().toStdString();
    std::string exeArg = exe;
    std::string flag = "--startup-child";
    std::string catalog = benchdata::itemsFile(kStartupItems, Encoding::Windows1251).path.toStdString();
    constexpr int kKinds = 4;
    std::string kinds[kKinds] = {"four-windows", "layouts-only", "empty-window", "text-window"};
    char *args[kKinds][5];
    for (int k = 0; k < kKinds; ++k) {
        args[k][0] = exeArg.data();
        args[k][1] = flag.data();
        args[k][2] = kinds[k].data();
        args[k][3] = catalog.data();
        args[k][4] = nullptr;
    }
    // The children keep their settings and drafts in a home of their own, so
    // that a user's unsaved shop never stops one with the restore question.
    std::vector<std::string> environment;
    for (char **variable = environ; *variable; ++variable) {
        const std::string setting = *variable;
        if (setting.rfind("HOME=", 0) != 0 && setting.rfind("XDG_CONFIG_HOME=", 0) != 0
            && setting.rfind("XDG_DATA_HOME=", 0) != 0)
            environment.push_back(setting);
    }
    const std::string home = (benchdata::workDir() + QStringLiteral("/home")).toStdString();
    for (const char *name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME="})
        environment.push_back(name + home);
    std::vector<char *> envp;
    for (std::string &setting : environment)
        envp.push_back(setting.data());
    envp.push_back(nullptr);
    // The child's Qt chatter (offscreen plugin notes) stays out of the report.
    posix_spawn_file_actions_t quiet;
    ::posix_spawn_file_actions_init(&quiet);
    ::posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const auto run = [&](char **childArgs) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid;
        if (::posix_spawn(&pid, exe.c_str(), &quiet, nullptr, childArgs, envp.data()) != 0)
            return -1.0;
        // A child that hangs is ended: the run then fails rather than waits.
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return -1.0;
            }
            ::usleep(200);
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return -1.0;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> ms[kKinds];
    int first = 0;
    for (auto _ : state) {
        for (int i = 0; i < kKinds; ++i) {
            const int k = (first + i) % kKinds;
            const double taken = run(args[k]);
            if (taken < 0) {
                state.SkipWithError("a start-up child process failed");
                break;
            }
            ms[k].push_back(taken);
        }
        first = (first + 1) % kKinds;
    }
    ::posix_spawn_file_actions_destroy(&quiet);
    state.counters["four_windows_ms"] = median(ms[0]);
    state.counters["layouts_only_ms"] = median(ms[1]);
    state.counters["empty_window_ms"] = median(ms[2]);
    state.counters["text_window_ms"] = median(ms[3]);
}

// The four windows as their look makes them, and no more: each layout set up
// with the window's face, the editor's style sheet, the fonts, the texts and
// the pictures, the splash shown and then the editor. No catalog, no drafts,
// no handlers, no models.
int runLayoutsOnly()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    qApp->setWindowIcon(pictures::icon(QStringLiteral("tradeloom")));

    QWidget splash(nullptr, Qt::Window | Qt::FramelessWindowHint);
    Ui::Tss splashUi;
    splashUi.setupUi(&splash);
    splash.setFixedSize(482, 326);
    splashUi.Label1->setFont(fonts::sans(11));
    const QImage keyed = pictures::image(QStringLiteral("splash"), 0);
    splashUi.Image1->setPixmap(QPixmap::fromImage(keyed));
    splash.setMask(QBitmap::fromImage(keyed.createMaskFromColor(Tss::kTransparentColor, Qt::MaskInColor)));

    QWidget editor(nullptr, Qt::Window);
    Ui::TForm1 editorUi;
    editor.setFont(fonts::sans(11));
    editorUi.setupUi(&editor);
    QFile styleSheet(QStringLiteral(":/style.qss"));
    if (styleSheet.open(QIODevice::ReadOnly))
        editor.setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
    editor.setFixedSize(743, 516);
    for (QLineEdit *edit : editor.findChildren<QLineEdit *>())
        edit->setFont(fonts::sans(11));
    editorUi.memo->setFont(fonts::fixed());
    editorUi.Label1->setFont(fonts::sans(19));
    editorUi.Label36->setFont(fonts::sans(16));
    editorUi.Label37->setFont(fonts::sans(13));
    editorUi.Label34->setText(about::noticeText());
    editorUi.Label36->setText(about::mailAdvertText());
    editorUi.Label37->setText(about::siteAdvertText());
    editorUi.Label38->setText(about::messengerText());
    editorUi.Label39->setText(about::sponsorThanksText());
    editorUi.ads->setText(about::sponsorSlogan());
    const std::pair<QToolButton *, const char *> pictured[] = {
        {editorUi.SpeedButton1, "add"},   {editorUi.SpeedButton12, "clear-fields"}, {editorUi.SpeedButton14, "clear-shop"},
        {editorUi.SpeedButton13, "save"}, {editorUi.SpeedButton15, "about"},        {editorUi.SpeedButton16, "mail"},
        {editorUi.SpeedButton17, "web"},  {editorUi.SpeedButton18, "open"},
    };
    for (const auto &[button, picture] : pictured)
        button->setIcon(pictures::icon(QLatin1String(picture)));
    const QIcon clearIcon = pictures::icon(QStringLiteral("clear-slot"), QStringLiteral("clear-slot-disabled"));
    for (QToolButton *button : {editorUi.SpeedButton19, editorUi.SpeedButton20, editorUi.SpeedButton21,
                                editorUi.SpeedButton22, editorUi.SpeedButton23, editorUi.SpeedButton24,
                                editorUi.SpeedButton25, editorUi.SpeedButton26, editorUi.SpeedButton27})
        button->setIcon(clearIcon);

    QDialog picker;
    Ui::TForm3 pickerUi;
    picker.setFont(fonts::sans(11));
    pickerUi.setupUi(&picker);
    picker.setStyleSheet(QStringLiteral("QLineEdit[notFound=\"true\"] { background: #ffd6d6; }"));
    picker.setFixedSize(733, 297);

    QDialog check;
    Ui::TForm2 checkUi;
    check.setFont(fonts::sans(11));
    checkUi.setupUi(&check);
    check.setFixedSize(check.size());
    checkUi.Memo1->setFont(fonts::fixed());
    checkUi.Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #7f8a99; }"));
    checkUi.findings->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid #7f8a99; }"));

    splash.show();
    settle();
    splash.hide();
    editor.show();
    settle();
    std::_Exit(editor.isVisible() ? 0 : 1);
}

} // namespace

int runStartupChild(int argc, char **argv, const char *what, const char *catalogPath)
{
    QApplication app(argc, argv);
    if (std::strcmp(what, "text-window") == 0) {
        QLabel window(QStringLiteral("Loading..."));
        window.show();
        settle();
        std::_Exit(window.isVisible() ? 0 : 1);
    }
    if (std::strcmp(what, "layouts-only") == 0)
        return runLayoutsOnly();
    if (std::strcmp(what, "empty-window") == 0) {
        QWidget window;
        window.show();
        settle();
        std::_Exit(window.isVisible() ? 0 : 1);
    }
    setUpApplication(app);
    AppWindows windows;
    windows.setCatalogPath(QString::fromLocal8Bit(catalogPath));
    windows.start();
    ss->Timer1.stop(); // its second is waited for nowhere here
    settle();
    ss->LoadCatalog();
    settle();
    std::_Exit(Form1->isVisible() && Form3->catalog().rowCount() == kStartupItems + 1 ? 0 : 1);
}

void registerWindowBenchmarks()
{
    const auto micro = [](benchmark::internal::Benchmark *b, double minTime) {
        repeated(b->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(minTime));
    };
    for (const std::int64_t items : {std::int64_t(100), std::int64_t(1'000'000)})
        micro(benchmark::RegisterBenchmark(("picker/" + std::to_string(items)).c_str(), pickerSearch, items), 0.3);
    micro(benchmark::RegisterBenchmark("editor_add/0", editorAdd, 0), 0.2);
    repeated(benchmark::RegisterBenchmark("editor_add/10000", editorAdd, 10'000)
                 ->Unit(benchmark::kMicrosecond)
                 ->UseRealTime()
                 ->Iterations(200));
    micro(benchmark::RegisterBenchmark("final_check/ours/10000", finalCheck, 10'000), 0.5);
    micro(benchmark::RegisterBenchmark("final_check/bare/10000", finalCheckBare, 10'000), 0.5);
    micro(benchmark::RegisterBenchmark("startup/empty_window", startupEmptyWindow), 0.3);
    micro(benchmark::RegisterBenchmark("startup/four_windows", startupFourWindows), 0.5);
    benchmark::RegisterBenchmark("startup_process", startupProcesses)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(25)
        ->Repetitions(1);
}

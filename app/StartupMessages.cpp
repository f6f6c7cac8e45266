/*
 * Queues Qt's messages while the application object is made, then replays them through the handler
 * that was there before. The hold has to come first, since the release puts back the handler that
 * the hold saved.
 */
#include "app/StartupMessages.h"

#include "app/ConsoleOutput.h"

#include <QFileInfo>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

struct HeldMessage
{
    QtMsgType type;
    QString text;
};

QtMessageHandler g_previousHandler = nullptr;
QString g_startingProgram;
std::vector<HeldMessage> g_held;

void holdStartMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtFatalMsg) {
        print(stderr, g_startingProgram
                          + QStringLiteral(": no display to open a window on; --check checks files without one\n"));
        // _Exit flushes no stdio buffers and runs no destructors, so the line is pushed out by
        // hand.
        std::fflush(stderr);
        std::_Exit(kExitUsage);
    }
    g_held.push_back({type, text});
}

} // namespace

void holdWindowStartMessages(const QString &program)
{
    g_startingProgram = QFileInfo(program).fileName();
    g_previousHandler = qInstallMessageHandler(holdStartMessage);
}

void releaseWindowStartMessages()
{
    // Restored before the replay, or a replayed message could land in g_held again.
    qInstallMessageHandler(g_previousHandler);
    const QMessageLogContext context;
    for (const HeldMessage &message : std::exchange(g_held, {}))
        qt_message_output(message.type, context, message.text);
}

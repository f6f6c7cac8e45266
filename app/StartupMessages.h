#pragma once

#include <QString>

// Qt ends the program (a fatal message, then abort) when the windows' platform
// cannot start, as with no display. From this call until the next, its
// messages are held back and a fatal one becomes one line on stderr naming
// the way out (--check needs no display), and exit status kExitUsage.
// `program` names the program in that line (argv[0]).
void holdWindowStartMessages(const QString &program);
// The application object is made: the messages held are shown after all.
void releaseWindowStartMessages();

#pragma once

#include <QDir>
#include <QList>
#include <QString>
#include <QtGlobal>

// The process's log file. Once createLog has run, every Qt message becomes one line
// "(%1) %2: %3: %4" (level letter, local time, context, message) in the log file, which is
// opened at the first message, started afresh past the size limit and archived under a
// time-stamped name when closed.

enum class LogMode : int {
    File = 0, // lines go to the log file only
    FileAndConsole = 1, // lines also go to the console (any non-zero value means this)
};

enum LogFlag : unsigned int {
    LogFlagDebugToStdout = 1, // formatted debug echoes go to standard output
    LogFlagPlainConsole = 2, // the echo is the bare message, not the formatted line
    LogFlagContext = 4, // lines carry the source file, line, function and category
};

// The application name in lower case without "qorm" and "server": the base of automatic names.
QString logBaseName();

// Names the main log ("auto", "debug", "velmorant" or a file name), sets its flags and installs
// the message handler. The file itself opens with the first message.
void createLog(QString name, LogMode mode, unsigned int flags);

// Whether the main log of that name could be opened now (a file that is not one of our logs
// counts as it would for the log: the log would go beside it); otherwise the reason of the
// failure. Neither opens the log nor leaves a file behind.
bool canOpenLog(const QString &name, QString *reason);

// Restores Qt's default handler (behind the watch, when there is one), then closes and archives
// the main log.
void closeLog();

// A first look at every Qt message of the process, on the thread that sends it, before the log's
// handler or Qt's own writes it: from the call on, whether or not the log is on (createLog and
// closeLog keep it in front of the handler they install). For an end that must come before what Qt
// does after the message. Null takes it away.
using MessageWatch = void (*)(QtMsgType type, const QMessageLogContext &context, const QString &message);
void setMessageWatch(MessageWatch watch);

// For an end that does not wait (the process ends next, without its destructors): the message
// as the main log's last line, then the log closed and archived, as closeLog would, on a thread of
// its own. Waits for that at most waitMs (for ever when negative): a writer held up by a disk
// that does not answer holds the log. Whether it was done; without a main log there is nothing
// to do.
bool closeLogAtOnce(const QString &message, int waitMs);

// Starts sampling /proc/self/status into the process log ("auto", "velmorant" or a file name).
void createProcessLog(QString name);

// The log folders, in order: the application's log folder (created when missing) and the
// system's temporary folder. Built by the first call; later calls return the same list.
QList<QDir> logDirs(const QString &name);

// A plain handler: the bare message to standard output (debug) or standard error.
void StdOutput(QtMsgType type, const QMessageLogContext &context, const QString &message);

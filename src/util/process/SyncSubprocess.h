#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QProcess;
class QProcessEnvironment;

// Runs one external program with an argument list (never through a shell) and blocks until it has
// finished. The program may surround its real answer with "[[BEGIN]]" and "[[END]]" markers so that
// anything else it prints can be told apart from it.
class SyncSubprocess
{
public:
    SyncSubprocess(const QString &program, const QStringList &arguments);
    virtual ~SyncSubprocess();

    SyncSubprocess(const SyncSubprocess &) = delete;
    SyncSubprocess &operator=(const SyncSubprocess &) = delete;

    // The program's environment instead of this process's own.
    void setProcessEnvironment(const QProcessEnvironment &environment);

    // Failure warnings are written only for QtDebugMsg and QtWarningMsg.
    void setLogLevel(QtMsgType level);

    // Waits up to msecs for the start and again for the finish (-1: no limit). A program that does
    // not finish in time is killed. True only for a normal exit with code 0.
    bool exec(int msecs);

    // Each of these takes the bytes it returns out of the process's buffers.
    QByteArray allStandardOutput() const;
    QByteArray allStandardError() const;
    QString bracketedOutput() const;
    QString bracketedErrorOutput() const;

    int exitCode() const;

private:
    bool shouldLog() const;

    QString m_program;
    QStringList m_arguments;
    QProcess *m_process;
    QtMsgType m_logLevel;
};

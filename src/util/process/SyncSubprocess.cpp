#include "util/process/SyncSubprocess.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QProcess>
#include <QRegularExpression>

namespace {

QString bracketed(const QByteArray &bytes)
{
    // Greedy and across line breaks: from the first begin marker to the last end marker after it.
    static const QRegularExpression markers(
        QStringLiteral("\\[\\[BEGIN\\]\\](.*)\\[\\[END\\]\\]"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = markers.match(QString::fromUtf8(bytes));
    if (!match.hasMatch())
        return QString();
    return match.captured(1);
}

void killIfRunning(QProcess *process)
{
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(-1);
    }
}

} // namespace

SyncSubprocess::SyncSubprocess(const QString &program, const QStringList &arguments)
    : m_program(program)
    , m_arguments(arguments)
    , m_process(new QProcess)
    , m_logLevel(QtDebugMsg)
{
    // The program is never split: a blank in it is most likely an argument given in the wrong place.
    if (m_program.contains(QLatin1Char(' ')))
        qCWarning(lcLibrary)
            << "SycnSubprocess: looks like supplied command has arguments. These should be passed separately"
            << m_program;
}

SyncSubprocess::~SyncSubprocess()
{
    killIfRunning(m_process);
    delete m_process;
}

void SyncSubprocess::setProcessEnvironment(const QProcessEnvironment &environment)
{
    m_process->setProcessEnvironment(environment);
}

void SyncSubprocess::setLogLevel(QtMsgType level)
{
    m_logLevel = level;
}

bool SyncSubprocess::shouldLog() const
{
    return m_logLevel <= QtWarningMsg;
}

bool SyncSubprocess::exec(int msecs)
{
    m_process->start(m_program, m_arguments, QIODevice::ReadWrite);

    if (!m_process->waitForStarted(msecs)) {
        const QProcess::ProcessError error = m_process->error();
        killIfRunning(m_process);
        if (shouldLog())
            qCWarning(lcLibrary) << "subprocess failed to start:" << m_program << m_arguments << error;
        return false;
    }

    // Nothing is ever written to the program: end its input so that a program reading it sees the end
    // instead of waiting for ever.
    m_process->closeWriteChannel();

    if (!m_process->waitForFinished(msecs)) {
        const QProcess::ProcessError error = m_process->error();
        // Killed here so that a time-out never leaves the program running behind a failed call.
        killIfRunning(m_process);
        if (shouldLog())
            qCWarning(lcLibrary) << "subprocess failed to finish:" << m_program << m_arguments << error;
        return false;
    }

    if (m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0)
        return true;

    // Read whatever the level: the caller sees only what arrives after this.
    const QByteArray errorBytes = m_process->readAllStandardError();
    if (shouldLog()) {
        qCWarning(lcLibrary) << "subprocess exited with error:" << m_program << m_arguments << "exit status"
                             << m_process->exitStatus() << "exit code" << m_process->exitCode();
        qCWarning(lcLibrary) << "subprocess stderr" << QString::fromUtf8(errorBytes.constData());
    }
    return false;
}

QByteArray SyncSubprocess::allStandardOutput() const
{
    return m_process->readAllStandardOutput();
}

QByteArray SyncSubprocess::allStandardError() const
{
    return m_process->readAllStandardError();
}

QString SyncSubprocess::bracketedOutput() const
{
    return bracketed(m_process->readAllStandardOutput());
}

QString SyncSubprocess::bracketedErrorOutput() const
{
    return bracketed(m_process->readAllStandardError());
}

int SyncSubprocess::exitCode() const
{
    return m_process->exitCode();
}

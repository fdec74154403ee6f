#pragma once

// Helpers shared by the logging tests: a fixed clock, captured standard streams and the
// reading of log folders.

#include "TestHelpers.h"

#include "util/logging/LogWriter.h"
#include "util/settings/Settings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace LogTest {

// The clock the writers see while a test runs: fixed unless a test moves it.
inline QDateTime &fakeTime()
{
    static QDateTime time(QDate(2024, 5, 2), QTime(14, 3, 7, 250));
    return time;
}

inline QDateTime fakeNow()
{
    return fakeTime();
}

// What the logging tests start with: log folders under the root's "state", temporary files
// in tmp, settings in a file of their own and the fixed clock. Returns the message handler
// QTest installed, for the tests to put back after a log has taken over.
inline QtMessageHandler setUpLogTests(const QTemporaryDir &root, const QString &tmp)
{
    qputenv("XDG_STATE_HOME", QFile::encodeName(root.filePath("state")));
    qputenv("TMPDIR", QFile::encodeName(tmp));
    QCoreApplication::setApplicationName("QormZurediServer");
    Settings::setConfFile(root.filePath("settings.conf"));
    Settings::instance();
    const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(testHandler);
    LogClock::setNowFunction(fakeNow);
    return testHandler;
}

// Sends a standard stream into a temporary file until take() or destruction. What was not taken
// goes on to the stream at destruction: a check that fails while stdout is captured returns
// before take(), and QtTest's report of it is among what was captured.
class StdCapture
{
public:
    explicit StdCapture(FILE *stream)
        : m_stream(stream)
        , m_fd(fileno(stream))
    {
        if (!m_file.open())
            return;
        std::fflush(m_stream);
        m_saved = dup(m_fd);
        dup2(m_file.handle(), m_fd);
    }
    ~StdCapture()
    {
        if (m_saved < 0)
            return;
        const QByteArray left = take();
        std::fwrite(left.constData(), 1, size_t(left.size()), m_stream);
        std::fflush(m_stream);
    }
    StdCapture(const StdCapture &) = delete;
    StdCapture &operator=(const StdCapture &) = delete;

    QByteArray take()
    {
        restore();
        QFile file(m_file.fileName());
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(m_stream);
        dup2(m_saved, m_fd);
        ::close(m_saved);
        m_saved = -1;
    }

    FILE *m_stream;
    int m_fd;
    int m_saved = -1;
    QTemporaryFile m_file;
};

inline QStringList fileNames(const QDir &folder)
{
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Removes everything inside the folder, keeping the folder.
inline void emptyFolder(const QDir &folder)
{
    QDir dir(folder.path());
    for (const QFileInfo &info :
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

inline QByteArray header(int number, const char *stamp = "2024-05-02T14:03:07.250")
{
    return QByteArray("****************") + stamp + "****" + QByteArray::number(number) + "****************\n\n";
}

const QByteArray RotationLine = "\nLog file limit exceeded.  Starting new file";
const QByteArray Footer = "\n\n*************exit***************";

} // namespace LogTest

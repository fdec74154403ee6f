#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

// Runs a check of this test executable in a child process without root privileges, so
// that "cannot read" and "cannot write" cases hold even when the suite runs as root.
namespace UnprivilegedChild {

// Exit code of a child that could not take on an ordinary user's rights.
constexpr int skipExitCode = 77;

// A case prints what it found with report() and returns its exit code.
using Case = std::function<int(const QStringList &arguments)>;

// Call first in main(): when the executable was started as a child, drops privileges,
// runs the named case and returns its exit code; otherwise returns -1.
int runIfChild(int argc, char **argv, const QMap<QString, Case> &cases);

// The whole main() of a test executable with child cases: the named case when started as
// a child, otherwise the tests of TestObject.
template<typename TestObject>
int testMain(int argc, char **argv, const QMap<QString, Case> &cases)
{
    QCoreApplication app(argc, argv);
    const int childResult = runIfChild(argc, argv, cases);
    if (childResult >= 0)
        return childResult;
    TestObject test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

// One line for the parent to read.
void report(const QString &key, const QString &value);

struct Result
{
    int exitCode = -1;
    QMap<QString, QStringList> values; // every value reported under a key, in order
    QString output; // everything the child wrote, for failure messages
};

// Starts this executable as a child running the case.
Result run(const QString &caseName, const QStringList &arguments);

// Opens a folder to everyone for reading (mode 0755), so the child can reach what is inside.
void openUp(const QString &path);

} // namespace UnprivilegedChild

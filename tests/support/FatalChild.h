#pragma once

// Checks of programming errors that stop the program (qFatal): the test runs a named case in a
// child copy of its own executable and reads what the child wrote before it stopped. The test's
// main() first hands control to runFatalCaseIfAsked(), which runs the case in the child.

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <cstdio>
#include <functional>

const char *const FatalCaseVariable = "ZUREDI_FATAL_CASE";

using FatalCases = QHash<QString, std::function<void()>>;

// In the child: runs the case the environment names and returns 0 when it did not stop the
// program (the parent then sees "not stopped"); -1 in the parent, which goes on with its tests.
inline int runFatalCaseIfAsked(const FatalCases &cases)
{
    const QString name = qEnvironmentVariable(FatalCaseVariable);
    if (name.isEmpty())
        return -1;
    const auto found = cases.constFind(name);
    if (found == cases.constEnd()) {
        std::fprintf(stderr, "no fatal case named %s\n", qPrintable(name));
        return 2;
    }
    found.value()();
    std::fprintf(stderr, "not stopped\n");
    return 0;
}

struct FatalRun
{
    bool stopped = false; // ended by a signal or a non-zero exit code
    QByteArray errors; // what the child wrote to its standard error
};

// Runs the case in a child process and waits for it.
inline FatalRun runFatalCase(const QString &name)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(FatalCaseVariable, name);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    FatalRun run;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        run.errors = "child did not finish";
        return run;
    }
    run.stopped = child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0;
    run.errors = child.readAllStandardError();
    return run;
}

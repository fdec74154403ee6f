#pragma once

#include <QObject>

class TestSignalHandler : public QObject
{
    Q_OBJECT
private slots:
    void deliversWrittenNumbers_data();
    void deliversWrittenNumbers();
    void deliversRaisedSignal_data();
    void deliversRaisedSignal();
    void uninstallRestoresDefault();
    void uncatchableSignalsAreRefused_data();
    void uncatchableSignalsAreRefused();
    void groups_data();
    void groups();
    void backtraceBeforeDefaultAction_data();
    void backtraceBeforeDefaultAction();
};

class TestPrivilege : public QObject
{
    Q_OBJECT
private slots:
    void haveRootMatchesEffectiveUser();
    void disabledAcquireGivesNullHandle();
    void nullHandles();
    void childScenario_data();
    void childScenario();
};

// Installs the backtrace handler with the log file given and ends through the signal named
// (a child started by the test).
int runCrashScenario(const QString &signalName, const QString &logFile);

// Runs one privilege scenario in this process (a child started by the test) and prints its steps.
int runPrivilegeScenario(const QString &name);

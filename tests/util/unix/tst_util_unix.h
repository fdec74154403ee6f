#pragma once

#include <QObject>

class TestSignalHandler : public QObject
{
    Q_OBJECT
private slots:
    void deliversWrittenNumbers_data();
    void deliversWrittenNumbers();
    void deliversRaisedSignal();
    void installFunctionsWarn_data();
    void installFunctionsWarn();
    void groupsAreEmpty();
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

// Runs one privilege scenario in this process (a child started by the test) and prints its steps.
int runPrivilegeScenario(const QString &name);

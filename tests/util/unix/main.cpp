#include "tst_util_unix.h"

#include <QCoreApplication>
#include <QTest>

int main(int argc, char **argv)
{
    // The privilege scenarios change the process's user ids, so they run in a child.
    if (argc == 3 && qstrcmp(argv[1], "--privilege-scenario") == 0)
        return runPrivilegeScenario(QString::fromLatin1(argv[2]));
    // The crash scenarios end the process they run in.
    if (argc == 4 && qstrcmp(argv[1], "--crash-scenario") == 0)
        return runCrashScenario(QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]));

    QCoreApplication app(argc, argv);
    int status = 0;
    {
        TestSignalHandler test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        TestPrivilege test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

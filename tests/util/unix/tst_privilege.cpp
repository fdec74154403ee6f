/*
 * Checks the counted handles that give a process root rights for a time. Tests that leave the user
 * ids alone run in the test process; the scenarios that change them run in a child, since such a
 * change could not be undone for later tests. childScenario() starts this same program again,
 * runPrivilegeScenario() picks the scenario, and each step prints one name=value line that the
 * parent compares with its list. Whether privileges are enabled is state of the whole process, so
 * code that disables them enables them again at its end.
 */
#include "tst_util_unix.h"
#include "util/unix/Privilege.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using Util::Privilege;

namespace {

const uid_t ordinaryUser = 65534; // nobody

// The names and their order must match the lists in childScenario_data(). Output to a pipe is
// buffered, so without the flush the lines already printed would be lost if the child crashed.
void step(const char *name, bool value)
{
    std::printf("%s=%s\n", name, value ? "true" : "false");
    std::fflush(stdout);
}

// A program installed set-user-id root, started by an ordinary user: real id that user,
// effective and saved id root.
int setuidStart()
{
    // Setting the real id also copies the new effective id, 0, to the saved id. That saved id is
    // what lets the process return to root after the drop below.
    if (::setreuid(ordinaryUser, 0) != 0)
        return 2;
    Privilege::initAndDropPrivileges();
    step("dropped-at-start", !Util::have_root_privileges());
    {
        // Handles held as the block goes on: a makes 1, b makes 2, c = b makes 3. Releasing a
        // leaves 2, b leaves 1 and c leaves 0, and only then does root go.
        Privilege a = Privilege::acquire();
        step("first-handle-root", Util::have_root_privileges());
        Privilege b = Privilege::acquire();
        step("second-handle-root", Util::have_root_privileges());
        // Must keep the count at 2. If it lost one, releasing a and b later would already reach 0
        // and "second-released-root" would print false.
        a = a;
        step("self-assign-root", Util::have_root_privileges());
        Privilege c;
        c = b;
        c = a; // same object: no count changes
        step("same-object-assign-root", Util::have_root_privileges());
        a = Privilege();
        step("first-released-root", Util::have_root_privileges());
        b = Privilege();
        step("second-released-root", Util::have_root_privileges());
        c = Privilege();
        step("last-released-root", Util::have_root_privileges());
    }
    {
        // Reaching 0 is not final: a new handle brings root back, and the end of the block gives
        // it up again.
        const Privilege again = Privilege::acquire();
        step("reacquired-root", Util::have_root_privileges());
    }
    step("released-again-root", Util::have_root_privileges());

    Privilege::enable(false);
    {
        // While disabled, acquire() hands out a null handle and the effective user stays as it
        // was.
        const Privilege none = Privilege::acquire();
        step("disabled-null", none.isNull());
        step("disabled-root", Util::have_root_privileges());
    }
    Privilege::enable(true);
    return 0;
}

// An ordinary user with no way back to root.
int ordinaryStart()
{
    // When root calls setuid(), the real, effective and saved ids all change, so nothing is left
    // to return to.
    if (::setuid(ordinaryUser) != 0)
        return 2;
    step("have-root", Util::have_root_privileges());
    Privilege::initAndDropPrivileges();
    {
        const Privilege p = Privilege::acquire();
        // The expected value is false: the handle is not null although root was not gained. A
        // handle that is not null is therefore no proof of root rights.
        step("handle-null", p.isNull());
        step("acquired-root", Util::have_root_privileges());
    }
    step("released-root", Util::have_root_privileges());
    return 0;
}

} // namespace

int runPrivilegeScenario(const QString &name)
{
    if (name == QLatin1String("setuid-start"))
        return setuidStart();
    if (name == QLatin1String("ordinary-start"))
        return ordinaryStart();
    // An unknown name. Like the 2 for ids that could not be set, it makes the parent's check for
    // exit code 0 fail.
    return 3;
}

void TestPrivilege::haveRootMatchesEffectiveUser()
{
    QCOMPARE(Util::have_root_privileges(), ::geteuid() == 0);
}

void TestPrivilege::disabledAcquireGivesNullHandle()
{
    const uid_t before = ::geteuid();
    // An announced message that never comes fails the test, so these calls also check the logging.
    QTest::ignoreMessage(QtDebugMsg, "Util::Privilege - disabled");
    Privilege::enable(false);
    QVERIFY(!Privilege::canAcquire());
    QTest::ignoreMessage(QtWarningMsg, "Util::Privilege - is disabled. Can't acquire");
    const Privilege p = Privilege::acquire();
    QVERIFY(p.isNull());
    QCOMPARE(::geteuid(), before);
    QTest::ignoreMessage(QtDebugMsg, "Util::Privilege - enabled");
    Privilege::enable(true);
    QVERIFY(Privilege::canAcquire());
}

void TestPrivilege::nullHandles()
{
    Privilege a;
    QVERIFY(a.isNull());
    const Privilege b(nullptr);
    QVERIFY(b.isNull());
    const Privilege c(a);
    QVERIFY(c.isNull());
    // Copies from the result of an assignment, so the chained form is covered for null handles
    // too.
    const Privilege d = (a = b);
    QVERIFY(a.isNull());
    QVERIFY(d.isNull());
}

void TestPrivilege::childScenario_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("set-user-id root start")
        << "setuid-start"
        << QStringList {"dropped-at-start=true", "first-handle-root=true", "second-handle-root=true",
               "self-assign-root=true", "same-object-assign-root=true", "first-released-root=true",
               "second-released-root=true", "last-released-root=false", "reacquired-root=true",
               "released-again-root=false", "disabled-null=true", "disabled-root=false"};
    QTest::newRow("ordinary user") << "ordinary-start"
                                   << QStringList {"have-root=false", "handle-null=false", "acquired-root=false",
                                          "released-root=false"};
}

void TestPrivilege::childScenario()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, steps);
    if (::geteuid() != 0)
        QSKIP("simulating a set-user-id start needs root");

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Once the effective user changes the process is no longer traceable, which the leak
    // checker needs at exit.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    child.setProcessEnvironment(env);
    // With these two arguments main() runs the scenario before it creates an application object or
    // any test.
    child.start(QCoreApplication::applicationFilePath(), {"--privilege-scenario", scenario});
    QVERIFY(child.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(errors));
    // The output ends in a newline, which would otherwise leave an empty last entry and upset the
    // comparison. The whole list is compared, so a missing, additional or misplaced step fails.
    const QStringList lines = QString::fromLatin1(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, steps);
}

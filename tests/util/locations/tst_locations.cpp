/*
 * Checks where files are put and how: paths for configuration, data and logs, symbolic links in a
 * folder of their own, folders closed to other users, and a temporary folder that new files are
 * written into. The tests steer the code through environment variables, which ScopedEnv sets and
 * puts back, and work inside a QTemporaryDir where they touch the disk. makeEntry() stages the
 * cases of mode and ownership. The folder behind DragFolder outlives a single call, so tests that
 * get one let it go at the end. A write that fails part-way runs in a forked child, which reports
 * through a pipe.
 */
#include "util/locations/DragFolder.h"
#include "util/locations/LinkFile.h"
#include "util/locations/PrivateFolder.h"
#include "util/locations/StandardLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Sets an environment variable for the lifetime of the object and restores it afterwards.
class ScopedEnv
{
public:
    // A null value removes the variable, while an empty but non-null one sets it to an empty text.
    // The object needs a name in the test: an unnamed one would put the old value back before the
    // next statement runs.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // A failed QCOMPARE or QVERIFY returns from the test function, and the destructor covers that
    // way out too, so a failure does not leave the changed variable to the next test.
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object, as the string literals
    // passed here do.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// What writeNewFile gives in a child process whose files may not grow past the cap, so that the
// write fails part-way: the cap binds root too, and the ignored SIGXFSZ turns the write past it
// into EFBIG. Only the child is capped, whatever else writes files here. The path starts as out's.
// False when the child could not run or report.
struct ChildWrite
{
    int result = -1;
    QString path;
    QString error;
};

bool writeInCappedChild(const QString &name, const QByteArray &data, rlim_t cap, ChildWrite *out)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    // The child must not return into the test. _exit() ends it without destructors or exit
    // handlers, so the temporary folder and any buffered output, which it holds as copies, are
    // left to the parent. The status becomes 0 only once the whole reply has gone out.
    if (pid == 0) {
        ::close(fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        int status = 1;
        rlimit limit {};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
            // Only the soft limit is changed, and it is kept within the hard one, since
            // setrlimit() refuses a soft limit above it.
            limit.rlim_cur = std::min(cap, limit.rlim_max);
            if (::setrlimit(RLIMIT_FSIZE, &limit) == 0) {
                QString path = out->path;
                QString error;
                const int result = int(DragFolder::writeNewFile(name, data, &path, &error));
                // Three parts divided by line feeds: number, path, error. The parent takes all
                // that follows the second line feed as the error, so the error may hold line feeds
                // itself, but the path may not.
                const QByteArray reply = QByteArray::number(result) + '\n' + path.toUtf8() + '\n' + error.toUtf8();
                status = ::write(fds[1], reply.constData(), size_t(reply.size())) == reply.size() ? 0 : 1;
            }
        }
        ::_exit(status);
    }
    ::close(fds[1]);
    QByteArray reply;
    char buffer[512];
    for (;;) {
        // End of data comes only when no write end is open any more, which is why the parent
        // closed its own first; otherwise read() would wait for ever. The pipe is emptied before
        // waitpid(), so a long reply cannot leave the child stuck on a full pipe.
        const ssize_t count = ::read(fds[0], buffer, sizeof buffer);
        if (count > 0)
            reply.append(buffer, int(count));
        else if (count == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    // For the number 1 and the path "unchanged" the line feeds sit at 1 and 11: the path is the 9
    // characters from 2 on and the error starts at 12. A missing line feed gives -1 and counts as
    // no report.
    const int first = reply.indexOf('\n');
    const int second = reply.indexOf('\n', first + 1);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || first < 0 || second < 0)
        return false;
    out->result = reply.left(first).toInt();
    out->path = QString::fromUtf8(reply.mid(first + 1, second - first - 1));
    out->error = QString::fromUtf8(reply.mid(second + 1));
    return true;
}

class TestLocations : public QObject
{
    Q_OBJECT

private slots:
    void confPaths_data();
    void confPaths();
    void confFallsBackToHome();
    void varPaths();
    void logPathUsesStateHome();
    void logPathIgnoresArgumentAndRelativeXdg();

    void symbolicLinkNeverReplaces();
    void linkFileLinksAndCleansUp();
    void linkFileToFolderLeavesTarget();
    void linkFileWithoutFileName();
    void linkFileWithoutTemporaryFolder();

    void privateFolders_data();
    void privateFolders();
    void tightenOwnFolder_data();
    void tightenOwnFolder();
    void privateFolderProblem_data();
    void privateFolderProblem();

    void dragFolderIsNewAndPrivate();
    void dragFolderIsMadeAgainWhenOpened();
    void dragFolderWithoutTemporaryLocation();
    void writeNewFile_data();
    void writeNewFile();
};

void TestLocations::confPaths_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("subPath");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");

    // The variable is /cfg/ in each row, and its closing separator is not doubled before a product
    // name. Nothing else is tidied: a leading separator in the subpath gives two in a row, and an
    // empty product leaves /cfg//.
    QTest::newRow("cluster file") << "velmorant"
                                  << "cluster.conf"
                                  << "/cfg/velmorant/"
                                  << "/cfg/velmorant/cluster.conf";
    QTest::newRow("leading separator kept") << "velmorant"
                                            << "/cluster.conf"
                                            << "/cfg/velmorant/"
                                            << "/cfg/velmorant//cluster.conf";
    QTest::newRow("empty product") << ""
                                   << ""
                                   << "/cfg//"
                                   << "/cfg//";
}

void TestLocations::confPaths()
{
    QFETCH(QString, product);
    QFETCH(QString, subPath);
    QFETCH(QString, base);
    QFETCH(QString, path);
    ScopedEnv env("XDG_CONFIG_HOME", "/cfg/");
    QCOMPARE(StandardLocation::Conf::baseDirectoryPath(product), base);
    QCOMPARE(StandardLocation::Conf::directoryPath(product, subPath), path);
}

void TestLocations::confFallsBackToHome()
{
    ScopedEnv env("XDG_CONFIG_HOME", QByteArray());
    QCOMPARE(StandardLocation::Conf::directoryPath("velmorant", "cluster.conf"),
        QDir::homePath() + "/.config/velmorant/cluster.conf");
}

void TestLocations::varPaths()
{
    {
        // Here the variable has no closing separator, unlike /cfg/ above, and one is added.
        ScopedEnv env("XDG_DATA_HOME", "/data");
        QCOMPARE(StandardLocation::Var::baseDirectoryPath(), QString("/data/velmorant/"));
        QCOMPARE(StandardLocation::Var::directoryPath("files/"), QString("/data/velmorant/files/"));
    }
    ScopedEnv env("XDG_DATA_HOME", QByteArray());
    QCOMPARE(StandardLocation::Var::directoryPath("files/"), QDir::homePath() + "/.local/share/velmorant/files/");
}

void TestLocations::logPathUsesStateHome()
{
    const QString oldName = QCoreApplication::applicationName();
    // The log path ends in the application name and not in the argument, so a known name is set.
    // It belongs to the whole process and is put back at the end.
    QCoreApplication::setApplicationName("Zuredi");
    {
        ScopedEnv env("XDG_STATE_HOME", "/state");
        QCOMPARE(StandardLocation::Log::baseDirectoryPath("qorm"), QString("/state/velmorant/logs/Zuredi"));
    }
    {
        ScopedEnv env("XDG_STATE_HOME", QByteArray());
        QCOMPARE(
            StandardLocation::Log::baseDirectoryPath("qorm"), QDir::homePath() + "/.local/state/velmorant/logs/Zuredi");
    }
    QCoreApplication::setApplicationName(oldName);
}

void TestLocations::logPathIgnoresArgumentAndRelativeXdg()
{
    // A relative path in the variable is passed over in favour of the home folder; used as it
    // stands, it would depend on the directory the process runs in. Only the beginning is
    // compared, because the end is the application name, which this test does not set.
    ScopedEnv env("XDG_STATE_HOME", "relative/state");
    const QString path = StandardLocation::Log::baseDirectoryPath("qorm");
    QCOMPARE(StandardLocation::Log::baseDirectoryPath("velmorant"), path);
    QCOMPARE(StandardLocation::Log::baseDirectoryPath(QString()), path);
    QVERIFY(path.startsWith(QDir::homePath() + "/.local/state/velmorant/logs/"));
}

void TestLocations::symbolicLinkNeverReplaces()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("existing");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // Target first, link second. That the target does not exist is no obstacle, as the dangling
    // link below shows, so it is the taken name that makes this fail.
    QVERIFY(!createSymbolicLink(dir.filePath("target"), file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
    QVERIFY(!QFileInfo(file).isSymLink());

    // A dangling link is an entry too.
    const QString dangling = dir.filePath("dangling");
    QVERIFY(createSymbolicLink(dir.filePath("nowhere"), dangling));
    // QFileInfo::exists() follows a link and answers false for one that leads nowhere, so the link
    // itself is asked for. Code that tested only exists() would take this name for free.
    QVERIFY(QFileInfo(dangling).isSymLink());
    QCOMPARE(QFileInfo(dangling).symLinkTarget(), dir.filePath("nowhere"));
    QVERIFY(!createSymbolicLink(file, dangling));
    QCOMPARE(QFileInfo(dangling).symLinkTarget(), dir.filePath("nowhere"));
}

void TestLocations::linkFileLinksAndCleansUp()
{
    QTemporaryDir card;
    QVERIFY(card.isValid());
    const QString target = card.filePath("A001.R3D");
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("r3d");
    }
    // Kept outside the scope, as the path is needed after the LinkFile is destroyed, to show that
    // link and folder are gone.
    QString linkPath;
    {
        LinkFile link(target);
        QVERIFY(link.isLinked());
        linkPath = link.path();
        QCOMPARE(QFileInfo(linkPath).fileName(), QString("A001.R3D"));
        QVERIFY(QFileInfo(linkPath).isAbsolute());
        QVERIFY(QFileInfo(linkPath).isSymLink());
        QCOMPARE(QFileInfo(linkPath).symLinkTarget(), target);
        QCOMPARE(QDir(QFileInfo(linkPath).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            QStringList("A001.R3D"));
        QFile f(linkPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("r3d"));
    }
    QVERIFY(!QFileInfo::exists(QFileInfo(linkPath).path()));
    QVERIFY(!QFileInfo(linkPath).isSymLink());
    QVERIFY(QFileInfo::exists(target));
}

void TestLocations::linkFileToFolderLeavesTarget()
{
    QTemporaryDir card;
    QVERIFY(card.isValid());
    QVERIFY(QDir(card.path()).mkpath("CLIP/inner"));
    QString linkPath;
    {
        // Cleaning up has to remove the link and not walk through it: a recursive delete that
        // followed it would take the inner folder along, and the last check looks for that folder.
        LinkFile link(card.filePath("CLIP"));
        QVERIFY(link.isLinked());
        linkPath = link.path();
    }
    QVERIFY(!QFileInfo::exists(QFileInfo(linkPath).path()));
    QVERIFY(QFileInfo(card.filePath("CLIP/inner")).isDir());
}

void TestLocations::linkFileWithoutFileName()
{
    // A path ending in "/" has no file name, so the link would be the folder itself.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^LinkFile error: unable to create link \".*/\"$"));
    LinkFile link("/var/");
    QVERIFY(!link.isLinked());
    QVERIFY(link.path().isEmpty());
}

void TestLocations::linkFileWithoutTemporaryFolder()
{
    // A regular file as the temporary folder: nothing can be made inside it, even by root.
    QTemporaryFile notAFolder;
    QVERIFY(notAFolder.open());
    // The order matters: QTemporaryFile picks its own place by TMPDIR too, so the file is made
    // before the variable points to it.
    ScopedEnv env("TMPDIR", QFile::encodeName(notAFolder.fileName()));
    QTest::ignoreMessage(QtWarningMsg, "LinkFile error: unable to create temporary link directory");
    LinkFile link("/etc/hostname");
    QVERIFY(!link.isLinked());
    QCOMPARE(link.path(), QString());
}

namespace {

// Follows links, so a link gives the mode of what it leads to. The mask drops the file type and
// the set-id and sticky bits; the -1 of a failed stat() matches no mode.
int modeOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

// What a folder test finds at its path: "folder", "link" (to a folder), "file", "missing" or
// "other owner" (a folder of user 65534), the mode given to it or to the link's folder
// ("target" in the root). The path, or an empty text when it could not be made.
QString makeEntry(const QTemporaryDir &root, const QString &what, int mode)
{
    const QString target = root.filePath("target");
    const QString path = what == "link" ? root.filePath("link") : target;
    // Carries the first failure on: once false, each && skips the call behind it and an empty text
    // is returned, which callers check before use. For "missing" nothing is made and the path is
    // still returned.
    bool made = true;
    if (what == "file") {
        QFile file(target);
        made = file.open(QIODevice::WriteOnly);
    } else if (what != "missing") {
        made = QDir().mkpath(target);
    }
    if (what == "link")
        made = made && QFile::link(target, path);
    if (what == "other owner")
        made = made && ::chown(QFile::encodeName(target).constData(), 65534, 65534) == 0;
    // The mode is set last and outright, because the one that mkpath() or open() gives depends on
    // the umask.
    if (what != "missing")
        made = made && ::chmod(QFile::encodeName(target).constData(), mode_t(mode)) == 0;
    return made ? path : QString();
}

} // namespace

void TestLocations::privateFolders_data()
{
    QTest::addColumn<QStringList>("existing"); // folders made beforehand, with mode 0755
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("made");
    QTest::addColumn<QStringList>("ownerOnly"); // folders that end as 0700
    // Folders that are newly made end as 0700, missing parents included, while one that was there
    // keeps its 0755. With only a present, a/b changes nothing about a.
    QTest::newRow("new nested folders") << QStringList() << "a/b/c" << true << QStringList {"a", "a/b", "a/b/c"};
    QTest::newRow("existing parent keeps its mode") << QStringList {"a"} << "a/b" << true << QStringList {"a/b"};
    QTest::newRow("existing folder keeps its mode") << QStringList {"a", "a/b"} << "a/b" << true << QStringList();
    QTest::newRow("trailing separator") << QStringList() << "a/b/" << true << QStringList {"a", "a/b"};
    QTest::newRow("file in the way") << QStringList() << "file/b" << false << QStringList();
}

void TestLocations::privateFolders()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, path);
    QFETCH(bool, made);
    QFETCH(QStringList, ownerOnly);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QFile file(root.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString &folder : existing) {
        QVERIFY(QDir(root.path()).mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(root.filePath(folder)).constData(), 0755) == 0);
    }

    QCOMPARE(makePrivateFolder(root.filePath(path)), made);
    QCOMPARE(QFileInfo(root.filePath(path)).isDir(), made);
    for (const QString &folder : ownerOnly)
        QCOMPARE(modeOf(root.filePath(folder)), 0700);
    for (const QString &folder : existing)
        QCOMPARE(modeOf(root.filePath(folder)), 0755);
}

void TestLocations::tightenOwnFolder_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("modeAfter"); // of the folder, or of the folder a link leads to
    // What counts is access for the group and others: 0710 leaves the group its enter bit and is
    // cut to 0700, while 0500 gives them nothing and stays, although its owner cannot write.
    // Links, files, missing paths and folders of other users are left alone without an error text.
    QTest::newRow("open to all") << "folder" << 0755 << int(FolderTightening::Tightened) << 0700;
    QTest::newRow("open to the group") << "folder" << 0710 << int(FolderTightening::Tightened) << 0700;
    QTest::newRow("owner only") << "folder" << 0700 << int(FolderTightening::Unchanged) << 0700;
    QTest::newRow("owner cannot write") << "folder" << 0500 << int(FolderTightening::Unchanged) << 0500;
    QTest::newRow("link to a folder") << "link" << 0755 << int(FolderTightening::Unchanged) << 0755;
    QTest::newRow("file") << "file" << 0644 << int(FolderTightening::Unchanged) << 0644;
    QTest::newRow("missing") << "missing" << 0 << int(FolderTightening::Unchanged) << 0;
    QTest::newRow("someone else's") << "other owner" << 0755 << int(FolderTightening::Unchanged) << 0755;
}

void TestLocations::tightenOwnFolder()
{
    QFETCH(QString, what);
    QFETCH(int, mode);
    QFETCH(int, result);
    QFETCH(int, modeAfter);
    // Has to come before makeEntry(), whose chown() fails without root, so that the row is skipped
    // and not failed.
    if (what == "other owner" && ::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString target = root.filePath("target");
    const QString path = makeEntry(root, what, mode);
    QVERIFY(!path.isEmpty());

    QString error;
    // The slot has the same name as the function it tests, so the leading :: is needed; without it
    // the name would find the slot. The same goes for privateFolderProblem() below.
    QCOMPARE(int(::tightenOwnFolder(path, &error)), result);
    QVERIFY(error.isEmpty());
    struct stat status = {};
    if (what != "missing") {
        QVERIFY(::stat(QFile::encodeName(target).constData(), &status) == 0);
        QCOMPARE(int(status.st_mode & 0777), modeAfter);
    }
}

void TestLocations::privateFolderProblem_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("problem"); // how the problem begins; empty for none
    // Kind, owner and mode all have to be right: a link is reported though its folder has mode
    // 0700, and so is a folder of mode 0700 that belongs to someone else.
    QTest::newRow("owner only") << "folder" << 0700 << QString();
    QTest::newRow("open to all") << "folder" << 0755 << "others may use it (mode 0755)";
    QTest::newRow("open to the group") << "folder" << 0750 << "others may use it (mode 0750)";
    QTest::newRow("owner cannot write") << "folder" << 0500 << "its owner cannot read, write and enter it";
    QTest::newRow("link to a folder") << "link" << 0700 << "it is a symbolic link";
    QTest::newRow("file") << "file" << 0600 << "it is not a folder";
    QTest::newRow("missing") << "missing" << 0 << "No such file or directory";
    QTest::newRow("someone else's") << "other owner" << 0700 << "it belongs to another user (65534)";
}

void TestLocations::privateFolderProblem()
{
    QFETCH(QString, what);
    QFETCH(int, mode);
    QFETCH(QString, problem);
    if (what == "other owner" && ::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString path = makeEntry(root, what, mode);
    QVERIFY(!path.isEmpty());
    const QString found = ::privateFolderProblem(path);
    // Every text starts with the empty one, so startsWith() alone would pass a row that expects no
    // problem whatever was found.
    QVERIFY2(problem.isEmpty() ? found.isEmpty() : found.startsWith(problem), qPrintable(found));
}

void TestLocations::dragFolderIsNewAndPrivate()
{
    QTemporaryDir temp;
    // Declared after the QTemporaryDir, so that the variable is put back before the folder it
    // names is deleted.
    const ScopedEnv tmp("TMPDIR", QFile::encodeName(temp.path()));
    const QString folder = DragFolder::path();
    QVERIFY(!folder.isEmpty());
    QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    QCOMPARE(::privateFolderProblem(folder), QString());
    QCOMPARE(DragFolder::path(), folder);

    // A folder that still holds files stays; an empty one goes, and the next is a new one.
    QFile file(folder + QStringLiteral("/left.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    DragFolder::release();
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(QFile::remove(file.fileName()));
    DragFolder::release();
    QVERIFY(!QFileInfo::exists(folder));
    const QString next = DragFolder::path();
    QVERIFY(!next.isEmpty());
    QCOMPARE(::privateFolderProblem(next), QString());
    DragFolder::release();
}

// A folder that others may enter is no longer trusted: files go into a new one.
void TestLocations::dragFolderIsMadeAgainWhenOpened()
{
    QTemporaryDir temp;
    const ScopedEnv tmp("TMPDIR", QFile::encodeName(temp.path()));
    const QString folder = DragFolder::path();
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const QString next = DragFolder::path();
    QVERIFY(next != folder);
    QCOMPARE(::privateFolderProblem(next), QString());
    DragFolder::release();
    // rmdir() succeeds only on an empty folder that is still there, so the opened folder was given
    // up without being filled or deleted, and release() touched the new one alone.
    QVERIFY(QDir().rmdir(folder));
}

void TestLocations::dragFolderWithoutTemporaryLocation()
{
    QTemporaryDir temp;
    const ScopedEnv tmp("TMPDIR", QFile::encodeName(temp.filePath(QStringLiteral("missing"))));
    QCOMPARE(DragFolder::path(), QString());
    // The folder named by TMPDIR must not be made on the way either, so nothing may be found here.
    QVERIFY(QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestLocations::writeNewFile_data()
{
    QTest::addColumn<QString>("setting"); // "free", "taken", "capped" or "no folder"
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("error");

    const int failed = int(DragFolder::WriteResult::Failed);
    // Taken from the C library by error number, so the row does not depend on the language of the
    // text. Both capped sizes, 262144 and 6000 bytes, exceed the 4096 that the child may write.
    const QString tooLarge = QString::fromLocal8Bit(::strerror(EFBIG));
    QTest::newRow("written whole") << "free" << 256 * 1024 << int(DragFolder::WriteResult::Written) << QString();
    QTest::newRow("name taken") << "taken" << 1024 << int(DragFolder::WriteResult::NameTaken) << QString();
    // Past the file's write buffer, and within it (where a buffered flush gives no reason).
    QTest::newRow("written short, large") << "capped" << 256 * 1024 << failed << tooLarge;
    QTest::newRow("written short, small") << "capped" << 6000 << failed << tooLarge;
    QTest::newRow("no folder") << "no folder" << 1024 << failed << "no drag folder";
}

// Never opens what is there, and never leaves a file that holds only part of the bytes.
void TestLocations::writeNewFile()
{
    QFETCH(QString, setting);
    QFETCH(int, size);
    QFETCH(int, result);
    QFETCH(QString, error);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const bool noFolder = setting == QLatin1String("no folder");
    const ScopedEnv tmp("TMPDIR", QFile::encodeName(noFolder ? temp.filePath(QStringLiteral("missing")) : temp.path()));
    const QString name = QStringLiteral("clip.ale");
    // Asked for before the write, so that the target is known and, in the capped case, the forked
    // child inherits this folder. Without a folder the text is empty, and target is then not used.
    const QString folder = DragFolder::path();
    const QString target = QDir(folder).absoluteFilePath(name);
    const QByteArray before("someone else's");
    if (setting == QLatin1String("taken")) {
        QFile other(target);
        QVERIFY(other.open(QIODevice::WriteOnly));
        QCOMPARE(other.write(before), qint64(before.size()));
        other.close();
    }
    const QByteArray data(size, 'x');

    ChildWrite written;
    // A marker: the path may change only when the file was written whole, so in the other cases it
    // has to come back as it is, also through the reply of the child.
    written.path = QStringLiteral("unchanged");
    if (setting == QLatin1String("capped")) {
        QVERIFY(writeInCappedChild(name, data, 4096, &written));
    } else {
        written.result = int(DragFolder::writeNewFile(name, data, &written.path, &written.error));
    }
    QCOMPARE(written.result, result);
    if (setting == QLatin1String("free")) {
        QCOMPARE(written.path, target);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), data);
    } else {
        QCOMPARE(written.path, QStringLiteral("unchanged"));
        QVERIFY(!written.error.isEmpty());
        // An empty expectation leaves the wording open, as for the taken name, but some text is
        // still required.
        if (!error.isEmpty())
            QCOMPARE(written.error, error);
    }
    if (setting == QLatin1String("taken")) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
    if (setting == QLatin1String("capped"))
        QVERIFY(!QFileInfo::exists(target));
    if (noFolder)
        QVERIFY(QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // release() keeps a folder that holds files, and the written or the taken file is still
    // inside, so remove() is called here.
    DragFolder::remove();
}

QTEST_GUILESS_MAIN(TestLocations)
#include "tst_locations.moc"

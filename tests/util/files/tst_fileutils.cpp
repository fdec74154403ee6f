#include "UnprivilegedChild.h"

#include "MessageCapture.h"
#include "TestHelpers.h"

#include "util/files/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace FileUtils;

class TestFileUtils : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void findNextFreeFilename_data();
    void findNextFreeFilename();
    void findNextFreeFilenameMessages();
    void findNextFreeBaseFilename_data();
    void findNextFreeBaseFilename();
    void uniqueFilenameReserves();
    void uniqueFilenameNeverTaken();
    void uniqueFilePath();
    void uniqueFilenameReadOnlyFolder();

    void touch();
    void touchMtime();
    void touchMtimeForeignFile();

    void atomicWriteData();
    void atomicWriteKeepsPermissions();
    void atomicWriteFailures();
    void atomicWriteReadOnlyFolder();
    void atomicWriteRename();
    void atomicWriteRenameAcrossFileSystems();

    void createDirectoryIfNecessary_data();
    void createDirectoryIfNecessary();
    void createDirectoryPathForm();

    void isValidFilename_data();
    void isValidFilename();
    void isValidFolderName_data();
    void isValidFolderName();
    void sanitizeFilename_data();
    void sanitizeFilename();
    void sanitizeFolder_data();
    void sanitizeFolder();
    void withoutControlCharacters_data();
    void withoutControlCharacters();
    void fitFileNameStem_data();
    void fitFileNameStem();
    void readAtMost_data();
    void readAtMost();
    void openRegularFile_data();
    void openRegularFile();
    void cleanupFolderSeparators();

    void splitPath_data();
    void splitPath();
    void absoluteAndRelative();
    void ensureEndsWithSeparator();
    void isParentDirectory_data();
    void isParentDirectory();
    void isParentDirectoryOnDisk();
    void joinPath_data();
    void joinPath();
    void splitAndTrim_data();
    void splitAndTrim();
    void tokeniseFilePath_data();
    void tokeniseFilePath();
    void isFinite();

private:
    void make(const QStringList &names, const QByteArray &content = QByteArray());
    QString path(const QString &name) const { return m_dir->path() + QLatin1Char('/') + name; }
    QStringList entries(const QString &folder = QString()) const;

    QScopedPointer<QTemporaryDir> m_dir;
};

void TestFileUtils::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestFileUtils::cleanup()
{
    m_dir.reset();
}

void TestFileUtils::make(const QStringList &names, const QByteArray &content)
{
    for (const QString &name : names) {
        QFile file(path(name));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(name));
        file.write(content);
    }
}

QStringList TestFileUtils::entries(const QString &folder) const
{
    return QDir(folder.isEmpty() ? m_dir->path() : folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Counts the sleeps of a retry loop instead of sleeping.
struct SleepLog
{
    QList<int> sleeps;
    Thread::Sleeper sleeper()
    {
        return [this](int milliseconds) { sleeps << milliseconds; };
    }
};

} // namespace

void TestFileUtils::findNextFreeFilename_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty folder") << QStringList {} << "clip"
                                  << "mov" << false << "clip.mov";
    QTest::newRow("plain name taken") << QStringList {"clip.mov"} << "clip"
                                      << "mov" << false << "clip-1.mov";
    QTest::newRow("one above highest") << QStringList {"clip.mov", "clip-2.mov", "clip-7.mov", "clip-x.mov"} << "clip"
                                       << "mov" << false << "clip-8.mov";
    QTest::newRow("zero padded") << QStringList {"clip.mov", "clip-007.mov"} << "clip"
                                 << "mov" << false << "clip-8.mov";
    QTest::newRow("other case taken, insensitive") << QStringList {"Clip.MOV"} << "clip"
                                                   << "mov" << false << "clip-1.mov";
    QTest::newRow("other case free, sensitive") << QStringList {"Clip.MOV"} << "clip"
                                                << "mov" << true << "clip.mov";
    QTest::newRow("numbered other case, sensitive") << QStringList {"clip.mov", "CLIP-5.mov", "clip-2.mov"} << "clip"
                                                    << "mov" << true << "clip-3.mov";
    QTest::newRow("no extension") << QStringList {"notes", "notes-3.txt"} << "notes"
                                  << "" << false << "notes-4";
    QTest::newRow("dotted extension") << QStringList {"clip.tar.gz", "clip-2.tar.gz"} << "clip"
                                      << "tar.gz" << false << "clip-1.tar.gz";
    QTest::newRow("dotted extension, next taken")
        << QStringList {"clip.tar.gz", "clip-1.tar.gz", "clip-2.tar.gz"} << "clip"
        << "tar.gz" << false << "clip-3.tar.gz";
    QTest::newRow("parentheses") << QStringList {"take (2).wav", "take (2)-1.wav"} << "take (2)"
                                 << "wav" << false << "take (2)-2.wav";
    QTest::newRow("wildcard characters literal") << QStringList {"a*.mov", "ab-5.mov", "a*-2.mov"} << "a*"
                                                 << "mov" << false << "a*-3.mov";
    QTest::newRow("brackets literal") << QStringList {"[a].mov", "a-4.mov"} << "[a]"
                                      << "mov" << false << "[a]-1.mov";
    QTest::newRow("huge number ignored") << QStringList {"c.mov", "c-99999999999999999999.mov", "c-4.mov"} << "c"
                                         << "mov" << false << "c-5.mov";
}

void TestFileUtils::findNextFreeFilename()
{
    QFETCH(QStringList, present);
    QFETCH(QString, base);
    QFETCH(QString, extension);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, expected);

    make(present);
    const QString name = FileUtils::findNextFreeFilename(
        QDir(m_dir->path()), base, extension, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    QCOMPARE(name, expected);
    QVERIFY(!QFileInfo::exists(path(name)));
}

void TestFileUtils::findNextFreeFilenameMessages()
{
    make({"clip.mov", "clip-2.mov", "clip-x.mov"});
    {
        MessageCapture capture;
        QCOMPARE(FileUtils::findNextFreeFilename(QDir(m_dir->path()), "clip", "mov", Qt::CaseInsensitive),
            QString("clip-3.mov"));
        const QStringList debugs = capture.debugs();
        QCOMPARE(debugs.first(),
            QString("findNextFreeFilename: looking in \"%1\" for \"clip\" \"mov\" Qt::CaseInsensitive")
                .arg(m_dir->path()));
        QVERIFY(debugs.contains("file: \"clip-2\""));
        QVERIFY(debugs.contains("findNextFreeFilename: failed to find a match for: \"clip-x.mov\""));
        QCOMPARE(debugs.last(), QString("findNextFreeFilename: returning: \"clip-3.mov\""));
        QVERIFY(capture.warnings().isEmpty());
    }

    make({"t.tar.gz", "t-1.tar.gz"});
    MessageCapture capture;
    QCOMPARE(
        FileUtils::findNextFreeFilename(QDir(m_dir->path()), "t", "tar.gz", Qt::CaseSensitive), QString("t-2.tar.gz"));
    QCOMPARE(capture.warnings(), QStringList {"findNextFreeFilename: file exists \"t-1.tar.gz\""});
}

void TestFileUtils::findNextFreeBaseFilename_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free") << QStringList {} << "take";
    QTest::newRow("plain taken") << QStringList {"take.wav"} << "take_1";
    QTest::newRow("numbered variant taken") << QStringList {"take-1.wav"} << "take_1";
    QTest::newRow("first two taken") << QStringList {"take.wav", "take_1.wav"} << "take_2";
    QTest::newRow("numbered of candidate") << QStringList {"take.wav", "take_1-3.wav"} << "take_2";
    QTest::newRow("other extension free") << QStringList {"take.mov"} << "take";
}

void TestFileUtils::findNextFreeBaseFilename()
{
    QFETCH(QStringList, present);
    QFETCH(QString, expected);

    make(present);
    MessageCapture capture;
    QCOMPARE(FileUtils::findNextFreeBaseFilename(QDir(m_dir->path()), "take", "wav", Qt::CaseSensitive), expected);
    QCOMPARE(capture.debugs(), QStringList {"findNextFreeBaseFilename: returning: \"" + expected + "\""});
}

void TestFileUtils::uniqueFilenameReserves()
{
    const QDir dir(m_dir->path());
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names << uniqueFilename(dir, "clip", "mov", true, Qt::CaseInsensitive);
    QCOMPARE(names, (QStringList {"clip.mov", "clip-1.mov", "clip-2.mov"}));
    QCOMPARE(entries(), (QStringList {"clip-1.mov", "clip-2.mov", "clip.mov"}));

    // Without reservation nothing is created.
    QCOMPARE(uniqueFilename(dir, "clip", "mov", false, Qt::CaseInsensitive), QString("clip-3.mov"));
    QCOMPARE(entries().size(), 3);

    // A handle that listed the folder before it changed still sees what is there now.
    const QDir early(m_dir->path());
    QVERIFY(early.entryList().contains("clip-2.mov"));
    make({"clip-9.mov"});
    MessageCapture capture;
    QCOMPARE(uniqueFilename(early, "clip", "mov", false, Qt::CaseInsensitive), QString("clip-10.mov"));
    QVERIFY(capture.warnings().isEmpty());
}

void TestFileUtils::uniqueFilenameNeverTaken()
{
    make({"x.tar.gz", "x-1.tar.gz"});
    QVERIFY(QFile::link(path("nowhere"), path("x-2.tar.gz")));
    const QString name = uniqueFilename(QDir(m_dir->path()), "x", "tar.gz", true, Qt::CaseSensitive);
    QCOMPARE(name, QString("x-3.tar.gz"));
    QVERIFY(QFileInfo(path(name)).isFile());
}

void TestFileUtils::uniqueFilePath()
{
    // Nothing there: the path itself, and nothing created even when reserving.
    QCOMPARE(FileUtils::uniqueFilePath(path("new.mov"), true, Qt::CaseSensitive), path("new.mov"));
    QVERIFY(entries().isEmpty());

    make({"clip.mov"}, "keep");
    const QString unique = FileUtils::uniqueFilePath(path("clip.mov"), true, Qt::CaseSensitive);
    QCOMPARE(unique, path("clip-1.mov"));
    QVERIFY(QFileInfo(unique).isFile());
    QCOMPARE(contents(path("clip.mov")), QByteArray("keep"));
    QCOMPARE(FileUtils::uniqueFilePath(path("clip.mov"), false, Qt::CaseSensitive), path("clip-2.mov"));
}

void TestFileUtils::uniqueFilenameReadOnlyFolder()
{
    UnprivilegedChild::openUp(m_dir->path());
    QVERIFY(QDir(m_dir->path()).mkdir("ro"));
    setMode(path("ro"), 0555);
    const UnprivilegedChild::Result result = UnprivilegedChild::run("unique-read-only", {path("ro")});
    setMode(path("ro"), 0755);
    if (result.exitCode == UnprivilegedChild::skipExitCode)
        QSKIP(qPrintable(result.values.value("skip").value(0)));
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QCOMPARE(result.values.value("name"), QStringList {""});
    QCOMPARE(result.values.value("warning"),
        (QStringList {"touch failed - could not open", "touch failed - could not open", "touch failed - could not open",
            "FileUtils::uniqueFilename: no free name found in \"" + path("ro") + "\" for \"clip\" \"mov\""}));
    QVERIFY(entries(path("ro")).isEmpty());
}

void TestFileUtils::touch()
{
    MessageCapture capture;
    QVERIFY(FileUtils::touch(path("a")));
    QVERIFY(QFileInfo(path("a")).isFile());
    QCOMPARE(capture.debugs(), QStringList {"touching \"" + path("a") + "\""});

    // An existing file keeps its contents.
    make({"b"}, "data");
    QVERIFY(FileUtils::touch(path("b")));
    QCOMPARE(contents(path("b")), QByteArray("data"));

    capture.clear();
    QVERIFY(!FileUtils::touch(path("missing/c")));
    QCOMPARE(capture.warnings(), QStringList {"touch failed - could not open"});
}

void TestFileUtils::touchMtime()
{
    MessageCapture capture;
    QVERIFY(!FileUtils::touchMtime(path("missing")));
    QCOMPARE(capture.warnings(), QStringList {"touch failed - does not exist: \"" + path("missing") + "\""});

    make({"f"}, "data");
    const timeval old[2] = {{946684800, 0}, {946684800, 0}}; // 2000-01-01
    QCOMPARE(::utimes(QFile::encodeName(path("f")).constData(), old), 0);
    QVERIFY(FileUtils::touchMtime(path("f")));
    QVERIFY(QFileInfo(path("f")).lastModified().toSecsSinceEpoch() > 946684800 + 86400);
    QCOMPARE(contents(path("f")), QByteArray("data"));
}

void TestFileUtils::touchMtimeForeignFile()
{
    if (::geteuid() != 0)
        QSKIP("needs a file owned by another user, which only root can make");
    UnprivilegedChild::openUp(m_dir->path());
    make({"foreign"}, "data");
    setMode(path("foreign"), 0644);
    const UnprivilegedChild::Result result = UnprivilegedChild::run("touch-mtime", {path("foreign")});
    if (result.exitCode == UnprivilegedChild::skipExitCode)
        QSKIP(qPrintable(result.values.value("skip").value(0)));
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QCOMPARE(result.values.value("result"), QStringList {"false"});
    QCOMPARE(result.values.value("warning"), QStringList {"touch failed with error -1 \"" + path("foreign") + "\""});
}

void TestFileUtils::atomicWriteData()
{
    const QString target = path("t.json");
    QVERIFY(atomicWrite(target, QByteArray("first")));
    QCOMPARE(contents(target), QByteArray("first"));
    QCOMPARE(entries(), QStringList {"t.json"});

    // A reader that opened the old file keeps reading the old contents: the file is
    // replaced, never rewritten in place.
    QFile reader(target);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    make({"t.json.old"}, "stale");
    QVERIFY(atomicWrite(target, QByteArray("second")));
    QCOMPARE(reader.readAll(), QByteArray("first"));
    QCOMPARE(contents(target), QByteArray("second"));
    QCOMPARE(entries(), QStringList {"t.json"});

    QVERIFY(atomicWrite(target, QByteArray()));
    QCOMPARE(QFileInfo(target).size(), qint64(0));
}

void TestFileUtils::atomicWriteKeepsPermissions()
{
    const QString target = path("p");
    make({"p"}, "old");
    setMode(target, 0640);
    QVERIFY(atomicWrite(target, QByteArray("new")));
    QCOMPARE(QFileInfo(target).permissions() & 0x7777,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
            | QFileDevice::ReadGroup);

    // A new file gets the usual mode for new files.
    const mode_t mask = ::umask(022);
    QVERIFY(atomicWrite(path("fresh"), QByteArray("x")));
    ::umask(mask);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path("fresh")).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0644));
}

void TestFileUtils::atomicWriteFailures()
{
    MessageCapture capture;
    QVERIFY(!atomicWrite(path("missing/t"), QByteArray("x")));
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY2(capture.warnings().first().startsWith(
                 "FileUtils::atomicWrite: failed to write new file data \"" + path("missing/t.")),
        qPrintable(capture.warnings().first()));

    // The target is a folder: nothing replaces it and nothing is left behind.
    capture.clear();
    QVERIFY(QDir(m_dir->path()).mkpath("folder/inside"));
    QVERIFY(!atomicWrite(path("folder"), QByteArray("x")));
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY2(capture.warnings().first().startsWith("FileUtils::atomicWrite: failed to move new file in to place"),
        qPrintable(capture.warnings().first()));
    QCOMPARE(entries(), QStringList {"folder"});
    QVERIFY(QFileInfo(path("folder/inside")).isDir());
}

void TestFileUtils::atomicWriteReadOnlyFolder()
{
    UnprivilegedChild::openUp(m_dir->path());
    QVERIFY(QDir(m_dir->path()).mkdir("ro"));
    QFile target(path("ro/t.txt"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("old");
    target.close();
    setMode(target.fileName(), 0666);
    setMode(path("ro"), 0555);
    const UnprivilegedChild::Result result = UnprivilegedChild::run("atomic-write", {target.fileName()});
    setMode(path("ro"), 0755);
    if (result.exitCode == UnprivilegedChild::skipExitCode)
        QSKIP(qPrintable(result.values.value("skip").value(0)));
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QCOMPARE(result.values.value("result"), QStringList {"false"});
    const QStringList warnings = result.values.value("warning");
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().startsWith("FileUtils::atomicWrite: failed to write new file data"),
        qPrintable(warnings.first()));
    QCOMPARE(contents(target.fileName()), QByteArray("old"));
    QCOMPARE(entries(path("ro")), QStringList {"t.txt"});
}

void TestFileUtils::atomicWriteRename()
{
    make({"new"}, "fresh");
    make({"target"}, "stale");
    QVERIFY(atomicWrite(path("new"), path("target")));
    QCOMPARE(contents(path("target")), QByteArray("fresh"));
    QCOMPARE(entries(), QStringList {"target"});

    MessageCapture capture;
    QVERIFY(!atomicWrite(path("gone"), path("target")));
    QCOMPARE(capture.warnings(),
        QStringList {"FileUtils::atomicWrite: failed to move new file in to place \"" + path("gone") + "\" \""
            + path("target") + "\""});
    QCOMPARE(contents(path("target")), QByteArray("fresh"));
}

void TestFileUtils::atomicWriteRenameAcrossFileSystems()
{
    QTemporaryDir other(QStringLiteral("/dev/shm/zuredi-XXXXXX"));
    struct stat here;
    struct stat there;
    if (!other.isValid() || ::stat(QFile::encodeName(m_dir->path()).constData(), &here) != 0
        || ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        QSKIP("needs /dev/shm on another file system than the temporary folder");
    const QString source = other.path() + "/new";
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("moved");
    file.close();
    make({"target"}, "old");
    QVERIFY(atomicWrite(source, path("target")));
    QCOMPARE(contents(path("target")), QByteArray("moved"));
    QVERIFY(!QFileInfo::exists(source));
    QCOMPARE(entries(), QStringList {"target"});
}

void TestFileUtils::createDirectoryIfNecessary_data()
{
    QTest::addColumn<QString>("subPath");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<int>("sleeps");

    QTest::newRow("no attempt, missing") << "x/y" << 0 << false << QStringList {} << 0;
    QTest::newRow("no attempt, present") << "here" << 0 << true << QStringList {} << 0;
    QTest::newRow("present") << "here" << 3 << true << QStringList {} << 0;
    QTest::newRow("one attempt") << "x/y" << 1 << true << QStringList {""} << 0;
    QTest::newRow("first of three") << "x/y" << 3 << true << QStringList {"(attempt 1 of 3)"} << 0;
    QTest::newRow("blocked by a file") << "file/sub" << 3 << false
                                       << QStringList {"(attempt 1 of 3)", "(attempt 2 of 3)", "(attempt 3 of 3)"} << 3;
    QTest::newRow("a file where the folder should be")
        << "file" << 2 << false << QStringList {"(attempt 1 of 2)", "(attempt 2 of 2)"} << 2;
}

void TestFileUtils::createDirectoryIfNecessary()
{
    QFETCH(QString, subPath);
    QFETCH(int, attempts);
    QFETCH(bool, expected);
    QFETCH(QStringList, notes);
    QFETCH(int, sleeps);

    QVERIFY(QDir(m_dir->path()).mkdir("here"));
    make({"file"});
    SleepLog log;
    MessageCapture capture;
    QCOMPARE(FileUtils::createDirectoryIfNecessary(QDir(m_dir->path()), subPath, attempts, log.sleeper()), expected);
    QStringList expectedMessages;
    for (const QString &note : notes)
        expectedMessages
            << QString("subdir %1 of %2 doesn't exist; creating it... %3").arg(subPath, m_dir->path(), note);
    QCOMPARE(capture.texts(QtInfoMsg), expectedMessages);
    QCOMPARE(log.sleeps.size(), sleeps);
    for (int sleep : log.sleeps)
        QCOMPARE(sleep, 10);
}

void TestFileUtils::createDirectoryPathForm()
{
    SleepLog log;
    MessageCapture capture;
    QVERIFY(FileUtils::createDirectoryIfNecessary(path("a/b"), 2, log.sleeper()));
    QVERIFY(QFileInfo(path("a/b")).isDir());
    QCOMPARE(capture.debugs(),
        QStringList {"dir \"" + path("a/b") + "\" doesn't exist; creating it... \"(attempt 1 of 2)\""});

    make({"f"});
    capture.clear();
    QVERIFY(!FileUtils::createDirectoryIfNecessary(path("f/g"), 2, log.sleeper()));
    QCOMPARE(capture.debugs().size(), 2);
    QCOMPARE(log.sleeps, (QList<int> {10, 10}));

    // Relative paths are taken from the current folder.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const bool created = FileUtils::createDirectoryIfNecessary(QString("rel/x"), 1, log.sleeper());
    QDir::setCurrent(previous);
    QVERIFY(created);
    QVERIFY(QFileInfo(path("rel/x")).isDir());
}

void TestFileUtils::isValidFilename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << "clip.mov" << true;
    QTest::newRow("blanks around") << " a.b " << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("tilde") << "a~b" << false;
    for (const char *c : {"/", "\\", ":", "*", "|", "?", "<", ">", "\""})
        QTest::newRow(qPrintable(QString("char %1").arg(c))) << QString("a%1b").arg(c) << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("three dots") << "..." << true;
    QTest::newRow("hidden") << ".hidden" << true;
    QTest::newRow("nul") << QString("a") + QChar(0) + "b" << false;
    QTest::newRow("newline") << "a\nb" << false;
    QTest::newRow("escape") << "a\x1b[2Jb" << false;
    QTest::newRow("delete") << "a\x7f" << false;
    QTest::newRow("accents") << QString::fromUtf8("caf\xc3\xa9.mov") << true;
}

void TestFileUtils::isValidFilename()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(FileUtils::isValidFilename(name), valid);
}

void TestFileUtils::isValidFolderName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("valid");

    QTest::newRow("empty") << "" << true;
    QTest::newRow("blank") << "   " << true;
    QTest::newRow("backslash") << "a\\b" << true;
    QTest::newRow("nested") << "a/b" << true;
    QTest::newRow("trailing separator") << "a/b/" << true;
    QTest::newRow("blank then absolute") << " /a" << false;
    QTest::newRow("absolute by backslash") << "\\a" << false;
    QTest::newRow("tilde") << "a~" << false;
    QTest::newRow("colon") << "a:b" << false;
    QTest::newRow("parent") << "../etc" << false;
    QTest::newRow("parent inside") << "a/../../etc" << false;
    QTest::newRow("parent by backslash") << "a\\..\\b" << false;
    QTest::newRow("current") << "a/./b" << false;
    QTest::newRow("dots in a name") << "a..b/c.d" << true;
    QTest::newRow("nul") << QString("a/") + QChar(0) << false;
    QTest::newRow("tab inside") << "a\tb" << false;
}

void TestFileUtils::isValidFolderName()
{
    QFETCH(QString, folder);
    QFETCH(bool, valid);
    QCOMPARE(FileUtils::isValidFolderName(folder), valid);
}

void TestFileUtils::sanitizeFilename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("tilde alone") << "~"
                                 << "invalid";
    QTest::newRow("tilde kept") << "~x"
                                << "~x";
    QTest::newRow("separators") << "a/b:c"
                                << "a-b-c";
    QTest::newRow("all nine") << "/\\:*|?\"<>"
                              << "---------";
    QTest::newRow("blanks kept") << " a "
                                 << " a ";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("dot") << "."
                         << "invalid";
    QTest::newRow("dot dot") << ".."
                             << "invalid";
    QTest::newRow("control characters") << QString("a") + QChar(0) + "b\nc"
                                        << "a-b-c";
}

void TestFileUtils::sanitizeFilename()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString result = FileUtils::sanitizeFilename(name);
    QCOMPARE(result, expected);
    if (!name.isEmpty())
        QVERIFY(FileUtils::isValidFilename(result) || result.contains('~'));
}

void TestFileUtils::withoutControlCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "Avid MediaFiles/MXF/1"
                           << "Avid MediaFiles/MXF/1";
    QTest::newRow("NUL, tab, line feed, DEL") << QString("a") + QChar(0) + "b\tc\nd" + QChar(0x7f) << "abcd";
    QTest::newRow("C1 control") << QString("x") + QChar(0x85) + "y"
                                << "xy";
    QTest::newRow("letters and spaces stay") << QString::fromUtf8("é ü 日") << QString::fromUtf8("é ü 日");
}

void TestFileUtils::withoutControlCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(FileUtils::withoutControlCharacters(text), expected);
}

void TestFileUtils::fitFileNameStem_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<int>("tail");
    QTest::addColumn<QString>("expected");

    const QString e = QString::fromUtf8("é");
    const QString combined = QString("e") + QChar(0x0301); // "e" and its accent, two code points
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // outside the BMP: a surrogate pair
    QTest::newRow("short stays") << "Take 1" << 4 << "Take 1";
    QTest::newRow("exactly fits") << QString(251, 'a') << 4 << QString(251, 'a');
    QTest::newRow("300 ASCII") << QString(300, 'a') << 4 << QString(251, 'a');
    QTest::newRow("200 two-byte letters") << e.repeated(200) << 4 << e.repeated(125);
    QTest::newRow("a letter is not split") << "a" + e.repeated(200) << 4 << "a" + e.repeated(125);
    QTest::newRow("a letter keeps its accent") << combined.repeated(100) << 4 << combined.repeated(83);
    QTest::newRow("a surrogate pair stays whole") << "ab" + face.repeated(100) << 4 << "ab" + face.repeated(62);
    QTest::newRow("no room") << "Take" << 255 << "";
}

void TestFileUtils::fitFileNameStem()
{
    QFETCH(QString, stem);
    QFETCH(int, tail);
    QFETCH(QString, expected);
    const QString fitted = FileUtils::fitFileNameStem(stem, tail);
    QCOMPARE(fitted, expected);
    QVERIFY(fitted.toUtf8().size() + tail <= FileUtils::MaxFileNameBytes || fitted.isEmpty());
    QVERIFY(stem.startsWith(fitted));
}

namespace {

// A device that cannot tell its size, like a pipe: it hands out its bytes a piece at a time.
class Trickle : public QIODevice
{
public:
    explicit Trickle(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin<qint64>(qMin<qint64>(maxSize, 4093), m_bytes.size() - m_at);
        memcpy(data, m_bytes.constData() + m_at, size_t(count));
        m_at += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

} // namespace

void TestFileUtils::readAtMost_data()
{
    QTest::addColumn<bool>("sequential");
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("read");

    for (const bool sequential : {false, true}) {
        const QString kind = sequential ? QStringLiteral("pipe") : QStringLiteral("file");
        QTest::newRow(qPrintable(kind + ": smaller than the limit")) << sequential << 1000 << qint64(4001) << 1000;
        QTest::newRow(qPrintable(kind + ": the limit")) << sequential << 4001 << qint64(4001) << 4001;
        QTest::newRow(qPrintable(kind + ": past the limit")) << sequential << 9000 << qint64(4001) << 4001;
        QTest::newRow(qPrintable(kind + ": empty")) << sequential << 0 << qint64(4001) << 0;
        QTest::newRow(qPrintable(kind + ": more than a chunk"))
            << sequential << (3 << 20) + 5 << qint64(250000001) << (3 << 20) + 5;
    }
}

void TestFileUtils::readAtMost()
{
    QFETCH(bool, sequential);
    QFETCH(int, size);
    QFETCH(qint64, limit);
    QFETCH(int, read);

    QByteArray content(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        content[i] = char(i * 31 + 7);
    QByteArray bytes;
    if (sequential) {
        Trickle pipe(content);
        bytes = FileUtils::readAtMost(pipe, limit);
    } else {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("sidecar.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(size));
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        bytes = FileUtils::readAtMost(file, limit);
        // The buffer holds about what was there, never the limit.
        QVERIFY2(bytes.capacity() <= 2 * size + (1 << 20), qPrintable(QString::number(bytes.capacity())));
    }
    QCOMPARE(bytes, content.left(read));
}

void TestFileUtils::openRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("why");

    QTest::newRow("regular file") << "file" << true << "";
    QTest::newRow("link to a regular file") << "link" << true << "";
    QTest::newRow("FIFO") << "fifo" << false << "not a regular file";
    QTest::newRow("link to a device") << "device" << false << "not a regular file";
    QTest::newRow("folder") << "folder" << false << "not a regular file";
    QTest::newRow("missing") << "missing" << false << "No such file or directory";
}

void TestFileUtils::openRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, opened);
    QFETCH(QString, why);

    const QByteArray content("<ClipInfo/>");
    make({QStringLiteral("sidecar.xml")}, content);
    const QString at = path(QStringLiteral("at"));
    int writer = -1;
    if (kind == QLatin1String("file"))
        QVERIFY(QFile::rename(path(QStringLiteral("sidecar.xml")), at));
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(path(QStringLiteral("sidecar.xml")), at));
    else if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), at));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(at));
    else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
        // Held open for writing, so that an open that would wait on the FIFO succeeds instead.
        writer = ::open(QFile::encodeName(at).constData(), O_RDWR | O_NONBLOCK);
        QVERIFY(writer >= 0);
    }

    QFile file;
    QString said;
    QCOMPARE(FileUtils::openRegularFile(file, at, &said), opened);
    if (writer >= 0)
        ::close(writer);
    QCOMPARE(file.isOpen(), opened);
    QCOMPARE(said, why);
    if (opened) {
        QVERIFY(!file.isSequential());
        QCOMPARE(file.size(), qint64(content.size()));
        QCOMPARE(file.readAll(), content);
    }
}

void TestFileUtils::sanitizeFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");

    QTest::newRow("typed path") << "  ~/a/~b\\c:d  "
                                << "-/a/-b/c-d/";
    QTest::newRow("inner tilde") << "a~b"
                                 << "a~b/";
    QTest::newRow("lone separator") << "/"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("doubled separators kept") << "a//b"
                                             << "a//b/";
    QTest::newRow("parents") << "../../etc"
                             << "--/--/etc/";
    QTest::newRow("parent inside") << "a/../b/./c"
                                   << "a/--/b/-/c/";
    QTest::newRow("parent by backslash") << "\\..\\x"
                                         << "--/x/";
    QTest::newRow("dots in names kept") << "a..b/.c"
                                        << "a..b/.c/";
    QTest::newRow("control characters") << QString("a") + QChar(0) + "b/c\x1b"
                                        << "a-b/c-/";
}

void TestFileUtils::sanitizeFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(FileUtils::sanitizeFolder(folder), expected);
}

void TestFileUtils::cleanupFolderSeparators()
{
    QCOMPARE(FileUtils::cleanupFolderSeparators("//a//b//"), QString("a//b"));
    QCOMPARE(FileUtils::cleanupFolderSeparators("\\a\\b\\"), QString("a/b"));
    QCOMPARE(FileUtils::cleanupFolderSeparators("///"), QString(""));
}

void TestFileUtils::splitPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("warns");

    QTest::newRow("absolute") << "/a/b.mov"
                              << "/a/"
                              << "b.mov" << false;
    QTest::newRow("name only") << "b.mov"
                               << ""
                               << "b.mov" << false;
    QTest::newRow("folder") << "/a/"
                            << "/a/"
                            << "" << true;
    QTest::newRow("relative") << "clips/day1/a.mov"
                              << "clips/day1/"
                              << "a.mov" << false;
}

void TestFileUtils::splitPath()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(bool, warns);

    MessageCapture capture;
    QString folderPart = "x";
    QString filePart = "y";
    FileUtils::splitPath(path, folderPart, filePart);
    QCOMPARE(folderPart, folder);
    QVERIFY(!folderPart.isNull());
    QCOMPARE(filePart, file);
    QCOMPARE(capture.warnings(), warns ? QStringList {"splitPath used on a directory"} : QStringList {});
}

void TestFileUtils::absoluteAndRelative()
{
    QVERIFY(isAbsolutePath("/a"));
    QVERIFY(!isAbsolutePath("a/b"));
    QVERIFY(isRelativePath(""));
    QVERIFY(!isRelativePath("/"));
}

void TestFileUtils::ensureEndsWithSeparator()
{
    QString empty;
    FileUtils::ensureEndsWithSeparator(empty);
    QCOMPARE(empty, QString("/"));
    QString folder = "/a";
    FileUtils::ensureEndsWithSeparator(folder);
    QCOMPARE(folder, QString("/a/"));
    FileUtils::ensureEndsWithSeparator(folder);
    QCOMPARE(folder, QString("/a/"));
}

void TestFileUtils::isParentDirectory_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("expected");

    QTest::newRow("folder of the path") << "/a/b"
                                        << "/a" << true;
    QTest::newRow("same folder") << "/a"
                                 << "/a" << true;
    QTest::newRow("name prefix only") << "/ab"
                                      << "/a" << false;
    QTest::newRow("ancestor") << "/a/b/c/"
                              << "/a/" << true;
    QTest::newRow("other way round") << "/a"
                                     << "/a/b" << false;
    QTest::newRow("case") << "/A/b"
                          << "/a" << false;
    QTest::newRow("escapes by parent") << "/a/../etc"
                                       << "/a" << false;
    QTest::newRow("escapes deeper") << "/a/b/../../etc/passwd"
                                    << "/a" << false;
    QTest::newRow("parent stays inside") << "/a/b/../c"
                                         << "/a" << true;
    QTest::newRow("current folder") << "/a/./b"
                                    << "/a" << true;
    QTest::newRow("doubled separators") << "/a//b"
                                        << "/a/" << true;
    QTest::newRow("candidate with parent") << "/etc/x"
                                           << "/a/../etc" << true;
    QTest::newRow("relative") << "a/b"
                              << "a" << true;
    QTest::newRow("relative escapes") << "a/../../b"
                                      << "a" << false;
    QTest::newRow("root") << "/a"
                          << "/" << true;
}

void TestFileUtils::isParentDirectory()
{
    QFETCH(QString, path);
    QFETCH(QString, candidate);
    QFETCH(bool, expected);
    QCOMPARE(FileUtils::isParentDirectory(path, candidate), expected);
    QCOMPARE(FileUtils::isSubDirectory(candidate, path), expected);
}

void TestFileUtils::isParentDirectoryOnDisk()
{
    QVERIFY(QDir(m_dir->path()).mkpath("space/real"));
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    QVERIFY(QFile::link(outside.path(), path("space/escape")));
    QVERIFY(QFile::link(path("space/real"), path("alias")));

    const QString space = path("space");
    QVERIFY(isSubDirectory(space, path("space/real/new.mov")));
    // A link inside the folder that leads out of it is not inside it.
    QVERIFY(!isSubDirectory(space, path("space/escape")));
    QVERIFY(!isSubDirectory(space, path("space/escape/new.mov")));
    // ".." after a link is taken as the file system takes it.
    QVERIFY(!isSubDirectory(space, path("space/escape/../x")));
    // A link outside the folder that leads into it is inside it.
    QVERIFY(isSubDirectory(space, path("alias/new.mov")));
    QVERIFY(FileUtils::isParentDirectory(path("alias"), space));
}

void TestFileUtils::joinPath_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("expected");

    QTest::newRow("separators trimmed") << QStringList {"/tmp/", "/x/", "y"} << "/tmp/x/y";
    QTest::newRow("empty part skipped") << QStringList {"a", "", "b"} << "a/b";
    QTest::newRow("lone separator first") << QStringList {"/", "a"} << "/a";
    QTest::newRow("lone separator inside") << QStringList {"a", "/", "b"} << "a//b";
    QTest::newRow("backslashes") << QStringList {"a\\\\", "\\b\\"} << "a/b";
    QTest::newRow("empty first") << QStringList {"", "/a"} << "a";
    QTest::newRow("nothing") << QStringList {} << "";
}

void TestFileUtils::joinPath()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, expected);
    QCOMPARE(FileUtils::joinPath(parts), expected);
    if (parts.size() == 2)
        QCOMPARE(FileUtils::joinPath(parts.at(0), parts.at(1)), expected);
}

void TestFileUtils::splitAndTrim_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("separators");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one separator") << " a , ,b,, c " << QStringList {","} << QStringList {"a", "b", "c"};
    QTest::newRow("case-sensitive separator") << "aXbxc" << QStringList {"x"} << QStringList {"aXb", "c"};
    QTest::newRow("most pieces") << "a; b, c" << QStringList {";", ",", " "} << QStringList {"a;", "b,", "c"};
    QTest::newRow("tie goes to the earlier")
        << "a;b;c d" << QStringList {";", ",", " "} << QStringList {"a", "b", "c d"};
    QTest::newRow("no separators") << "a b" << QStringList {} << QStringList {};
    QTest::newRow("empty separator") << " a b " << QStringList {""} << QStringList {"a b"};
}

void TestFileUtils::splitAndTrim()
{
    QFETCH(QString, text);
    QFETCH(QStringList, separators);
    QFETCH(QStringList, expected);

    QCOMPARE(FileUtils::splitAndTrim(text, separators), expected);
    if (separators.size() == 1)
        QCOMPARE(FileUtils::splitAndTrim(text, separators.first()), expected);
    if (separators == QStringList {";", ",", " "})
        QCOMPARE(fuzzySplitAndTrim(text), expected);
}

void TestFileUtils::tokeniseFilePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("more dashes") << "/x/A-B_C-D.mov"
                                 << "" << QStringList {"A", "B_C", "D"};
    QTest::newRow("tie goes to underscore") << "A-B_C.mov"
                                            << "" << QStringList {"A-B", "C"};
    QTest::newRow("only underscores") << "a__b.x.mov"
                                      << "" << QStringList {"a", "", "b.x"};
    QTest::newRow("given separator") << "/x/a.b.c"
                                     << "." << QStringList {"a", "b"};
    QTest::newRow("empty name") << "/x/"
                                << "" << QStringList {""};
}

void TestFileUtils::tokeniseFilePath()
{
    QFETCH(QString, path);
    QFETCH(QString, separator);
    QFETCH(QStringList, expected);
    QCOMPARE(FileUtils::tokeniseFilePath(path, separator), expected);
    QCOMPARE(_tokeniseFileName("a--b", "-"), (QStringList {"a", "", "b"}));
}

void TestFileUtils::isFinite()
{
    QVERIFY(!::isFinite(std::numeric_limits<float>::quiet_NaN()));
    QVERIFY(!::isFinite(std::numeric_limits<double>::infinity()));
    QVERIFY(!::isFinite(-std::numeric_limits<long double>::infinity()));
    QVERIFY(!::isFinite(std::numeric_limits<long double>::quiet_NaN()));
    QVERIFY(!::isFinite(-std::numeric_limits<float>::infinity()));
    QVERIFY(::isFinite(std::numeric_limits<float>::max()));
    QVERIFY(::isFinite(std::numeric_limits<double>::max()));
    QVERIFY(::isFinite(std::numeric_limits<long double>::max()));
    QVERIFY(::isFinite(-0.0));
}

namespace {

// Reports the warnings a child case logged.
void reportWarnings(const MessageCapture &capture)
{
    for (const QString &warning : capture.warnings())
        UnprivilegedChild::report("warning", warning);
}

QMap<QString, UnprivilegedChild::Case> childCases()
{
    return {
        {"unique-read-only",
            [](const QStringList &arguments) {
                MessageCapture capture;
                const QString name = uniqueFilename(QDir(arguments.at(0)), "clip", "mov", true, Qt::CaseSensitive);
                UnprivilegedChild::report("name", name);
                reportWarnings(capture);
                return 0;
            }},
        {"atomic-write",
            [](const QStringList &arguments) {
                MessageCapture capture;
                const bool written = atomicWrite(arguments.at(0), QByteArray("new"));
                UnprivilegedChild::report("result", written ? "true" : "false");
                reportWarnings(capture);
                return 0;
            }},
        {"touch-mtime",
            [](const QStringList &arguments) {
                MessageCapture capture;
                const bool touched = touchMtime(arguments.at(0));
                UnprivilegedChild::report("result", touched ? "true" : "false");
                reportWarnings(capture);
                return 0;
            }},
    };
}

} // namespace

int main(int argc, char **argv)
{
    return UnprivilegedChild::testMain<TestFileUtils>(argc, argv, childCases());
}

#include "tst_fileutils.moc"

// Start-ups that meet a damaged settings file, a folder in its place or settings folders open
// to others; each start-up runs in a child process of its own.

#include "SettingsTestSupport.h"
#include "TestFifo.h"
#include "TestHelpers.h"
#include "util/app/Build.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The result of one child run. exitCode stays -1, and the other members stay empty, when the child
// could not be started, ran out of time or crashed, so a check for 0 or for 3 fails in all of
// those cases.
struct Start
{
    int exitCode = -1;
    // The standard output of the child split into lines, without empty ones and without the
    // "error: " line. The tests compare whole entries, letter included: "W ", "C " and "I " are
    // the ones looked for here.
    QStringList messages; // "<type letter> <text>"
    QString error;
};

// The start-up in a child, which is killed when it has not ended after a minute (a start that
// waits on a FIFO would wait for ever).
Start startSettings(
    const QString &configHome, const QString &explicitFile = QString(), const QString &systemFolder = QString())
{
    Start start;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variable is set in a copy of the environment that is given to the child. The test
    // process keeps its own value, so no row can influence a later one.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    child.setProcessEnvironment(environment);
    // This argument reappears as the file name the tests expect, zuredi-files.conf below
    // velmorant/qorm. The two must change together.
    QStringList arguments {QStringLiteral("zuredi-files")};
    if (!explicitFile.isEmpty())
        arguments << explicitFile;
    if (!systemFolder.isEmpty())
        arguments << QStringLiteral("--system-folder=") + systemFolder;
    child.start(QStringLiteral(SETTINGS_STARTUP_CHILD), arguments);
    // waitForFinished() also returns false when the child did not start. On the early return the
    // destructor of QProcess kills a child that is still running, which is what ends one that
    // hangs.
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
        return start;
    start.exitCode = child.exitCode();
    for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // "error: " is 7 characters long, so mid(7) leaves the bare text. With several such lines
        // the last one would win.
        if (line.startsWith(QLatin1String("error: ")))
            start.error = line.mid(7);
        else if (!line.isEmpty())
            start.messages << line;
    }
    return start;
}

// Names, without their folder, of the copies set aside next to the file, for example
// settings.conf.unreadable-* for settings.conf. QDir::Files covers regular files but not FIFOs or
// sockets, so tests that put those in place list the folder with filters of their own.
QStringList keptCopies(const QString &file)
{
    const QFileInfo info(file);
    return QDir(info.path()).entryList({info.fileName() + ".unreadable-*"}, QDir::Files | QDir::Hidden);
}

} // namespace

// Each test builds its folders in a QTemporaryDir of its own and the class has no members, so rows
// share no state and can be run singly or in any order.
class TestStartupFiles : public QObject
{
    Q_OBJECT
private slots:
    void unreadableFileIsKept_data();
    void unreadableFileIsKept();
    void readableFileIsUsed_data();
    void readableFileIsUsed();
    void folderInPlaceOfFile_data();
    void folderInPlaceOfFile();
    void notAFileInPlaceOfFile_data();
    void notAFileInPlaceOfFile();
    void unsafeFileBesideTheOwnNotOpened_data();
    void unsafeFileBesideTheOwnNotOpened();
    void settingsFoldersAreOwnerOnly_data();
    void settingsFoldersAreOwnerOnly();
};

// The reason column is the exact text expected between the parentheses of the warning, so a
// changed wording or another way of counting lines fails here.
void TestStartupFiles::unreadableFileIsKept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("explicitFile");
    QTest::newRow("garbage text") << QByteArray("hello world\nno settings here\n") << "no \"=\" on line 1" << false;
    // The length is passed because the content holds null bytes: without it the array would end at
    // the first of them, after 8 of the 16 bytes.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "binary content" << false;
    QTest::newRow("not UTF-8") << QByteArray("[General]\nname=\xff\xfe\n") << "not UTF-8 text" << false;
    // The keep entry is what shows later that the file was started afresh: it is in this content
    // and must be gone from the new file.
    QTest::newRow("bad version line") << QByteArray("[General]\nversion=garbage\nkeep=1\n") << "no version on line 2"
                                      << false;
    QTest::newRow("garbage after a carriage return")
        << QByteArray("[General]\r\nname=1\rno settings\n") << "no \"=\" on line 3" << false;
    QTest::newRow("section not closed") << QByteArray("[General\nx=1\n") << "section not closed on line 1" << false;
    QTest::newRow("explicit file") << QByteArray("garbage\n") << "no \"=\" on line 1" << true;
    // Qt's own INI reader trusts the counts of a typed value and crashes on a crafted one; the
    // file never reaches it.
    const QString typed = QStringLiteral("a typed value that cannot be read safely on line %1");
    QTest::newRow("crafted typed value") << "[General]\nname=1\nlist="
            + typedText("@Variant(", QDataStream::Qt_4_0, writeHugeList)
            + "\n" << typed.arg(3) << false;
    // The file gets the four characters \x40, the INI escape for "@", in place of the first
    // character of the typed text. A check that compared just the raw text would miss this value,
    // which is typed again once the escape is resolved.
    QTest::newRow("crafted typed value, at sign escaped")
        << "list=\\x40" + typedText("@Variant(", QDataStream::Qt_4_0, writeHugeList).mid(1) + "\n"
        << typed.arg(1) << false;
    QTest::newRow("crafted date-time") << "when=" + typedText("@DateTime(", QDataStream::Qt_5_6, writeHugeList) + "\n"
                                       << typed.arg(1) << true;
}

// The damaged file must not stop the start: it is kept under another name, byte for byte, one
// warning names both paths, and a new file with the current version takes its place.
void TestStartupFiles::unreadableFileIsKept()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QFETCH(bool, explicitFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = explicitFile ? dir.filePath("explicit/settings.conf")
                                      : dir.filePath("config/velmorant/qorm/zuredi-files.conf");
    QVERIFY(writeTextFile(file, content));

    const Start start = startSettings(dir.filePath("config"), explicitFile ? file : QString());
    QCOMPARE(start.exitCode, 0);
    QVERIFY(start.error.isEmpty());

    const QStringList kept = keptCopies(file);
    // Exactly one copy: none would mean the content was lost, two that the same start set a file
    // aside twice.
    QCOMPARE(kept.size(), 1);
    const QString copy = QFileInfo(file).path() + "/" + kept.first();
    QCOMPARE(readFile(copy), content);
    // The copy may hold private settings, so it must be readable and writable by its owner alone.
    QCOMPARE(modeOf(copy), 0600);
    // The arg() with several strings replaces all places in one pass, so a "%1" that happened to
    // be in a path would not be replaced in turn.
    const QString warning
        = QStringLiteral("W Settings: cannot read the settings file \"%1\" (%2); it is kept as \"%3\"")
              .arg(file, reason, copy);
    QVERIFY2(start.messages.count(warning) == 1, qPrintable(start.messages.join('\n')));

    // The file itself was started afresh.
    QString error;
    const QVariantMap stored = readSettingsFileInChild(file, {"version", "keep"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(stored.value("version"), QVariant(Build::releaseID().toString(Version::All)));
    QVERIFY(!stored.value("keep").isValid());
}

// The counterpart of the rows above: unusual content that is still valid and must be neither
// refused nor moved. An empty file belongs here too.
void TestStartupFiles::readableFileIsUsed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("older release") << QByteArray("[General]\nversion=2000.1\nbuild=old\nname=value\n");
    QTest::newRow("empty") << QByteArray("");
    // "  more" and "lines" have no "=" of their own. They are valid because the backslash
    // continues the first value and the open quote carries the second over the line end, so a
    // check that looks at each line alone would refuse this file.
    QTest::newRow("comments, continued and quoted lines")
        << QByteArray("; note\n# note\n[General]\na=1\\\n  more\nb=\"two\nlines\"\nversion=2000.1\n\n[group]\nk = v\n");
    QTest::newRow("line ends with carriage returns") << QByteArray("[General]\r\nversion=2000.1\r\n");
    // The literal is split before the "e" because a hex escape takes every hex digit that follows:
    // unsplit, "\x9fe" would be read as one escape that does not fit a byte.
    QTest::newRow("UTF-8 text") << QByteArray("[General]\nname=Gr\xc3\xbc\xc3\x9f"
                                              "e\n");
    // Sound values with the same prefixes and stream versions as the crafted ones. They make sure
    // that typed values are judged by their content and not refused as a kind.
    QTest::newRow("typed values") << "[General]\nlist="
            + typedText("@Variant(", QDataStream::Qt_4_0,
                [](QDataStream &stream) {
                    stream << QVariant(QVariantList {1, QStringLiteral("a")});
                })
            + "\nwhen="
            + typedText("@DateTime(", QDataStream::Qt_5_6,
                [](QDataStream &stream) { stream << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC)); })
            + "\n";
}

void TestStartupFiles::readableFileIsUsed()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("config/velmorant/qorm/zuredi-files.conf");
    QVERIFY(writeTextFile(file, content));
    const Start start = startSettings(dir.filePath("config"));
    QCOMPARE(start.exitCode, 0);
    // Other messages may well appear, as the stored version can differ from the running one. What
    // must be absent is a copy set aside and the warning that goes with it.
    QVERIFY(keptCopies(file).isEmpty());
    for (const QString &message : start.messages)
        QVERIFY2(!message.contains("cannot read the settings file"), qPrintable(message));
}

void TestStartupFiles::folderInPlaceOfFile_data()
{
    QTest::addColumn<bool>("explicitFile");
    QTest::newRow("user file") << false;
    QTest::newRow("explicit file") << true;
}

// A folder cannot be replaced by a fresh file as damaged content can, so here the start has to
// fail, with a clear error, and must not touch what the folder holds.
void TestStartupFiles::folderInPlaceOfFile()
{
    QFETCH(bool, explicitFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = explicitFile ? dir.filePath("explicit/settings.conf")
                                      : dir.filePath("config/velmorant/qorm/zuredi-files.conf");
    QVERIFY(QDir().mkpath(file));
    // The mode that mkpath() gives depends on the umask. Setting it outright makes the later
    // comparison with 0755 hold on every machine.
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0755) == 0);
    QVERIFY(writeFile(file + "/inside", "mine\n"));

    const Start start = startSettings(dir.filePath("config"), explicitFile ? file : QString());
    // 3 is the child's own exit code for this refusal. A crash or a timeout would show as -1, so
    // the test can tell a deliberate end from a broken one.
    QCOMPARE(start.exitCode, 3);
    const QString error
        = QStringLiteral("the settings file \"%1\" is a folder: settings can be neither read nor kept").arg(file);
    QCOMPARE(start.error, error);
    // The same text must arrive twice by different ways: as the child's error line and, once, as a
    // critical message in the log.
    QCOMPARE(start.messages.count("C Settings: " + error), 1);
    // The folder is left exactly as it was.
    QCOMPARE(modeOf(file), 0755);
    QCOMPARE(readFile(file + "/inside"), QByteArray("mine\n"));
    // Hidden entries are listed as well, so a lock file or a temporary file left in the folder
    // would be noticed.
    QCOMPARE(QDir(file).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList("inside"));
}

// A FIFO nobody writes (which Qt's reader would wait on for ever) or a socket where the file should
// be cannot be read back as settings: it is moved aside as it is, never opened, and the settings
// start afresh. (No device is put there: as root, Qt's writer would replace the device itself.)
void TestStartupFiles::notAFileInPlaceOfFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("explicitFile");
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("FIFO, explicit file") << "fifo" << true;
    QTest::newRow("socket") << "socket" << false;
}

void TestStartupFiles::notAFileInPlaceOfFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, explicitFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = explicitFile ? dir.filePath("explicit/settings.conf")
                                      : dir.filePath("config/velmorant/qorm/zuredi-files.conf");
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    // Also tells the two kinds apart further down: it is set for a FIFO and null for a socket.
    std::unique_ptr<TestFifo> fifo;
    int socket = -1;
    int folder = -1;
    // A failed QVERIFY or QCOMPARE returns from the function at once, so the descriptors are
    // closed by a guard. It holds references and therefore sees the values assigned later; -1
    // stands for not opened.
    const auto closed = qScopeGuard([&socket, &folder] {
        if (socket >= 0)
            ::close(socket);
        if (folder >= 0)
            ::close(folder);
    });
    if (kind == "fifo") {
        fifo = std::make_unique<TestFifo>(file, TestFifo::Left);
        QVERIFY(fifo->made());
    } else {
        // A socket's name holds at most 107 bytes, which a long TMPDIR exceeds: it is bound through
        // this process's own link to the folder, which is short whatever the folder's path, and
        // no other run's.
        folder = ::open(QFile::encodeName(QFileInfo(file).path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folder >= 0);
        // The close-on-exec flag keeps the child from inheriting the socket. Binding is enough to
        // create the entry in the folder; nothing has to listen on it.
        socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(socket >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name
            = QStringLiteral("/proc/self/fd/%1/%2").arg(folder).arg(QFileInfo(file).fileName()).toLocal8Bit();
        // The comparison is strict so that at least one zero byte of the cleared address remains
        // after the name as its end. With descriptor 5 the name is
        // /proc/self/fd/5/zuredi-files.conf, 33 bytes.
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QCOMPARE(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        // Confirms that the name bound through the descriptor really appeared at the path the
        // child will look at.
        QVERIFY(QFileInfo::exists(file));
    }

    const Start start = startSettings(dir.filePath("config"), explicitFile ? file : QString());
    QCOMPARE(start.exitCode, 0);
    QVERIFY(start.error.isEmpty());

    const QFileInfo info(file);
    // QDir::System is needed for FIFOs and sockets to be listed, which is why keptCopies() is not
    // used here.
    const QStringList kept
        = QDir(info.path()).entryList({info.fileName() + ".unreadable-*"}, QDir::Files | QDir::System | QDir::Hidden);
    QCOMPARE(kept.size(), 1);
    const QString aside = info.path() + "/" + kept.first();
    struct stat status;
    // lstat() looks at the entry without opening it. Opening the FIFO to read could block the test
    // itself.
    QCOMPARE(::lstat(QFile::encodeName(aside).constData(), &status), 0);
    // The type must have survived: the entry was renamed, not copied into a regular file.
    QVERIFY(fifo ? S_ISFIFO(status.st_mode) : S_ISSOCK(status.st_mode));
    const QString warning
        = QStringLiteral("W Settings: cannot read the settings file \"%1\" (not a regular file); it is kept as \"%2\"")
              .arg(file, aside);
    QVERIFY2(start.messages.count(warning) == 1, qPrintable(start.messages.join('\n')));

    QString error;
    const QVariantMap stored = readSettingsFileInChild(file, {"version"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(stored.value("version"), QVariant(Build::releaseID().toString(Version::All)));
}

// The files QSettings reads beside the program's own, for what that does not hold: the
// organisation's of the user and the system's two. One that would hold the start up for ever (a
// FIFO nobody writes), crash Qt's reader (a crafted typed value) or fail QSettings' open (a folder,
// after which every write would be told as one the disk did not take) is never opened: the user's
// is moved aside as it is (a folder stays, and the program's own file is read alone), the system's
// are left where they are and no system settings are read. The settings start all the same, and
// their writes are taken.
void TestStartupFiles::unsafeFileBesideTheOwnNotOpened_data()
{
    QTest::addColumn<QString>("path"); // below the test's folder
    QTest::addColumn<QString>("kind"); // "fifo", "crafted" (a typed value), "folder"
    QTest::addColumn<bool>("system");
    QTest::newRow("FIFO, the user's shared file") << "config/velmorant/qorm.conf"
                                                  << "fifo" << false;
    QTest::newRow("crafted value, the user's shared file") << "config/velmorant/qorm.conf"
                                                           << "crafted" << false;
    QTest::newRow("folder, the user's shared file") << "config/velmorant/qorm.conf"
                                                    << "folder" << false;
    QTest::newRow("FIFO, the system's file of the program") << "system/qorm/zuredi-files.conf"
                                                            << "fifo" << true;
    QTest::newRow("FIFO, the system's shared file") << "system/qorm.conf"
                                                    << "fifo" << true;
    QTest::newRow("crafted value, the system's shared file") << "system/qorm.conf"
                                                             << "crafted" << true;
    QTest::newRow("folder, the system's shared file") << "system/qorm.conf"
                                                      << "folder" << true;
}

// Covers the user's and the system's files with one body: the system column decides what is
// expected to have moved and which of three warnings is due.
void TestStartupFiles::unsafeFileBesideTheOwnNotOpened()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);
    QFETCH(bool, system);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(path);
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    // Made for the user's rows too, because the system folder is passed to the child in every row.
    QVERIFY(QDir().mkpath(dir.filePath("system/qorm")));
    std::unique_ptr<TestFifo> left;
    if (kind == "fifo") {
        left = std::make_unique<TestFifo>(file, TestFifo::Left);
        QVERIFY(left->made());
    } else if (kind == "crafted") {
        QVERIFY(writeTextFile(file, "list=" + typedText("@Variant(", QDataStream::Qt_4_0, writeHugeList) + "\n"));
    } else {
        QVERIFY(QDir().mkpath(file));
    }

    const Start start = startSettings(dir.filePath("config"), QString(), dir.filePath("system"));
    QCOMPARE(start.exitCode, 0);
    QVERIFY(start.error.isEmpty());

    const QString reason = kind == "fifo" ? QStringLiteral("not a regular file")
        : kind == "folder"                ? QStringLiteral("a folder")
                                          : QStringLiteral("a typed value that cannot be read safely on line 1");
    const QString ownFile = dir.filePath("config/velmorant/qorm/zuredi-files.conf");
    const QFileInfo info(file);
    // Folders are included in the listing, so a folder wrongly moved aside would be counted as
    // well.
    const QStringList kept
        = QDir(info.path())
              .entryList({info.fileName() + ".unreadable-*"}, QDir::AllEntries | QDir::System | QDir::Hidden);
    // True for the user's FIFO and crafted file, false for the user's folder and for everything of
    // the system. The count, the place looked at and the warning below all follow from it.
    const bool moved = !system && kind != "folder";
    QCOMPARE(kept.size(), moved ? 1 : 0);
    const QString now = moved ? info.path() + "/" + kept.first() : file;
    // After a move nothing may be created again under the shared name; without one the entry must
    // still be there.
    QCOMPARE(QFileInfo::exists(file), !moved);
    struct stat status;
    QCOMPARE(::lstat(QFile::encodeName(now).constData(), &status), 0);
    // The entry must be of the kind that was put there, wherever it is now, so that a replacement
    // by a new file would show.
    QVERIFY(kind == "fifo"     ? S_ISFIFO(status.st_mode)
            : kind == "folder" ? S_ISDIR(status.st_mode)
                               : S_ISREG(status.st_mode));
    const QString warning = system
        ? QStringLiteral("W Settings: cannot read the system's settings file \"%1\" (%2); no system settings are read")
              .arg(file, reason)
        : moved ? QStringLiteral("W Settings: cannot read the settings file \"%1\" (%2); it is kept as \"%3\"")
                      .arg(file, reason, now)
                : QStringLiteral("W Settings: cannot read the settings file \"%1\" (%2): only \"%3\" is read")
                      .arg(file, reason, ownFile);
    QVERIFY2(start.messages.count(warning) == 1, qPrintable(start.messages.join('\n')));
    // The other file must not make writes to the program's own file count as failed, so no message
    // of this kind may appear at all.
    QVERIFY2(start.messages.filter(QStringLiteral("cannot write the settings file")).isEmpty(),
        qPrintable(start.messages.join('\n')));

    QString error;
    const QVariantMap stored = readSettingsFileInChild(ownFile, {"version"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(stored.value("version"), QVariant(Build::releaseID().toString(Version::All)));
}

// Modes are given before and after the start. Equal values mean the folder must be left alone, and
// a missing folder must be created with the mode given as after.
void TestStartupFiles::settingsFoldersAreOwnerOnly_data()
{
    QTest::addColumn<int>("productMode"); // config/velmorant; -1: missing
    QTest::addColumn<int>("folderMode"); // config/velmorant/qorm; -1: missing
    QTest::addColumn<QString>("special"); // "", "other owner", "linked"
    QTest::addColumn<int>("productAfter");
    QTest::addColumn<int>("folderAfter");
    QTest::newRow("new folders") << -1 << -1 << "" << 0700 << 0700;
    QTest::newRow("open to all") << 0755 << 0755 << "" << 0700 << 0700;
    QTest::newRow("open to the group") << 0750 << 0710 << "" << 0700 << 0700;
    QTest::newRow("already private") << 0700 << 0700 << "" << 0700 << 0700;
    QTest::newRow("only the settings folder exists open") << 0700 << 0775 << "" << 0700 << 0700;
    QTest::newRow("folders of another user") << 0755 << 0755 << "other owner" << 0755 << 0755;
    // A link is followed to its folder, which is not changed; the real folder below is.
    QTest::newRow("linked product folder") << 0755 << 0755 << "linked" << 0755 << 0700;
}

void TestStartupFiles::settingsFoldersAreOwnerOnly()
{
    QFETCH(int, productMode);
    QFETCH(int, folderMode);
    QFETCH(QString, special);
    QFETCH(int, productAfter);
    QFETCH(int, folderAfter);
    // Only root may give a folder away, so without it this row is skipped rather than failed.
    if (special == "other owner" && ::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath("config")));
    // Set outright, whatever the umask, to a mode open to others: if the start tightened this
    // folder too, the last mode check would see it.
    QVERIFY(::chmod(QFile::encodeName(dir.filePath("config")).constData(), 0755) == 0);
    const QString product = dir.filePath("config/velmorant");
    // The folder that really holds the settings. In the linked row it is "elsewhere", while
    // product is the link that leads to it.
    const QString productTarget = special == "linked" ? dir.filePath("elsewhere") : product;
    // The link is made before its target exists, which a symbolic link allows; the target is
    // created just below.
    if (special == "linked")
        QVERIFY(QFile::link(productTarget, product));
    const QString folder = productTarget + "/qorm";
    // With -1 nothing is created, so the start has to make the folder itself.
    if (productMode >= 0) {
        QVERIFY(QDir().mkpath(productTarget));
        QVERIFY(::chmod(QFile::encodeName(productTarget).constData(), mode_t(productMode)) == 0);
    }
    if (folderMode >= 0) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
    }
    if (special == "other owner") {
        const uid_t nobody = 65534;
        QVERIFY(::chown(QFile::encodeName(productTarget).constData(), nobody, nobody) == 0);
        QVERIFY(::chown(QFile::encodeName(folder).constData(), nobody, nobody) == 0);
    }

    const Start start = startSettings(dir.filePath("config"));
    QCOMPARE(start.exitCode, 0);
    QCOMPARE(modeOf(productTarget), productAfter);
    QCOMPARE(modeOf(folder), folderAfter);
    QCOMPARE(modeOf(dir.filePath("config")), 0755); // the user's own config folder is not ours
    // Each folder that was changed is named once.
    const QString message = QStringLiteral("I Settings: folder made readable by its owner only: \"%1\"");
    // A message is due when the folder existed and its mode had to change: 0755 to 0700 gives 1,
    // 0700 to 0700 gives 0, and a folder made by the start (-1) gives 0 as well.
    QCOMPARE(start.messages.count(message.arg(product)), productMode >= 0 && productAfter != productMode ? 1 : 0);
    // The path is built from product and not from folder, so in the linked row the message must
    // name the way through the link, although the mode is checked at the target.
    QCOMPARE(
        start.messages.count(message.arg(product + "/qorm")), folderMode >= 0 && folderAfter != folderMode ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestStartupFiles)
#include "tst_startup_files.moc"

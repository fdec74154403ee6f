/*
 * Runs the directory walkers over small trees built in a temporary folder and compares what they
 * return with literal lists. make() and link() build a tree below the fixture root; walkFiles()
 * and walkDirs() drain a walker and shorten its paths to relative ones. The recording and counting
 * users take events straight from DirTreeWalk and StandardTreeWalk, one step at a time. Order is
 * part of what is tested: DirTreeWalker returns files in reverse name order, DirWalker returns
 * sibling folders in forward order.
 */
#include "MessageCapture.h"

#include "util/files/DirTreeWalk.h"
#include "util/files/DirTreeWalker.h"
#include "util/files/DirWalker.h"
#include "util/files/StandardTreeWalk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestDirWalkers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void treeWalkerOrder_data();
    void treeWalkerOrder();
    void treeWalkerStandardFilters();
    void treeWalkerPatterns_data();
    void treeWalkerPatterns();
    void treeWalkerDirectoryIgnore_data();
    void treeWalkerDirectoryIgnore();
    void treeWalkerRootNamedLikeIgnore();
    void treeWalkerEmptyRoot();
    void treeWalkerRootNameFilters();
    void treeWalkerShouldEnter();
    void treeWalkerTypeQuery();
    void treeWalkerFollowsLinks();
    void treeWalkerEndsOnLinkLoop();

    void treeWalkEventsAndAnswers();
    void standardTreeWalkAfterEnd();

    void dirWalkerOrder();
    void dirWalkerSkipsIgnoredContents();
    void dirWalkerIgnorePrunes();
    void dirWalkerResetAndDefault();
    void dirWalkerEndsOnLinkLoop();
    void dirWalkerNextWhenEmpty();

private:
    // Creates the files and folders (names ending in "/") under the fixture root.
    void make(const QStringList &entries);
    void link(const QString &target, const QString &linkPath);
    QString path(const QString &relative) const { return m_dir->path() + QLatin1Char('/') + relative; }
    QStringList walkFiles(DirTreeWalker &walker) const;
    QStringList walkDirs(DirWalker &walker) const;

    // Held by pointer so that init() can put a new folder in place for each test and data row; a
    // tree left from one row would change the expected lists of the next.
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestDirWalkers::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestDirWalkers::cleanup()
{
    // Deleting the QTemporaryDir removes the tree from disk.
    m_dir.reset();
}

void TestDirWalkers::make(const QStringList &entries)
{
    for (const QString &entry : entries) {
        if (entry.endsWith(QLatin1Char('/'))) {
            // mkpath() also creates missing parents and succeeds when the folder is already there,
            // so entries may come in any order.
            QVERIFY(QDir().mkpath(path(entry)));
        } else {
            // Creates the parent folders of a file: "a/b/2.txt" needs no entry for a or a/b.
            QVERIFY(QDir().mkpath(QFileInfo(path(entry)).absolutePath()));
            QFile file(path(entry));
            // Opening for writing is enough to create the file; it stays empty, since the walkers
            // are tested on names alone.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
}

void TestDirWalkers::link(const QString &target, const QString &linkPath)
{
    // The target is used as given while the link goes below the fixture root, so callers pass an
    // absolute target such as path("real").
    QVERIFY(QFile::link(target, path(linkPath)));
}

QStringList TestDirWalkers::walkFiles(DirTreeWalker &walker) const
{
    QStringList files;
    // A bound keeps a walk that never ends from hanging the suite.
    while (walker.hasNext() && files.size() < 1000) {
        const QString file = walker.next();
        // The + 1 drops the slash after the root. A path outside the fixture is kept whole, so it
        // shows up in the comparison.
        files << (file.startsWith(m_dir->path()) ? file.mid(m_dir->path().size() + 1) : file);
    }
    return files;
}

QStringList TestDirWalkers::walkDirs(DirWalker &walker) const
{
    QStringList dirs;
    while (walker.hasNext() && dirs.size() < 1000) {
        const QString dir = walker.next();
        dirs << (dir.startsWith(m_dir->path()) ? dir.mid(m_dir->path().size() + 1) : dir);
    }
    return dirs;
}

void TestDirWalkers::treeWalkerOrder_data()
{
    QTest::addColumn<QStringList>("entries");
    // Kept as an int and cast back in the test, so the enum needs no meta-type declaration.
    QTest::addColumn<int>("recurse");
    QTest::addColumn<QStringList>("expected");

    // The reverse order ignores case: B.txt falls between c.txt and a.txt. With case counted, it
    // would come last.
    QTest::newRow("reverse name order, any case") << QStringList {"a.txt", "B.txt",
        "c.txt"} << int(DirTreeWalker::Recursive) << QStringList {"c.txt", "B.txt", "a.txt"};
    // Files and folders share one order, so neither kind goes first as a group: z.txt precedes sub
    // here, and in the next row m precedes a.txt.
    QTest::newRow("file after folder") << QStringList {"sub/x.txt", "z.txt"} << int(DirTreeWalker::Recursive)
                                       << QStringList {"z.txt", "sub/x.txt"};
    QTest::newRow("folder after file") << QStringList {"a.txt", "m/y.txt"} << int(DirTreeWalker::Recursive)
                                       << QStringList {"m/y.txt", "a.txt"};
    // c.txt comes first, then folder a is opened. Inside it b sorts after 1.txt, so a/b/2.txt is
    // returned before a/1.txt.
    QTest::newRow("depth first") << QStringList {"a/1.txt", "a/b/2.txt", "c.txt"} << int(DirTreeWalker::Recursive)
                                 << QStringList {"c.txt", "a/b/2.txt", "a/1.txt"};
    // Folder m is passed over, and the files on both sides of it are still found.
    QTest::newRow("root only") << QStringList {"a.txt", "m/y.txt", "z.txt"} << int(DirTreeWalker::NoRecursion)
                               << QStringList {"z.txt", "a.txt"};
}

void TestDirWalkers::treeWalkerOrder()
{
    QFETCH(QStringList, entries);
    QFETCH(int, recurse);
    QFETCH(QStringList, expected);

    make(entries);
    DirTreeWalker walker(QDir(m_dir->path()), DirTreeWalker::Recurse(recurse), {}, {}, {});
    QCOMPARE(walkFiles(walker), expected);
    QVERIFY(!walker.hasNext());
    // Calling next() on a finished walker is allowed and gives an empty string.
    QCOMPARE(walker.next(), QString());
}

void TestDirWalkers::treeWalkerStandardFilters()
{
    // These names are dropped with no lists given. The match on Thumbs.db is exact, so thumbs.db
    // stays, which needs a file system that tells the two names apart. Folder deep adds nothing,
    // as both of its files are dropped.
    make({"Thumbs.db", "thumbs.db", "._clip.mov", "clip.mov", ".hidden", "resource.frk/r.txt", ".secret/s.txt",
        "deep/Thumbs.db", "deep/._x.mov"});
    DirTreeWalker walker(QDir(m_dir->path()), DirTreeWalker::Recursive, {}, {}, {});
    QCOMPARE(walkFiles(walker), (QStringList {"thumbs.db", "clip.mov"}));
}

// A file is tested against the ignore list first and then against the allow list; an empty allow
// list lets everything pass. The messages come in walk order: clip.XML, a.txt, A.MOV.
void TestDirWalkers::treeWalkerPatterns_data()
{
    QTest::addColumn<QStringList>("allow");
    QTest::addColumn<QStringList>("ignore");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("allow any case") << QStringList {"*.mov"} << QStringList {} << QStringList {"A.MOV"}
                                    << QStringList {
                                           "File not on allow list  \"clip.XML\"", "File not on allow list  \"a.txt\""};
    // The spaces around the pattern are trimmed before it is used; untrimmed it would not match
    // clip.XML.
    QTest::newRow("ignore trimmed") << QStringList {} << QStringList {" *.xml "} << QStringList {"a.txt", "A.MOV"}
                                    << QStringList {"Ignore list file found  \"clip.XML\""};
    // clip.XML matches both lists. It is dropped by the ignore list and logged once, without a
    // second message about the allow list.
    QTest::newRow("ignore before allow") << QStringList {"*.mov", "*.xml"} << QStringList {"clip.*"}
                                         << QStringList {"A.MOV"}
                                         << QStringList {"Ignore list file found  \"clip.XML\"",
                                                "File not on allow list  \"a.txt\""};
    // One letter a or b, a dot and three more characters, with case ignored: A.MOV and a.txt fit,
    // clip.XML does not.
    QTest::newRow("brackets and question mark")
        << QStringList {"[ab].???"} << QStringList {} << QStringList {"a.txt", "A.MOV"}
        << QStringList {"File not on allow list  \"clip.XML\""};
}

void TestDirWalkers::treeWalkerPatterns()
{
    QFETCH(QStringList, allow);
    QFETCH(QStringList, ignore);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, messages);

    make({"A.MOV", "a.txt", "clip.XML"});
    MessageCapture capture;
    // The three lists are, in order, folders to ignore, files to allow and files to ignore.
    DirTreeWalker walker(QDir(m_dir->path()), DirTreeWalker::Recursive, {}, allow, ignore);
    QCOMPARE(walkFiles(walker), expected);
    QCOMPARE(capture.debugs(), messages);
}

void TestDirWalkers::treeWalkerDirectoryIgnore_data()
{
    QTest::addColumn<QStringList>("ignore");
    QTest::addColumn<QStringList>("expected");

    // CLIPS matches the folder clips, and the whole subtree goes with it, including
    // clips/deep/d.txt.
    QTest::newRow("pattern ignores case") << QStringList {"CLIPS"} << QStringList {"other/o.txt", "clue/u.txt"};
    QTest::newRow("wildcard") << QStringList {"cl*"} << QStringList {"other/o.txt"};
    // The patterns apply below the root's own folders too: clips/deep is dropped while clips/c.txt
    // remains.
    QTest::newRow("nested folder") << QStringList {"deep"} << QStringList {"other/o.txt", "clue/u.txt", "clips/c.txt"};
}

void TestDirWalkers::treeWalkerDirectoryIgnore()
{
    QFETCH(QStringList, ignore);
    QFETCH(QStringList, expected);

    make({"clips/c.txt", "clips/deep/d.txt", "clue/u.txt", "other/o.txt"});
    MessageCapture capture;
    DirTreeWalker walker(QDir(m_dir->path()), DirTreeWalker::Recursive, ignore, {}, {});
    QCOMPARE(walkFiles(walker), expected);
    for (const QString &message : capture.debugs())
        QVERIFY2(message.startsWith(QLatin1String("Ignore list directory found  \"")), qPrintable(message));
    // Without this check the loop above would pass when nothing was logged.
    QVERIFY(!capture.debugs().isEmpty());
}

void TestDirWalkers::treeWalkerRootNamedLikeIgnore()
{
    make({"clips/c.txt", "clips/clips/inner.txt"});
    DirTreeWalker walker(QDir(path("clips")), DirTreeWalker::Recursive, {"clips"}, {}, {});
    // The ignore list is not applied to the root itself, only to folders found below it: the inner
    // clips is dropped, the outer one is walked.
    QCOMPARE(walkFiles(walker), QStringList {"clips/c.txt"});
}

void TestDirWalkers::treeWalkerEmptyRoot()
{
    DirTreeWalker walker(QDir(m_dir->path()), DirTreeWalker::Recursive, {}, {}, {});
    QVERIFY(!walker.hasNext());
    QCOMPARE(walker.next(), QString());

    // A folder that cannot be listed contributes nothing.
    DirTreeWalker missing(QDir(path("missing")), DirTreeWalker::Recursive, {}, {}, {});
    QVERIFY(!missing.hasNext());
}

void TestDirWalkers::treeWalkerRootNameFilters()
{
    make({"a.mov", "b.txt", "sub/c.txt"});
    QDir root(m_dir->path());
    root.setNameFilters({"*.mov"});
    // The root's name filters select its files but never hide its folders.
    DirTreeWalker walker(root, DirTreeWalker::Recursive, {}, {}, {});
    // b.txt fails the filter and is left out. sub is entered although its name does not match, and
    // sub/c.txt is returned, so the filter does not carry over to files in sub-folders.
    QCOMPARE(walkFiles(walker), (QStringList {"sub/c.txt", "a.mov"}));
}

void TestDirWalkers::treeWalkerShouldEnter()
{
    DirTreeWalker recursive(QDir(m_dir->path()), DirTreeWalker::Recursive, {"CLIPS"}, {}, {});
    // shouldEnter() compares the name exactly, so "clips" passes a list that holds "CLIPS". The
    // walk itself matches patterns without regard to case, as the directory-ignore rows show. No
    // folder has to exist for this call.
    QVERIFY(recursive.shouldEnter("clips"));
    QVERIFY(!recursive.shouldEnter("CLIPS"));
    DirTreeWalker flat(QDir(m_dir->path()), DirTreeWalker::NoRecursion, {}, {}, {});
    // Nothing is on the list here; the name is refused because the walker does not recurse.
    QVERIFY(!flat.shouldEnter("clips"));
}

void TestDirWalkers::treeWalkerTypeQuery()
{
    QObject parent;
    auto *walker = new DirTreeWalker(QDir(m_dir->path()), DirTreeWalker::Recursive, {}, {}, {}, &parent);
    QVERIFY(walker->inherits("DirTreeWalker"));
    // The walker has more than one base class, so its User part may lie at another address than
    // the object itself. Casting to User before void * gives the address that qt_metacast() has to
    // return.
    QCOMPARE(walker->qt_metacast("DirTreeWalk::User"), static_cast<void *>(static_cast<DirTreeWalk::User *>(walker)));
    // The parent owns the walker and deletes it at the end of the test, which is why there is no
    // delete here.
    QCOMPARE(parent.children().size(), 1);
}

void TestDirWalkers::treeWalkerFollowsLinks()
{
    make({"real/r.txt", "z.txt"});
    link(path("real"), "link");
    // A link whose target does not exist; it must add no file and not stop the walk.
    link(path("nowhere"), "broken");
    DirTreeWalker walker(QDir(m_dir->path()), DirTreeWalker::Recursive, {}, {}, {});
    // A second link to a folder already walked is not walked again.
    QCOMPARE(walkFiles(walker), (QStringList {"z.txt", "real/r.txt"}));
}

void TestDirWalkers::treeWalkerEndsOnLinkLoop()
{
    make({"a/g.txt", "a/b/h.txt", "f.txt"});
    // Two loops: up leads from a/b back to the root, and self leads from a to itself.
    link(m_dir->path(), "a/b/up");
    link(path("a"), "a/self");
    MessageCapture capture;
    DirTreeWalker walker(QDir(m_dir->path()), DirTreeWalker::Recursive, {}, {}, {});
    QCOMPARE(walkFiles(walker), (QStringList {"f.txt", "a/g.txt", "a/b/h.txt"}));
    // One message for each of the two links, so neither was entered even once.
    QCOMPARE(capture.debugs().filter("DirTreeWalk: skipping directory already walked:").size(), 2);
}

namespace {

// Records the events a walk delivers and answers folders from a table.
class RecordingUser : public DirTreeWalk::User
{
public:
    void walkFile(const QFileInfo &file) override { events << QStringLiteral("file ") + file.fileName(); }
    int walkDir(const QDir &dir) override
    {
        events << QStringLiteral("dir ") + dir.dirName();
        // A folder that is not in the table gets 0 and is not entered.
        return answers.value(dir.dirName(), 0);
    }
    void walkDone() override { events << QStringLiteral("done"); }

    QStringList events;
    QMap<QString, int> answers;
};

} // namespace

void TestDirWalkers::treeWalkEventsAndAnswers()
{
    make({"all/f1.txt", "all/inner/f2.txt", "dirs/f3.txt", "dirs/inner/f4.txt", "no/f5.txt", "top.txt"});
    RecordingUser user;
    // The answer decides what a folder delivers: 0 nothing, 1 its files and folders, 2 its folders
    // only. That is why f3.txt in dirs is absent from the events while f4.txt in dirs/inner is
    // there.
    user.answers = {{"all", 1}, {"dirs", 2}, {"inner", 1}, {"no", 0}};
    DirTreeWalk walk(user, QDir(m_dir->path()));
    // Nine events cover the tree; the last three calls come after its end, and each of them
    // reports done again.
    for (int i = 0; i < 12; ++i)
        walk.next();
    QCOMPARE(user.events,
        (QStringList {"file top.txt", "dir no", "dir dirs", "dir inner", "file f4.txt", "dir all", "dir inner",
            "file f2.txt", "file f1.txt", "done", "done", "done"}));
}

namespace {

class CountingUser : public DirTreeWalk::User
{
public:
    void walkFile(const QFileInfo &) override { ++files; }
    // Agrees to enter every folder, so when resource.frk/r.txt is not counted, it is the walk that
    // dropped it and not this user.
    int walkDir(const QDir &) override { return 1; }
    void walkDone() override { ++done; }

    int files = 0;
    int done = 0;
};

} // namespace

void TestDirWalkers::standardTreeWalkAfterEnd()
{
    make({"Thumbs.db", "._x", "resource.frk/r.txt", "k.txt"});
    CountingUser user;
    StandardTreeWalk walk(user, QDir(m_dir->path()));
    // Three dropped entries lie in the root beside this one file, and a step runs on past them
    // until it has something to deliver.
    walk.next(); // k.txt; the dropped entries do not end a step
    QCOMPARE(user.files, 1);
    walk.next();
    QCOMPARE(user.done, 1);
    walk.next();
    QCOMPARE(user.done, 2);
    QCOMPARE(user.files, 1);
}

void TestDirWalkers::dirWalkerOrder()
{
    make({"A/A1/", "B/B1/", "B/B2/", "file.txt", ".hidden/"});
    DirWalker walker(QDir(m_dir->path()), {});
    // A and B come first, in name order. The sub-folders of the later sibling B follow, and those
    // of A come last. The file and the hidden folder are not returned.
    QCOMPARE(walkDirs(walker), (QStringList {"A", "B", "B/B1", "B/B2", "A/A1"}));
}

void TestDirWalkers::dirWalkerSkipsIgnoredContents()
{
    make({"__MACOSX/inside/", "mine/inside/", "keep/inside/"});
    MessageCapture capture;
    DirWalker walker(QDir(m_dir->path()), {"mine"});
    // An ignored folder is itself returned; it is its contents that are left out. __MACOSX is
    // ignored without being on the list, mine because it is.
    QCOMPARE(walkDirs(walker), (QStringList {"__MACOSX", "keep", "mine", "keep/inside"}));
    QCOMPARE(capture.debugs(),
        (QStringList {"DirWalker: skipping directory: \"" + path("mine") + "\"",
            "DirWalker: skipping directory: \"" + path("__MACOSX") + "\""}));
    QVERIFY(walker.shouldIgnore("Thumbs.db"));
    QVERIFY(walker.shouldIgnore("resource.frk"));
    // The built-in names are compared with case.
    QVERIFY(!walker.shouldIgnore("__macosx"));
}

void TestDirWalkers::dirWalkerIgnorePrunes()
{
    make({"B/B1/deep/", "B/B2/", "Bx/inner/"});

    // B and its sibling Bx are queued: only B goes.
    DirWalker siblings(QDir(m_dir->path()), {});
    siblings.ignore(path("B"));
    // Bx begins with the same characters as B, so ignoring by path has to stop at a folder
    // boundary and not at a shared prefix.
    QCOMPARE(walkDirs(siblings), (QStringList {"Bx", "Bx/inner"}));
    // The ignored path is remembered, not just taken out of the queue.
    QVERIFY(siblings.shouldIgnore(path("B")));

    // B's sub-folders are queued: both go, and nothing below them is walked.
    DirWalker children(QDir(m_dir->path()), {});
    QCOMPARE(children.next(), path("B"));
    QCOMPARE(children.next(), path("Bx"));
    QCOMPARE(children.next(), path("Bx/inner"));
    QVERIFY(children.hasNext()); // B/B1 and B/B2
    children.ignore(path("B"));
    // Bx/inner has already been returned, so once B/B1 and B/B2 go, the queue is empty.
    QVERIFY(!children.hasNext());
}

void TestDirWalkers::dirWalkerResetAndDefault()
{
    make({"one/", "two/"});
    DirWalker walker(QDir(m_dir->path()), {});
    QCOMPARE(walker.next(), path("one"));
    walker.reset();
    // After reset() the walk starts over, so "one" is returned a second time.
    QCOMPARE(walkDirs(walker), (QStringList {"one", "two"}));
    QCOMPARE(walker.rootDir().absolutePath(), m_dir->path());

    // A walker built without a folder has nothing to return, and its root is the current
    // directory.
    DirWalker idle;
    QVERIFY(!idle.hasNext());
    QCOMPARE(idle.rootDir().absolutePath(), QDir::current().absolutePath());
}

void TestDirWalkers::dirWalkerEndsOnLinkLoop()
{
    make({"a/b/"});
    link(m_dir->path(), "a/b/up");
    DirWalker walker(QDir(m_dir->path()), {});
    // The link up is returned as a folder but not entered, because it leads back to the root;
    // otherwise a/b/up/a and so on would follow without end.
    QCOMPARE(walkDirs(walker), (QStringList {"a", "a/b", "a/b/up"}));
}

void TestDirWalkers::dirWalkerNextWhenEmpty()
{
    DirWalker walker(QDir(m_dir->path()), {});
    QVERIFY(!walker.hasNext());
    // Has to be set before the call that warns. The test also fails if the message does not
    // arrive.
    QTest::ignoreMessage(QtWarningMsg, "DirWalker::next: no directory left");
    QCOMPARE(walker.next(), QString());
}

QTEST_GUILESS_MAIN(TestDirWalkers)
#include "tst_dirwalkers.moc"

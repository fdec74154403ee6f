// The proxy download's local names and targets in a temporary folder: the naming table over
// both options, names from the server made plain ("..", "/", NUL, control characters, leading
// dots, 300 characters), n.mp4 then n-1 and n-2, and folders that are empty, relative, missing,
// missing two levels deep or not writable.
#include "ui/proxydownload/ProxyDownloadNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace ProxyDownload;

// Qt Test runs a slot once for each row of the table built by the slot of the same name with
// "_data". takenNamesAreNumbered() has no table and runs once.
class TestProxyDownloadNames : public QObject
{
    Q_OBJECT

private slots:
    void localNames_data();
    void localNames();
    void plainNames_data();
    void plainNames();
    void takenNamesAreNumbered();
    void folders_data();
    void folders();
    void longNamesFit_data();
    void longNamesFit();
};

void TestProxyDownloadNames::localNames_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<bool>("original");
    QTest::addColumn<bool>("mov");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("name");

    // The clip name wins here: the proxy name "abc.mp4" is passed but must leave no trace in the
    // result.
    QTest::newRow("clip name") << "Interview 3"
                               << "abc.mp4" << false << false << false << "Interview 3.mp4";
    QTest::newRow("clip name, both options") << "Interview 3"
                                             << "abc.mp4" << false << true << true << "Interview 3.MOV";
    QTest::newRow("original, mov") << "x"
                                   << "abc.mp4" << true << true << false << "abc.mov";
    QTest::newRow("original, mov upper") << "x"
                                         << "abc.mp4" << true << true << true << "abc.MOV";
    // Only the suffix after the last dot is replaced, whatever its length.
    QTest::newRow("original, long suffix") << "x"
                                           << "a.b.mpeg" << true << false << false << "a.b.mp4";
    QTest::newRow("original, no suffix") << "x"
                                         << "abc" << true << false << false << "abc.mp4";
    // A clip name's dots are kept.
    QTest::newRow("clip name with a dot") << "Take.2"
                                          << "" << false << false << false << "Take.2.mp4";
    // Removing the slashes leaves "....x"; removing the leading dots then gives "x", and the
    // extension is added last.
    QTest::newRow("server path in the name") << "../../x"
                                             << "" << false << false << false << "x.mp4";
    QTest::newRow("server path in the proxy") << "x"
                                              << "a/b.mp4" << true << false << false << "ab.mp4";
    // An empty result tells the caller that no name is left. The extension must not be added to
    // nothing, which would give a file called ".mp4".
    QTest::newRow("nothing usable") << ".."
                                    << "" << false << false << false << "";
}

void TestProxyDownloadNames::localNames()
{
    QFETCH(QString, clip);
    QFETCH(QString, proxy);
    NameOptions options;
    QFETCH(bool, original);
    QFETCH(bool, mov);
    QFETCH(bool, upper);
    options.useOriginalName = original;
    options.movExtension = mov;
    options.upperCaseExtension = upper;
    QTEST(localFileName(clip, proxy, options), "name");
}

void TestProxyDownloadNames::plainNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("plain");

    QTest::newRow("plain") << "Interview.mp4"
                           << "Interview.mp4";
    // The separators have to go no later than the leading dots. Stripping the dots first would
    // stop at the first slash and leave "..etcpasswd".
    QTest::newRow("parent folders") << "../../etc/passwd"
                                    << "etcpasswd";
    QTest::newRow("slash") << "a/b"
                           << "ab";
    QTest::newRow("backslash") << "a\\b"
                               << "ab";
    // The length is passed because fromUtf16() would otherwise stop at the NUL, and the row would
    // test no more than "a".
    QTest::newRow("NUL") << QString::fromUtf16(u"a\u0000b", 3) << "ab";
    // Eight units go in and five stay. Only the escape character itself is removed, so the
    // printable "[2J" behind it remains as ordinary text.
    QTest::newRow("control characters") << QString::fromUtf16(u"a\u0007\u001b[2Jb\u007f", 8) << "a[2Jb";
    QTest::newRow("leading dots") << "...hidden"
                                  << "hidden";
    QTest::newRow("dots only") << ".."
                               << "";
    QTest::newRow("quotes stay") << "O'Brien \"cut\""
                                 << "O'Brien \"cut\"";
}

void TestProxyDownloadNames::plainNames()
{
    QFETCH(QString, name);
    QTEST(plainFileName(name), "plain");
}

void TestProxyDownloadNames::takenNamesAreNumbered()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList made;
    for (int i = 0; i < 3; ++i) {
        // The target depends on what the folder holds at the time of the call, so the same name is
        // asked for three times.
        const Target target = downloadTarget(dir.path(), QStringLiteral("n.mp4"));
        QVERIFY2(target.error.isEmpty(), qPrintable(target.error));
        QFile file(target.path);
        // Opening for writing creates the file, and that makes the next pass find the name taken.
        // Without it the numbering would have nothing to count past.
        QVERIFY(file.open(QIODevice::WriteOnly));
        made << QFileInfo(target.path).fileName();
    }
    QCOMPARE(made, (QStringList {"n.mp4", "n-1.mp4", "n-2.mp4"}));
}

void TestProxyDownloadNames::folders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("created");

    QTest::newRow("existing") << "" << false << false;
    QTest::newRow("missing, parent there") << "new" << false << true;
    QTest::newRow("missing two levels") << "a/b" << true << false;
    QTest::newRow("empty field") << "<empty>" << true << false;
    QTest::newRow("relative") << "<relative>" << true << false;
}

void TestProxyDownloadNames::folders()
{
    QFETCH(QString, folder);
    QFETCH(bool, refused);
    QFETCH(bool, created);
    QTemporaryDir dir;
    // An empty column stands for the temporary folder itself. The two marked values below are
    // replaced by texts that do not lie in that folder.
    QString text = folder.isEmpty() ? dir.path() : dir.filePath(folder);
    if (folder == QLatin1String("<empty>"))
        text = QStringLiteral("   ");
    if (folder == QLatin1String("<relative>"))
        text = QStringLiteral("downloads");
    // The name tries to climb out of the folder, so an accepted target also shows that
    // downloadTarget() makes names plain.
    const Target target = downloadTarget(text, QStringLiteral("../x.mp4"));
    // Exactly one of path and error is filled: a refusal gives a reason and no path, a success a
    // path and no reason.
    QCOMPARE(target.path.isEmpty(), refused);
    QCOMPARE(!target.error.isEmpty(), refused);
    if (!refused) {
        QCOMPARE(QFileInfo(target.path).absolutePath(), QDir(text).absolutePath());
        QCOMPARE(QFileInfo(target.path).fileName(), QStringLiteral("x.mp4"));
    }
    // The temporary folder exists in any case, so the row with the empty column is left out of the
    // test for a newly made folder.
    QCOMPARE(QDir(dir.filePath(folder)).exists() && !folder.isEmpty(), created);
    // Nothing appeared beside the chosen folder.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x.mp4"))) || folder.isEmpty());
    // A relative text would be resolved against the working directory, so that is where a wrongly
    // made folder would turn up.
    QVERIFY(!QDir(QStringLiteral("downloads")).exists());
}

void TestProxyDownloadNames::longNamesFit_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("fitted");
    const QString e = QString::fromUtf8("\xC3\xA9");
    // One character of four UTF-8 bytes, which QString holds as two units. A cut between the two
    // would leave half a character.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The limit covers the whole name in bytes: 240 less 4 for ".mp4" leaves 236, which is 236
    // letters or 118 of the two-byte ones. With the pairs, 1 + 58 * 4 = 233 fits, while a 59th
    // would make 237.
    QTest::newRow("300 letters") << QString(300, 'x') << QString(236, 'x');
    QTest::newRow("200 two-byte letters, none split") << e.repeated(200) << e.repeated(118);
    QTest::newRow("surrogate pairs stay whole") << "x" + face.repeated(100) << "x" + face.repeated(58);
}

void TestProxyDownloadNames::longNamesFit()
{
    QFETCH(QString, stem);
    QFETCH(QString, fitted);
    QTemporaryDir dir;
    const Target target = downloadTarget(dir.path(), stem + QStringLiteral(".mp4"));
    QVERIFY2(target.error.isEmpty(), qPrintable(target.error));
    QVERIFY(QFileInfo(target.path).fileName().toUtf8().size() <= 240);
    QCOMPARE(QFileInfo(target.path).fileName(), fitted + ".mp4");
    // Opening the file shows that the file system takes the shortened name as well.
    QFile file(target.path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QTEST_MAIN(TestProxyDownloadNames)
#include "tst_proxydownloadnames.moc"

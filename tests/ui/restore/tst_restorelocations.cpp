/*
 * Checks how a restore location is built from a choice and a typed text, and how it is taken apart
 * again for display. The tables drive a round trip: restoreLocation makes the stored path, then
 * stripPrefixForSpaceType must give back the part the user sees. The media space's structure type
 * picks the prefix: user and share for types 1 and 4, "Content/" for the other types whose paths
 * are tested. Everything is passed in as arguments, so no server, settings or window is needed.
 */
#include "ui/restore/RestoreLocations.h"

#include "records/mediaspaces/VelmorantCredentials.h"

#include <QTest>

using namespace Keb::Locations;

namespace {

// Sets just what the location functions are given to work with here: name, structure type and
// share. The default share "Media1" is part of the expected paths in the tables, so changing it
// breaks those rows.
Qorm::MediaSpaceData space(int structure, const QString &share = QStringLiteral("Media1"))
{
    Qorm::MediaSpaceData data;
    data.setName(QStringLiteral("Space"));
    // The cast lets the tables name structure types by plain numbers.
    data.setSpaceStructureType(Qorm::MediaSpaceData::MediaSpaceStructureType(structure));
    Qorm::VelmorantCredentials credentials;
    credentials.smbShare = share;
    data.setVelmorantCredentials(credentials);
    return data;
}

} // namespace

class TestRestoreLocations : public QObject
{
    Q_OBJECT

private slots:
    // The stored location for a choice and a typed text. Rows marked "mended" differ from the
    // first rule, which dropped typed characters that matched the prefix by position.
    void restoreLocation_data()
    {
        // In these rows choice 2 is the MXF directory, choice 1 the typed text and choice 0 no
        // location at all. "stored" is the full path, "shown" the same path without its prefix.
        QTest::addColumn<int>("structure");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");

        // User and share are joined with an underscore: "editor1" and "Media1" give
        // "editor1_Media1/", which is the part missing from the shown text.
        QTest::newRow("type 4 MXF directory") << 4 << "editor1" << 2 << ""
                                              << "editor1_Media1/Avid MediaFiles/MXF/1"
                                              << "Avid MediaFiles/MXF/1";
        QTest::newRow("type 4 other foo/bar") << 4 << "editor1" << 1 << "foo/bar"
                                              << "editor1_Media1/Avid MediaFiles/MXF/foo/bar"
                                              << "Avid MediaFiles/MXF/foo/bar";
        // The typed text already begins with the fixed folder "Avid MediaFiles/", so that is not
        // doubled: "MXF/" is put in after it and "foo/" keeps its closing slash.
        QTest::newRow("type 4 Avid MediaFiles/foo/ (mended)") << 4 << "editor1" << 1 << "Avid MediaFiles/foo/"
                                                              << "editor1_Media1/Avid MediaFiles/MXF/foo/"
                                                              << "Avid MediaFiles/MXF/foo/";
        // "Avid" is only the beginning of the folder name "Avid MediaFiles", not the whole
        // component, so it counts as a folder of the user's own and is kept.
        QTest::newRow("type 1 Avid (mended)") << 1 << "editor1" << 1 << "Avid"
                                              << "editor1_Media1/Avid MediaFiles/MXF/Avid"
                                              << "Avid MediaFiles/MXF/Avid";
        QTest::newRow("type 1 Archive keeps its A (mended)") << 1 << "editor1" << 1 << "Archive"
                                                             << "editor1_Media1/Avid MediaFiles/MXF/Archive"
                                                             << "Avid MediaFiles/MXF/Archive";
        // With nothing typed, types 1 and 4 fall back to the same directory that choice 2 gives.
        QTest::newRow("type 1 empty") << 1 << "editor1" << 1 << ""
                                      << "editor1_Media1/Avid MediaFiles/MXF/1"
                                      << "Avid MediaFiles/MXF/1";
        // The literal stands for two backslashes, "share", one backslash and "x": backslashes
        // become slashes and the leading ones go.
        QTest::newRow("other backslashes") << 2 << "editor1" << 1 << "\\\\share\\x"
                                           << "Content/share/x"
                                           << "share/x";
        // Unlike types 1 and 4 there is no default directory here; the bare prefix is stored and
        // nothing is shown.
        QTest::newRow("other empty") << 2 << "editor1" << 1 << ""
                                     << "Content/"
                                     << "";
        QTest::newRow("no target") << 0 << "editor1" << 1 << "a"
                                   << "Content/a"
                                   << "a";
        // Type 5 names the directory after the computer, not the user: "Edit Bay 3" becomes
        // "Edit-Bay-3", then ".1/" is added.
        QTest::newRow("type 5 MXF directory") << 5 << "editor1" << 2 << ""
                                              << "Content/Avid MediaFiles/MXF/Edit-Bay-3.1/"
                                              << "Avid MediaFiles/MXF/Edit-Bay-3.1/";
        // The typed "x" is ignored. An empty stored path also skips the strip check in the test
        // function.
        QTest::newRow("choice 0") << 4 << "editor1" << 0 << "x"
                                  << ""
                                  << "";
        // Hostile texts and names.
        QTest::newRow("climbing out") << 2 << "editor1" << 1 << "../../etc/passwd"
                                      << "Content/etc/passwd"
                                      << "etc/passwd";
        // Dot components are dropped, not resolved: resolving "a/.." would have removed "a" as
        // well, but it stays, giving "a/b/c".
        QTest::newRow("climbing out inside") << 4 << "editor1" << 1 << "a/../../b/./c"
                                             << "editor1_Media1/Avid MediaFiles/MXF/a/b/c"
                                             << "Avid MediaFiles/MXF/a/b/c";
        QTest::newRow("absolute") << 2 << "editor1" << 1 << "///root/x"
                                  << "Content/root/x"
                                  << "root/x";
        QTest::newRow("drive") << 2 << "editor1" << 1 << "C:\\Windows"
                               << "Content/Windows"
                               << "Windows";
        // Slashes in the user name turn into hyphens, so the name stays one path component; its
        // leading dots may then remain.
        QTest::newRow("user name with slashes") << 4 << "../ev/il" << 2 << ""
                                                << "..-ev-il_Media1/Avid MediaFiles/MXF/1"
                                                << "Avid MediaFiles/MXF/1";
        // A name consisting of ".." alone has no slash to replace, so the whole name is swapped
        // for "invalid".
        QTest::newRow("user name dots") << 1 << ".." << 2 << ""
                                        << "invalid_Media1/Avid MediaFiles/MXF/1"
                                        << "Avid MediaFiles/MXF/1";
        // Joined from pieces because a NUL inside one literal would end the string there.
        QTest::newRow("a NUL typed") << 2 << "editor1" << 1 << QString("Rushes") + QChar(0) + "/Day 1"
                                     << "Content/Rushes/Day 1"
                                     << "Rushes/Day 1";
        QTest::newRow("tab, line break and DEL pasted")
            << 4 << "editor1" << 1 << QString("a\tb\r\n/c") + QChar(0x7f) << "editor1_Media1/Avid MediaFiles/MXF/ab/c"
            << "Avid MediaFiles/MXF/ab/c";
        QTest::newRow("control characters alone") << 2 << "editor1" << 1 << QString(QChar(0)) + "\n"
                                                  << "Content/"
                                                  << "";
    }

    void restoreLocation()
    {
        QFETCH(int, structure);
        QFETCH(QString, user);
        QFETCH(int, choice);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        const Qorm::MediaSpaceData target = space(structure);
        const Names names {user, computerName(QStringLiteral("Edit Bay 3"))};
        // The full qualification is needed: inside this class the plain name finds the test method
        // of the same name first.
        const QString location = Keb::Locations::restoreLocation(choice, typed, target, names);
        QCOMPARE(location, stored);
        if (!stored.isEmpty())
            QCOMPARE(stripPrefixForSpaceType(location, target, names), shown);
    }

    void shareNameSanitised()
    {
        const Names names {QStringLiteral("ed"), QString()};
        QCOMPARE(defaultUserLocationForSpace(space(4, QStringLiteral("a/../b")), names),
            QStringLiteral("ed_a-..-b/Avid MediaFiles/MXF/1"));
        QCOMPARE(computerName(QStringLiteral("Bob's Mac Pro")), QStringLiteral("Bobs-Mac-Pro"));
        // The computer name is given raw here, without computerName(), so the slash must be
        // replaced while the location is built.
        QCOMPARE(defaultUserLocationForSpace(space(5), {QString(), QStringLiteral("../x")}),
            QStringLiteral("Content/Avid MediaFiles/MXF/..-x.1/"));
    }

    void choices_data()
    {
        // An empty mxfText means that the space offers no MXF directory.
        QTest::addColumn<int>("structure");
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("mxfText");
        QTest::newRow("type 4 empty") << 4 << "" << 2 << "editor1's MXF Directory";
        QTest::newRow("type 4 default") << 4 << "editor1_Media1/Avid MediaFiles/MXF/1" << 2
                                        << "editor1's MXF Directory";
        // The path differs from editor1's default only in the user, and that is enough to make it
        // a typed location.
        QTest::newRow("another user's") << 1 << "editor2_Media1/Avid MediaFiles/MXF/1" << 1
                                        << "editor1's MXF Directory";
        QTest::newRow("type 5") << 5 << "" << 2 << "Edit-Bay-3's MXF Directory";
        QTest::newRow("other") << 3 << "" << 1 << "";
    }

    void choices()
    {
        QFETCH(int, structure);
        QFETCH(QString, location);
        QFETCH(int, choice);
        QFETCH(QString, mxfText);
        const Qorm::MediaSpaceData target = space(structure);
        const Names names {QStringLiteral("editor1"), computerName(QStringLiteral("Edit Bay 3"))};
        QCOMPARE(choiceForLocation(location, target, names), choice);
        QCOMPARE(offersMxfDirectory(target), !mxfText.isEmpty());
        if (!mxfText.isEmpty())
            QCOMPARE(mxfDirectoryText(target, names), mxfText);
    }

    // Typing shows the tidied text at once; a prefix that is not the viewer's strips to nothing.
    void tidyAndStrip()
    {
        QCOMPARE(tidyUserLocationForSpace(QStringLiteral("f"), space(4)), QStringLiteral("Avid MediaFiles/MXF/f"));
        // The fixed folder typed without its closing slash is completed, not nested inside itself.
        QCOMPARE(tidyUserLocationForSpace(QStringLiteral("Avid MediaFiles/MXF"), space(4)),
            QStringLiteral("Avid MediaFiles/MXF/"));
        const Names names {QStringLiteral("editor1"), QString()};
        QCOMPARE(stripPrefixForSpaceType(QStringLiteral("editor2_Media1/Avid MediaFiles/MXF/1"), space(1), names),
            QString());
    }
};

QTEST_GUILESS_MAIN(TestRestoreLocations)
#include "tst_restorelocations.moc"

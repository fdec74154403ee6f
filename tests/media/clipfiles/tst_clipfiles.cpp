/*
 * Checks ClipFiles, a value made of a primary URL, extra audio and data URLs, a container type, an
 * audio offset and a full-search flag, through its setters, JSON form, binary stream, variant and
 * debug output. Each _data slot fills a table, and the slot of the same name without that suffix
 * runs once per row. fullSet() supplies a set with no field left at its default, and compareSets()
 * compares two sets field by field. The stored forms differ: JSON omits defaults and the
 * full-search flag, while the stream carries that flag too. Tests build their own sets, so their
 * order does not matter.
 */
#include "media/clipfiles/ClipFiles.h"

#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QtTest>

using Media::ClipFiles;
using Util::FileType;

namespace {

// A failed QCOMPARE returns from this helper only, not from the test that called it: the failure
// is recorded, but the lines after the call still run. The first field that differs ends the
// comparison, so later differences go unreported.
void compareSets(const ClipFiles &actual, const ClipFiles &expected)
{
    QCOMPARE(actual.primary(), expected.primary());
    QCOMPARE(actual.extraAudio(), expected.extraAudio());
    QCOMPARE(actual.extraData(), expected.extraData());
    QCOMPARE(actual.containerType(), expected.containerType());
    // The null state is compared on its own, so the result does not rest on how equality treats a
    // null type.
    QCOMPARE(actual.containerType().isNull(), expected.containerType().isNull());
    QCOMPARE(actual.audioOffset(), expected.audioOffset());
    QCOMPARE(actual.isFullSearchAllowed(), expected.isFullSearchAllowed());
}

// Each field differs from what defaults() expects, so a field lost in JSON or in a stream shows up
// in the comparison. The space and the '#' in the paths also exercise URL escaping.
ClipFiles fullSet()
{
    ClipFiles files;
    files.setPrimaryFromLocalFile(QStringLiteral("/media/card/clip 01.mxf"));
    files.setExtraAudioFromLocalFiles({QStringLiteral("/media/card/clip 01 A1.mxf"), QStringLiteral("/media/a2.mxf")});
    files.setExtraDataFromLocalFiles({QStringLiteral("/media/card/anc #1.mxf")});
    files.setContainerType(FileType::mxfopatom());
    files.setAudioOffset(12);
    files.setIsFullSearchAllowed(false);
    return files;
}

// Real JSON text drops the C++ types that a QVariantMap keeps: an audio offset stored as uint 12
// comes back as a plain JSON number, and fromJSON() has to accept that.
QVariant throughJsonText(const QVariant &value)
{
    const QByteArray text = QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);
    return QJsonDocument::fromJson(text).toVariant();
}

} // namespace

// QtTest finds its tests through the private slots; a test moved out of that section would still
// compile but no longer run.
class TestClipFiles : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void localFileSetters();
    void toJson_data();
    void toJson();
    void fromJson_data();
    void fromJson();
    void fromJsonKeepsAbsentKeys();
    void audioOffsetOutOfRange_data();
    void audioOffsetOutOfRange();
    void jsonRoundTrip_data();
    void jsonRoundTrip();
    void dataStreamRoundTrip_data();
    void dataStreamRoundTrip();
    void truncatedStreamLeavesSet();
    void hugeListCountIsNotTrusted();
    void variantAndMetaType();
    void debugForm();
};

void TestClipFiles::defaults()
{
    const ClipFiles files;
    QVERIFY(!files.primary().isValid());
    QVERIFY(files.extraAudio().isEmpty());
    QVERIFY(files.extraData().isEmpty());
    QVERIFY(files.containerType().isNull());
    QCOMPARE(files.audioOffset(), 0u);
    QVERIFY(files.isFullSearchAllowed());
    // An untouched set has no keys at all. toMap() would also be empty for a variant of another
    // kind, so toJson() checks the variant's type separately.
    QCOMPARE(files.toJSON().toMap(), QVariantMap());
}

void TestClipFiles::localFileSetters()
{
    const QString relative = QStringLiteral("some/clip.mov");

    ClipFiles files;
    // The QFileInfo overload resolves a relative path against the current directory, whereas the
    // string overload below keeps the path as it was given.
    files.setPrimaryFromLocalFile(QFileInfo(relative));
    QCOMPARE(files.primary(), QUrl::fromLocalFile(QDir::current().absoluteFilePath(relative)));
    QVERIFY(QDir::isAbsolutePath(files.primary().toLocalFile()));

    files.setPrimaryFromLocalFile(relative);
    QCOMPARE(files.primary().toLocalFile(), relative);

    // Setting the primary file never derives the container type.
    QVERIFY(files.containerType().isNull());

    // An empty path is not dropped: it becomes an empty URL in the middle, so three paths give
    // three entries in the same order.
    files.setExtraAudioFromLocalFiles({QStringLiteral("/a/1.wav"), QString(), QStringLiteral("rel.wav")});
    QCOMPARE(files.extraAudio(),
        QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/a/1.wav")), QUrl::fromLocalFile(QString()),
            QUrl::fromLocalFile(QStringLiteral("rel.wav"))}));
    files.setExtraAudioFromLocalFiles({});
    QVERIFY(files.extraAudio().isEmpty());

    files.setExtraDataFromLocalFiles({QStringLiteral("/d/anc.mxf")});
    QCOMPARE(files.extraData(), QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/d/anc.mxf"))}));
    files.setExtraDataFromLocalFiles({});
    QVERIFY(files.extraData().isEmpty());
}

void TestClipFiles::toJson_data()
{
    QTest::addColumn<ClipFiles>("files");
    QTest::addColumn<QVariantMap>("expected");

    QTest::newRow("default") << ClipFiles() << QVariantMap();

    ClipFiles primary;
    primary.setPrimaryFromLocalFile(QStringLiteral("/media/clip.mov"));
    QTest::newRow("local primary as file URL")
        << primary << QVariantMap {{"primary", QStringLiteral("file:///media/clip.mov")}};

    ClipFiles remote;
    // The expected text shows "a b.mp4" for "a%20b.mp4": a space can be decoded without changing
    // what the URL means.
    remote.setPrimary(QUrl(QStringLiteral("http://proxy:12010/files/a%20b.mp4")));
    // Default formatting decodes what it can.
    QTest::newRow("remote primary") << remote
                                    << QVariantMap {{"primary", QStringLiteral("http://proxy:12010/files/a b.mp4")}};

    ClipFiles flagOnly;
    // The flag is false here, its non-default value, and the map still stays empty.
    flagOnly.setIsFullSearchAllowed(false);
    QTest::newRow("full pass flag is not written") << flagOnly << QVariantMap();

    ClipFiles container;
    container.setContainerType(FileType::mov());
    QTest::newRow("container") << container << QVariantMap {{"container", QStringLiteral("mov")}};

    ClipFiles offset;
    // 4294967295 is 2^32 - 1; passing through a signed 32-bit int on the way would turn it into
    // -1.
    offset.setAudioOffset(4294967295u);
    QTest::newRow("largest offset") << offset << QVariantMap {{"audio_offset", 4294967295u}};

    // The '#' in the third path has to stay "%23" while the spaces are decoded, because a bare '#'
    // would start a fragment and cut the path short when read back.
    QTest::newRow("everything") << fullSet()
                                << QVariantMap {{"primary", QStringLiteral("file:///media/card/clip 01.mxf")},
                                       {"audio",
                                           QVariantList {QStringLiteral("file:///media/card/clip 01 A1.mxf"),
                                               QStringLiteral("file:///media/a2.mxf")}},
                                       {"data", QVariantList {QStringLiteral("file:///media/card/anc %231.mxf")}},
                                       {"container", QStringLiteral("mxfopatom")}, {"audio_offset", 12u}};
}

void TestClipFiles::toJson()
{
    QFETCH(ClipFiles, files);
    QFETCH(QVariantMap, expected);

    const QVariant json = files.toJSON();
    QCOMPARE(json.userType(), int(QMetaType::QVariantMap));
    QCOMPARE(json.toMap(), expected);
    // QVariant equality converts between number types, so an int 12 would pass the map comparison
    // as well; the stored type therefore needs its own check. Rows without an offset have no such
    // value to look at.
    if (expected.contains("audio_offset"))
        QCOMPARE(json.toMap().value("audio_offset").userType(), int(QMetaType::UInt));
}

void TestClipFiles::fromJson_data()
{
    QTest::addColumn<QVariant>("json");
    QTest::addColumn<ClipFiles>("expected");

    QTest::newRow("empty object") << QVariant(QVariantMap()) << ClipFiles();
    // Input that is not an object still counts as read: fromJson() expects true for each row, and
    // here the set simply keeps its defaults.
    QTest::newRow("not an object") << QVariant(QStringLiteral("text")) << ClipFiles();

    ClipFiles bare;
    // The text is parsed as a URL and not as a file path, so the result has a path but no "file"
    // scheme, unlike what setPrimaryFromLocalFile() produces.
    bare.setPrimary(QUrl(QStringLiteral("/media/clip.mov")));
    QTest::newRow("bare path is no local-file URL")
        << QVariant(QVariantMap {{"primary", QStringLiteral("/media/clip.mov")}}) << bare;

    ClipFiles tolerant;
    // A raw space in the JSON text is accepted and gives the same URL as "%20", which lets the
    // decoded form written by toJSON() be read back.
    tolerant.setPrimary(QUrl(QStringLiteral("file:///media/a%20b.mov")));
    QTest::newRow("tolerant parsing") << QVariant(QVariantMap {{"primary", QStringLiteral("file:///media/a b.mov")}})
                                      << tolerant;

    ClipFiles lists;
    lists.setExtraAudio({QUrl(QStringLiteral("file:///a/1.wav")), QUrl(QStringLiteral("file:///a/2.wav"))});
    lists.setExtraData({QUrl(QStringLiteral("file:///d/anc.mxf"))});
    QTest::newRow("lists in order") << QVariant(QVariantMap {
        {"audio", QVariantList {"file:///a/1.wav", "file:///a/2.wav"}}, {"data", QVariantList {"file:///d/anc.mxf"}}})
                                    << lists;

    ClipFiles container;
    container.setContainerType(FileType::mxf());
    QTest::newRow("container by suffix, any case")
        << QVariant(QVariantMap {{"container", QStringLiteral("MXF")}}) << container;

    ClipFiles offset;
    // The value lies above 2147483647, the largest signed 32-bit int, and arrives as a double, the
    // way JSON numbers commonly do.
    offset.setAudioOffset(3000000000u);
    QTest::newRow("offset beyond signed range") << QVariant(QVariantMap {{"audio_offset", 3000000000.0}}) << offset;

    ClipFiles wrongKinds;
    // A list given for the primary file becomes an empty URL, a string given for the audio list
    // becomes an empty list, and the text "many" becomes offset 0. The read as a whole still
    // returns true.
    wrongKinds.setPrimary(QUrl(QString()));
    QTest::newRow("wrong kinds become empty") << QVariant(QVariantMap {{"primary", QVariantList {1, 2}},
        {"audio", QStringLiteral("file:///x.wav")}, {"audio_offset", QStringLiteral("many")}})
                                              << wrongKinds;
}

void TestClipFiles::fromJson()
{
    QFETCH(QVariant, json);
    QFETCH(ClipFiles, expected);

    ClipFiles files;
    QVERIFY(files.fromJSON(json));
    compareSets(files, expected);
}

void TestClipFiles::fromJsonKeepsAbsentKeys()
{
    // Starting from a full set makes the difference visible between a key that is absent and one
    // that is present but empty.
    ClipFiles files = fullSet();
    QVERIFY(files.fromJSON(QVariantMap()));
    compareSets(files, fullSet());

    // Present with an empty list clears; absent keys stay.
    QVERIFY(files.fromJSON(QVariantMap {{"audio", QVariantList()}}));
    QVERIFY(files.extraAudio().isEmpty());
    QCOMPARE(files.extraData(), fullSet().extraData());
    QCOMPARE(files.primary(), fullSet().primary());
    QCOMPARE(files.containerType(), FileType::mxfopatom());
    QCOMPARE(files.audioOffset(), 12u);
    // JSON has no key for this flag, so reading leaves it as the caller set it.
    QVERIFY(!files.isFullSearchAllowed());

    // Present lists replace, never append.
    QVERIFY(files.fromJSON(QVariantMap {{"data", QVariantList {"file:///other.mxf"}}}));
    QCOMPARE(files.extraData(), QList<QUrl>({QUrl(QStringLiteral("file:///other.mxf"))}));
}

void TestClipFiles::audioOffsetOutOfRange_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("warning");

    // Without the range check, -1 would wrap to 4294967295.
    QTest::newRow("negative") << QVariant(-1) << QStringLiteral("ClipFiles::fromJSON: audio offset out of range: -1");
    // One above the largest offset. Wrapping would also give 0, the value expected after
    // rejection, so for this row only the warning tells the two apart. The number needs qlonglong
    // because it does not fit an int.
    QTest::newRow("too large") << QVariant(qlonglong(4294967296LL))
                               << QStringLiteral("ClipFiles::fromJSON: audio offset out of range: 4294967296");
}

// An offset that does not fit the unsigned field must not wrap into a huge frame count.
void TestClipFiles::audioOffsetOutOfRange()
{
    QFETCH(QVariant, value);
    QFETCH(QString, warning);

    ClipFiles files;
    // Starting at 7 shows that a rejected value resets the offset to 0 instead of leaving the old
    // one in place.
    files.setAudioOffset(7);
    MessageCapture capture;
    QVERIFY(files.fromJSON(QVariantMap {{"audio_offset", value}}));
    QCOMPARE(files.audioOffset(), 0u);
    // Comparing the whole list also proves that there is exactly one warning.
    QCOMPARE(capture.warnings(), QStringList {warning});
}

void TestClipFiles::jsonRoundTrip_data()
{
    QTest::addColumn<ClipFiles>("files");

    QTest::newRow("default") << ClipFiles();
    QTest::newRow("everything") << fullSet();

    ClipFiles odd;
    // '#', '?' and the brackets have a meaning in URLs, so they must be escaped to survive as
    // parts of a file name.
    odd.setPrimaryFromLocalFile(QStringLiteral("/Volumes/Ünïcode/clip [1] #2?.mov"));
    // Here "%20" is three literal characters of the file name. Decoding once too often would yield
    // "a b.wav", a different file.
    odd.setExtraAudioFromLocalFiles({QStringLiteral("/tmp/a%20b.wav")});
    odd.setContainerType(FileType::mov());
    QTest::newRow("odd characters in paths") << odd;

    ClipFiles remote;
    // "%2B" must not become a bare '+', since servers commonly read '+' in a query as a space and
    // the token would change.
    remote.setPrimary(QUrl(QStringLiteral("https://host:8443/path/file.mp4?token=a%2Bb&x=1")));
    QTest::newRow("remote with query") << remote;
}

void TestClipFiles::jsonRoundTrip()
{
    QFETCH(ClipFiles, files);

    ClipFiles read;
    QVERIFY(read.fromJSON(throughJsonText(files.toJSON())));

    // The full-pass flag is not part of the JSON: it comes back true.
    ClipFiles expected = files;
    expected.setIsFullSearchAllowed(true);
    compareSets(read, expected);
    // Comparing the decoded path as well checks what a caller would open. For the remote row both
    // sides are empty.
    QCOMPARE(read.primary().toLocalFile(), files.primary().toLocalFile());
}

void TestClipFiles::dataStreamRoundTrip_data()
{
    QTest::addColumn<ClipFiles>("files");

    QTest::newRow("default") << ClipFiles();
    QTest::newRow("everything, no full pass") << fullSet();

    ClipFiles tiff;
    tiff.setContainerType(FileType::tiff());
    tiff.setAudioOffset(4294967295u);
    QTest::newRow("image type, largest offset") << tiff;
}

void TestClipFiles::dataStreamRoundTrip()
{
    QFETCH(ClipFiles, files);

    QByteArray bytes;
    {
        // The inner scope ends the writer before the bytes are read back.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << files;
    }
    QDataStream in(bytes);
    // The target starts full, so the default row passes only if reading overwrites old values with
    // empty ones.
    ClipFiles read = fullSet();
    // fullSet() has this flag off; turning it on means that the row without full pass can only get
    // false from the stream.
    read.setIsFullSearchAllowed(true);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    // Nothing may be left over: unread bytes would shift whatever follows the set in a longer
    // stream.
    QVERIFY(in.atEnd());
    compareSets(read, files);
}

void TestClipFiles::truncatedStreamLeavesSet()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << fullSet();
    }
    // Only the tail is missing, so the read fails late, after the primary URL has been read. The
    // set must still keep its old values and not end up half filled.
    bytes.chop(3);
    QDataStream in(bytes);
    ClipFiles read;
    read.setPrimary(QUrl(QStringLiteral("file:///kept.mov")));
    in >> read;
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
    QCOMPARE(read.primary(), QUrl(QStringLiteral("file:///kept.mov")));
    QVERIFY(read.extraAudio().isEmpty());
    QVERIFY(read.containerType().isNull());
}

void TestClipFiles::hugeListCountIsNotTrusted()
{
    // A list count of nearly 2^31 with no elements behind it: the read fails at the first
    // missing element instead of reserving room for them all.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // These bytes imitate the start of a streamed set: the primary URL, then a 32-bit count
        // for the first list, here 2147483632.
        out << QUrl(QStringLiteral("file:///a.mxf")) << quint32(0x7ffffff0);
    }
    QDataStream in(bytes);
    ClipFiles read;
    read.setPrimary(QUrl(QStringLiteral("file:///kept.mov")));
    in >> read;
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
    QCOMPARE(read.primary(), QUrl(QStringLiteral("file:///kept.mov")));
}

void TestClipFiles::variantAndMetaType()
{
    // Qt writes a custom type into a variant stream by name, so this exact name has to lead back
    // to the same type id when the stream is read.
    QCOMPARE(QMetaType::type("Media::ClipFiles"), qMetaTypeId<ClipFiles>());

    // Variants of the type stream through the registered operators.
    const QVariant read = streamedVariant(QVariant::fromValue(fullSet()));
    QCOMPARE(read.userType(), qMetaTypeId<ClipFiles>());
    compareSets(read.value<ClipFiles>(), fullSet());
}

void TestClipFiles::debugForm()
{
    MessageCapture capture;
    qDebug() << fullSet();
    qDebug() << ClipFiles();
    const QStringList lines = capture.debugs();
    // Each set must print as a single message, so that index 0 is the full set and index 1 the
    // default one.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).contains(QStringLiteral("clip 01.mxf")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(0).contains(QStringLiteral("mxfopatom")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(0).contains(QStringLiteral("audio offset 12")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(0).contains(QStringLiteral("no full pass")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("ClipFiles(")), qPrintable(lines.at(1)));
}

// Runs without a GUI application. The generated moc code is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestClipFiles)
#include "tst_clipfiles.moc"

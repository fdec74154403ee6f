// The preferred editing application and what it could open, the marker palettes and Premiere
// Pro's colour codes, the preferred FCP version with the writer it makes, the interchange
// records' times and values, and the guard that writes Premiere Pro files as FCP 7.
#include "interchange/nle/FCPData.h"
#include "interchange/nle/InterchangeFormat5to7.h"
#include "interchange/nle/InterchangeFormatX.h"
#include "interchange/nle/NLE.h"
#include "interchange/nle/PremiereProGuard.h"

#include <QtTest>

#include <memory>

using namespace NLE::FCP::InterchangeFormat;

namespace {

const QColor orange(QStringLiteral("orange"));

const Media::FrameRate rate25(Media::FrameRate::Rate25);

Media::Timecode tc(int seconds, int frames = 0)
{
    return Media::Timecode(10, 0, seconds, frames, rate25);
}

// A subclip of 10:00:02:00 to 10:00:04:00 in a master of 10:00:00:00 to 10:00:10:00.
FCPClipData clip(bool forPremiere, bool valid = true)
{
    FCPClipData data;
    data.masterName = QStringLiteral("Interview");
    data.fallbackName = QStringLiteral("Interview");
    data.masterStart = valid ? tc(0) : Media::Timecode();
    data.masterEnd = tc(10);
    data.subIn = tc(2);
    data.subOut = tc(4);
    data.forPremiere = forPremiere;
    return data;
}

FCPMultiClipData multiClip(const QList<FCPClipData> &clips)
{
    FCPMultiClipData data;
    data.name = QStringLiteral("Angles");
    data.clips = clips;
    return data;
}

FCPSequenceData sequence(const QList<FCPClipData> &clips, bool forPremiere)
{
    FCPSequenceData data;
    data.name = QStringLiteral("Cut");
    data.clips = clips;
    data.forPremiere = forPremiere;
    return data;
}

FCPBinEntry clipEntry(const FCPClipData &clip)
{
    FCPBinEntry entry;
    entry.clip = clip;
    return entry;
}

FCPBinData bin(const QList<FCPBinEntry> &entries, const QList<FCPBinData> &children = {})
{
    FCPBinData data;
    data.name = QStringLiteral("Bin");
    data.entries = entries;
    data.bins = children;
    return data;
}

enum GuardCase {
    PremiereClip,
    PremiereWholeClip,
    ClipNotForPremiere,
    InvalidPremiereClip,
    MultiClipSecondAngle,
    MultiClipNoPremiereAngle,
    EmptyMultiClip,
    PremiereSequence,
    EmptyPremiereSequence,
    SequenceNotForPremiere,
    PremiereMultiClipSequence,
    EmptyPremiereMultiClipSequence,
    MultiClipSequenceNotForPremiere,
    BinWithPremiereClip,
    BinWithPremiereMultiClip,
    BinWithPremiereSequence,
    BinWithEmptyPremiereSequence,
    BinWithPremiereClipInGrandchild,
    BinWithoutPremiereItem,
    EmptyBin,
};

bool isFinalCut7Writer()
{
    return dynamic_cast<NLE::FCP::InterchangeFormat5to7 *>(NLE::FCP::IInterchangeFormat::instance());
}

bool isFinalCutXWriter()
{
    return dynamic_cast<NLE::FCP::InterchangeFormatX *>(NLE::FCP::IInterchangeFormat::instance());
}

std::unique_ptr<PremiereProGuard> guardFor(GuardCase which)
{
    FCPClipData whole = clip(true);
    whole.isMaster = true;
    whole.subIn = Media::Timecode();
    whole.subOut = Media::Timecode();
    FCPMultiClipSequenceData multiSequence;
    multiSequence.forPremiere = true;
    multiSequence.multiClips = {multiClip({clip(true)})};
    FCPBinEntry premiereMulti;
    premiereMulti.multiClip = multiClip({clip(false), clip(true)});
    FCPBinEntry premiereSequence;
    premiereSequence.sequence = sequence({clip(false)}, true);
    FCPBinEntry emptySequence;
    emptySequence.sequence = sequence({}, true);

    switch (which) {
    case PremiereClip:
        return std::make_unique<PremiereProGuard>(clip(true));
    case PremiereWholeClip:
        return std::make_unique<PremiereProGuard>(whole);
    case ClipNotForPremiere:
        return std::make_unique<PremiereProGuard>(clip(false));
    case InvalidPremiereClip:
        return std::make_unique<PremiereProGuard>(clip(true, false));
    case MultiClipSecondAngle:
        return std::make_unique<PremiereProGuard>(multiClip({clip(true, false), clip(true)}));
    case MultiClipNoPremiereAngle:
        return std::make_unique<PremiereProGuard>(multiClip({clip(false), clip(true, false)}));
    case EmptyMultiClip:
        return std::make_unique<PremiereProGuard>(multiClip({}));
    case PremiereSequence:
        return std::make_unique<PremiereProGuard>(sequence({clip(false)}, true));
    case EmptyPremiereSequence:
        return std::make_unique<PremiereProGuard>(sequence({}, true));
    case SequenceNotForPremiere:
        return std::make_unique<PremiereProGuard>(sequence({clip(true)}, false));
    case PremiereMultiClipSequence:
        return std::make_unique<PremiereProGuard>(multiSequence);
    case EmptyPremiereMultiClipSequence:
        multiSequence.multiClips.clear();
        return std::make_unique<PremiereProGuard>(multiSequence);
    case MultiClipSequenceNotForPremiere:
        multiSequence.forPremiere = false;
        return std::make_unique<PremiereProGuard>(multiSequence);
    case BinWithPremiereClip:
        return std::make_unique<PremiereProGuard>(bin({clipEntry(clip(false)), clipEntry(clip(true))}));
    case BinWithPremiereMultiClip:
        return std::make_unique<PremiereProGuard>(bin({premiereMulti}));
    case BinWithPremiereSequence:
        return std::make_unique<PremiereProGuard>(bin({premiereSequence}));
    case BinWithEmptyPremiereSequence:
        return std::make_unique<PremiereProGuard>(bin({emptySequence}));
    case BinWithPremiereClipInGrandchild:
        return std::make_unique<PremiereProGuard>(
            bin({clipEntry(clip(false))}, {bin({}), bin({}, {bin({clipEntry(clip(true))})})}));
    case BinWithoutPremiereItem:
        return std::make_unique<PremiereProGuard>(
            bin({clipEntry(clip(true, false)), emptySequence}, {bin({clipEntry(clip(false))})}));
    case EmptyBin:
        return std::make_unique<PremiereProGuard>(bin({}));
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(GuardCase)

class TestNLE : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void palettes_data();
    void palettes();
    void allMarkerColours();
    void currentNLECouldOpen_data();
    void currentNLECouldOpen();
    void colorToPProColor_data();
    void colorToPProColor();
    void preferredVersionRenewsTheWriter();
    void clipTimes_data();
    void clipTimes();
    void multiClipTimes();
    void guard_data();
    void guard();

private:
};

void TestNLE::initTestCase()
{
    // Before anything sets them.
    QCOMPARE(int(NLE::preferredNLE()), 0);
    QCOMPARE(int(NLE::FCP::preferredVersion()), 10);
}

void TestNLE::cleanup()
{
    NLE::setPreferredNLE(NLE::NoNLE);
    NLE::FCP::setPreferredVersion(NLE::FCP::FCPX);
}

void TestNLE::palettes_data()
{
    QTest::addColumn<int>("preference");
    QTest::addColumn<QList<QColor>>("palette");
    QTest::addColumn<QList<QColor>>("expected");

    const QList<QColor> avid = {Qt::white, Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta, Qt::black};
    const QList<QColor> fcp
        = {Qt::red, orange, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::darkMagenta, Qt::magenta};
    const QList<QColor> premiere = {Qt::green, Qt::red, Qt::magenta, orange, Qt::yellow, Qt::white, Qt::blue, Qt::cyan};
    const QList<QColor> common = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta};

    QTest::newRow("Avid") << 1 << NLE::Avid::markerColours() << avid;
    QTest::newRow("Final Cut Pro") << 2 << NLE::FCP::markerColours() << fcp;
    QTest::newRow("Premiere Pro") << 8 << NLE::PremierePro::markerColours() << premiere;
    QTest::newRow("none: the common colours") << 0 << common << common;
    QTest::newRow("4: the common colours") << 4 << common << common;
    QTest::newRow("16: the common colours") << 16 << common << common;
    QTest::newRow("3: the common colours") << 3 << common << common;
}

void TestNLE::palettes()
{
    QFETCH(int, preference);
    QFETCH(QList<QColor>, palette);
    QFETCH(QList<QColor>, expected);
    QCOMPARE(palette, expected);
    QCOMPARE(NLE::markerColours(NLE::NLEType(preference)), expected);
    NLE::setPreferredNLE(NLE::NLEType(preference));
    QCOMPARE(int(NLE::preferredNLE()), preference);
    QCOMPARE(NLE::markerColours(), expected);
}

void TestNLE::allMarkerColours()
{
    const QList<QColor> expected = {
        Qt::white, Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta, Qt::black, orange, Qt::darkMagenta};
    const QList<QColor> all = NLE::allMarkerColours();
    QCOMPARE(all, expected);
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(all.indexOf(all.at(i)), i);
}

void TestNLE::currentNLECouldOpen_data()
{
    QTest::addColumn<int>("preference");
    QTest::addColumn<QStringList>("suffixes");
    QTest::addColumn<bool>("expected");

    QTest::newRow("none, nothing") << 0 << QStringList() << true;
    QTest::newRow("none, anything") << 0 << QStringList {"xyz"} << true;
    QTest::newRow("4") << 4 << QStringList {"xyz"} << true;
    QTest::newRow("Premiere Pro") << 8 << QStringList() << true;
    QTest::newRow("16") << 16 << QStringList {"mov"} << true;
    QTest::newRow("Avid, mxf") << 1 << QStringList {"mov", "mxf"} << true;
    QTest::newRow("Avid, MXF in capitals") << 1 << QStringList {"MXF"} << false;
    QTest::newRow("Avid, mov") << 1 << QStringList {"mov"} << false;
    QTest::newRow("Final Cut Pro, mov") << 2 << QStringList {"mxf", "mov"} << true;
    QTest::newRow("Final Cut Pro, avi") << 2 << QStringList {"avi"} << true;
    QTest::newRow("Final Cut Pro, mxf") << 2 << QStringList {"mxf"} << false;
    QTest::newRow("3, anything") << 3 << QStringList {"mov", "mxf", "avi"} << false;
    QTest::newRow("32") << 32 << QStringList {"mov"} << false;
}

void TestNLE::currentNLECouldOpen()
{
    QFETCH(int, preference);
    QFETCH(QStringList, suffixes);
    QFETCH(bool, expected);
    NLE::setPreferredNLE(NLE::NLEType(preference));
    QCOMPARE(NLE::currentNLECouldOpen(suffixes), expected);
}

void TestNLE::colorToPProColor_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<quint32>("code");

    QTest::newRow("green") << QColor(Qt::green) << quint32(0);
    QTest::newRow("red") << QColor(Qt::red) << quint32(0xFF362CD2);
    QTest::newRow("magenta") << QColor(Qt::magenta) << quint32(0xFFB18BAF);
    QTest::newRow("orange") << orange << quint32(0xFF246FE9);
    QTest::newRow("yellow") << QColor(Qt::yellow) << quint32(0xFF2BA1D0);
    QTest::newRow("white") << QColor(Qt::white) << quint32(0xFFFFFFFF);
    QTest::newRow("blue") << QColor(Qt::blue) << quint32(0xFFFC8D42);
    QTest::newRow("cyan") << QColor(Qt::cyan) << quint32(0xFFD6F419);
    QTest::newRow("red 1 green 2 blue 3") << QColor(1, 2, 3) << quint32(0xFF030201);
    QTest::newRow("black") << QColor(Qt::black) << quint32(0xFF000000);
    QTest::newRow("dark magenta") << QColor(Qt::darkMagenta) << quint32(0xFF800080);
    QTest::newRow("green in HSV: no table match") << QColor::fromHsv(120, 255, 255) << quint32(0xFF00FF00);
}

void TestNLE::colorToPProColor()
{
    QFETCH(QColor, colour);
    QFETCH(quint32, code);
    QCOMPARE(NLE::PremierePro::colorToPProColor(colour), code);
}

void TestNLE::preferredVersionRenewsTheWriter()
{
    NLE::FCP::setPreferredVersion(6);
    QCOMPARE(int(NLE::FCP::preferredVersion()), 6);
    QVERIFY(isFinalCut7Writer());
    NLE::FCP::setPreferredVersion(10);
    QCOMPARE(int(NLE::FCP::preferredVersion()), 10);
    QVERIFY(isFinalCutXWriter());
}

void TestNLE::clipTimes_data()
{
    QTest::addColumn<bool>("isMaster");
    QTest::addColumn<Media::Timecode>("subIn");
    QTest::addColumn<Media::Timecode>("subOut");
    QTest::addColumn<QString>("clipName");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("subClip");
    QTest::addColumn<Media::Timecode>("start");
    QTest::addColumn<Media::Timecode>("end");
    QTest::addColumn<QString>("name");

    const Media::Timecode none;
    QTest::newRow("subclip") << false << tc(2) << tc(4) << "Answer" << true << true << tc(2) << tc(4) << "Answer";
    QTest::newRow("sub times equal the master's")
        << false << tc(0) << tc(10) << "" << true << false << tc(0) << tc(10) << "Interview";
    QTest::newRow("sub out differs only")
        << false << tc(0) << tc(9) << "" << true << true << tc(0) << tc(9) << "Interview";
    QTest::newRow("whole clip, no sub times")
        << true << none << none << "Whole" << true << false << tc(0) << tc(10) << "Whole";
    QTest::newRow("whole clip, other sub times")
        << true << tc(2) << tc(4) << "" << true << false << tc(0) << tc(10) << "Interview";
    QTest::newRow("no sub in") << false << none << tc(4) << "" << false << true << none << tc(4) << "Interview";
    QTest::newRow("no sub out") << false << tc(2) << none << "" << false << true << tc(2) << none << "Interview";
}

void TestNLE::clipTimes()
{
    QFETCH(bool, isMaster);
    QFETCH(Media::Timecode, subIn);
    QFETCH(Media::Timecode, subOut);
    QFETCH(QString, clipName);
    QFETCH(bool, valid);
    QFETCH(bool, subClip);
    QFETCH(Media::Timecode, start);
    QFETCH(Media::Timecode, end);
    QFETCH(QString, name);

    FCPClipData data = clip(false);
    data.isMaster = isMaster;
    data.subIn = subIn;
    data.subOut = subOut;
    data.clipName = clipName;
    QCOMPARE(data.isValid(), valid);
    QCOMPARE(data.isSubClip(), subClip);
    QCOMPARE(data.start(), start);
    QCOMPARE(data.end(), end);
    QCOMPARE(data.name(), name);
    QCOMPARE(data.masterDuration(), Media::Timecode(0, 0, 10, 0, rate25));
    if (valid)
        QCOMPARE(data.duration().totalFrames(), end.totalFrames() - start.totalFrames());

    // Without master times nothing is valid.
    data.masterEnd = Media::Timecode();
    QVERIFY(!data.isValid());
}

void TestNLE::multiClipTimes()
{
    const FCPMultiClipData none = multiClip({});
    QCOMPARE(none.start(), Media::Timecode(0, 0, 0, 0, Media::FrameRate(1, 1, false)));
    QCOMPARE(none.duration(), Media::Timecode(0, 0, 0, 0, Media::FrameRate(1, 1, false)));

    FCPClipData longer = clip(false);
    longer.subIn = tc(1);
    longer.subOut = tc(8);
    const FCPMultiClipData angles = multiClip({clip(false), longer, clip(false)});
    QCOMPARE(angles.start(), tc(2));
    QCOMPARE(angles.duration(), Media::Timecode(0, 0, 7, 0, rate25));
    QCOMPARE(angles.clips.first().duration(), Media::Timecode(0, 0, 2, 0, rate25));
}

void TestNLE::guard_data()
{
    QTest::addColumn<GuardCase>("record");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("active");

    QTest::newRow("Premiere clip") << PremiereClip << 10 << true;
    QTest::newRow("Premiere whole clip") << PremiereWholeClip << 10 << true;
    QTest::newRow("Premiere clip, version 7") << PremiereClip << 7 << false;
    QTest::newRow("Premiere clip, version 6") << PremiereClip << 6 << false;
    QTest::newRow("clip not for Premiere") << ClipNotForPremiere << 10 << false;
    QTest::newRow("invalid Premiere clip") << InvalidPremiereClip << 10 << false;
    QTest::newRow("multi-clip, second angle") << MultiClipSecondAngle << 10 << true;
    QTest::newRow("multi-clip, no Premiere angle") << MultiClipNoPremiereAngle << 10 << false;
    QTest::newRow("empty multi-clip") << EmptyMultiClip << 10 << false;
    QTest::newRow("Premiere sequence") << PremiereSequence << 10 << true;
    QTest::newRow("Premiere sequence, version 7") << PremiereSequence << 7 << false;
    QTest::newRow("empty Premiere sequence") << EmptyPremiereSequence << 10 << false;
    QTest::newRow("sequence not for Premiere") << SequenceNotForPremiere << 10 << false;
    QTest::newRow("Premiere multi-clip sequence") << PremiereMultiClipSequence << 10 << true;
    QTest::newRow("empty Premiere multi-clip sequence") << EmptyPremiereMultiClipSequence << 10 << false;
    QTest::newRow("multi-clip sequence not for Premiere") << MultiClipSequenceNotForPremiere << 10 << false;
    QTest::newRow("bin, Premiere clip") << BinWithPremiereClip << 10 << true;
    QTest::newRow("bin, Premiere multi-clip") << BinWithPremiereMultiClip << 10 << true;
    QTest::newRow("bin, Premiere sequence") << BinWithPremiereSequence << 10 << true;
    QTest::newRow("bin, empty Premiere sequence") << BinWithEmptyPremiereSequence << 10 << false;
    QTest::newRow("bin, Premiere clip in a grandchild") << BinWithPremiereClipInGrandchild << 10 << true;
    QTest::newRow("bin, Premiere clip in a grandchild, version 5") << BinWithPremiereClipInGrandchild << 5 << false;
    QTest::newRow("bin without Premiere item") << BinWithoutPremiereItem << 10 << false;
    QTest::newRow("empty bin") << EmptyBin << 10 << false;
}

void TestNLE::guard()
{
    QFETCH(GuardCase, record);
    QFETCH(int, version);
    QFETCH(bool, active);
    NLE::FCP::setPreferredVersion(version);
    const bool xWriter = isFinalCutXWriter();
    {
        const std::unique_ptr<PremiereProGuard> guard = guardFor(record);
        QVERIFY(guard);
        QCOMPARE(int(NLE::FCP::preferredVersion()), active ? 7 : version);
        // Switching to 7 makes the FCP 7 writer.
        QCOMPARE(isFinalCutXWriter(), active ? false : xWriter);
        if (active)
            QVERIFY(isFinalCut7Writer());
    }
    QCOMPARE(int(NLE::FCP::preferredVersion()), version);
    QCOMPARE(isFinalCutXWriter(), xWriter);
}

QTEST_MAIN(TestNLE)
#include "tst_nle.moc"

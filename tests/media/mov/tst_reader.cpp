// The movie reader and the track reading over small hand-made movies: movie headers and their
// times, the kinds of tracks and why tracks are refused, compressed movie headers and their
// limits, and the XML text of "meta" atoms.
#include "media/mov/Reader.h"

#include "AtomBytes.h"
#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QtTest>

#include <zlib.h>

using namespace AtomBytes;

namespace {

// A version 0 header. The one time given fills both the creation and the modification field, and 0
// stands for no time. The defaults make a movie of two seconds: 1200 units at 600 a second. The 80
// zero bytes fill out the fields after the duration, which these tests do not look at.
QByteArray mvhd(quint32 timescale = 600, quint32 duration = 1200, quint32 created = 0)
{
    return atom(
        "mvhd", full() + be32(created) + be32(created) + be32(timescale) + be32(duration) + QByteArray(80, '\0'));
}

QByteArray tkhd(quint32 trackId = 1)
{
    // Version 0 with flags 0xf and a duration of 100. After 16 bytes of zeros comes the identity
    // matrix of nine values, where 0x10000 is 1.0 in 16.16 and 0x40000000 is 1.0 in 2.30 fixed
    // point. The last two zeros are width and height.
    return atom("tkhd",
        full(0, 0xf) + be32(0) + be32(0) + be32(trackId) + be32(0) + be32(100) + QByteArray(16, '\0') + be32(0x10000)
            + be32(0) + be32(0) + be32(0) + be32(0x10000) + be32(0) + be32(0) + be32(0) + be32(0x40000000) + be32(0)
            + be32(0));
}

// The subtype must be four bytes, as the fields after it have fixed places. It matters to the
// reader where the media header in "minf" does not settle the kind, as with "gmhd".
QByteArray hdlr(const QByteArray &subtype)
{
    return atom("hdlr", full() + QByteArray("mhlr") + subtype + QByteArray(12, '\0'));
}

QByteArray mdhd(quint32 timescale = 25)
{
    // The duration of 4 units matches the four samples of one unit in stbl(). At the default scale
    // of 25 that is 0.16 seconds.
    return atom("mdhd", full() + be32(0) + be32(0) + be32(timescale) + be32(4) + be32(0));
}

// Four samples of one unit, ten bytes each, from byte 100.
QByteArray stbl(const QByteArray &description)
{
    // All samples share one chunk: "stsc" says that from chunk 1 on there are four samples to a
    // chunk, of description 1, and "stco" has the single offset 100. So the last sample lies at
    // 100 + 3 * 10 = 130.
    return atom("stbl",
        atom("stsd", stsd({description})) + atom("stts", table({{4, 1}})) + atom("stsc", table({{1, 4, 1}}))
            + atom("stsz", stsz(10, 4)) + atom("stco", table({{100}})));
}

QByteArray videoDescription()
{
    // The fields are at fixed places: 16 bytes before the size of 64 by 48, then 46 bytes up to
    // the depth of 24. The closing 0xffff is -1, for no colour table.
    return stsdEntry(
        "avc1", be16(0) + QByteArray(14, '\0') + be16(64) + be16(48) + QByteArray(46, '\0') + be16(24) + be16(0xffff));
}

QByteArray soundDescription()
{
    // Version 0, two channels of 16 bits. The rate is 16.16 fixed point, and 48000 << 16 is
    // 3145728000, which fits 32 bits only without a sign, hence the "u".
    return stsdEntry("twos", be16(0) + be16(0) + be32(0) + be16(2) + be16(16) + be16(0) + be16(0) + be32(48000u << 16));
}

QByteArray tmcdDescription()
{
    // Time scale 25 and frame duration 1, so 25 frames a second, repeated as a single byte in the
    // count of frames. The cast to char makes it one byte with the value 25 and not text.
    return stsdEntry("tmcd", be32(0) + be32(0) + be32(25) + be32(1) + QByteArray(1, char(25)) + QByteArray(3, '\0'));
}

QByteArray minf(const QByteArray &header, const QByteArray &description)
{
    // The header atom has to come first, since the reader takes the kind of track from the first
    // child of "minf": with "dinf" in front, the "unknown kind" row gets a track ignored as type
    // "dinf". The data reference table is left with no entries.
    return atom("minf", header + atom("dinf", atom("dref", full() + be32(0))) + stbl(description));
}

QByteArray videoTrak(quint32 trackId = 1)
{
    return atom("trak",
        tkhd(trackId)
            + atom("mdia",
                mdhd() + hdlr("vide") + minf(atom("vmhd", full(0, 1) + QByteArray(8, '\0')), videoDescription())));
}

// The ID is fixed at 2, and that of the timecode track at 3, so that one movie can hold both
// beside a video track with the default ID of 1.
QByteArray soundTrak()
{
    return atom("trak",
        tkhd(2) + atom("mdia", mdhd(48000) + hdlr("soun") + minf(atom("smhd", full() + be32(0)), soundDescription())));
}

QByteArray timecodeTrak()
{
    return atom("trak",
        tkhd(3)
            + atom("mdia",
                mdhd() + hdlr("tmcd") + minf(atom("gmhd", atom("tmcd", atom("tcmi", full()))), tmcdDescription())));
}

// A movie of the "moov" contents, after an "ftyp".
QByteArray movie(const QByteArray &moovContents)
{
    // The "ftyp" takes 20 bytes with its atom header, so the contents of "moov" start at byte 28
    // of the file.
    return atom("ftyp", "qt  " + be32(0x200) + "qt  ") + atom("moov", moovContents);
}

// Keeps the bytes and the reader over them alive together, as the reader is given a pointer to the
// buffer.
struct Read
{
    explicit Read(const QByteArray &bytes)
        : device(bytes)
        , reader(&device.buffer)
    {
    }
    // Must stay declared before the reader: members are built in this order and destroyed in
    // reverse, so the buffer exists for as long as the reader may use it.
    BufferDevice device;
    Mov::Reader reader;
};

// Qt's compressed form of the bytes, as "cmvd" holds them.
QByteArray compressed(const QByteArray &bytes, quint32 stated)
{
    // compressBound gives the largest size the result can have, so the buffer cannot prove too
    // small. compress then sets the real size, to which the buffer is cut.
    QByteArray out(int(compressBound(uLong(bytes.size()))), Qt::Uninitialized);
    uLongf size = uLongf(out.size());
    compress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(bytes.constData()),
        uLong(bytes.size()));
    out.truncate(int(size));
    // The stated length goes in front of the zlib stream as four bytes. It is the caller's to
    // choose, so that a test can make it differ from the real length.
    return be32(stated) + out;
}

QByteArray cmov(const QByteArray &type, const QByteArray &cmvd)
{
    return atom("cmov", atom("dcom", type) + atom("cmvd", cmvd));
}

// A device whose bytes past the prefix are zeros, as large as it says, with nothing stored.
class ZerosDevice : public QIODevice
{
public:
    // The size counts the prefix too. A movie of gigabytes can thus be tested with just its atom
    // headers in memory.
    ZerosDevice(const QByteArray &prefix, qint64 size)
        : m_prefix(prefix)
        , m_size(size)
    {
        // Unbuffered, so that the position is where readData reads.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return m_size; }
    bool isSequential() const override { return false; }

protected:
    // pos() stays the same during the call, as QIODevice moves it on after the return, so pos() +
    // i is the place in the file of each byte. The cut to what is left before m_size makes a read
    // at the end give 0 bytes.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, m_size - pos());
        // Bytes are made one by one, so the cost grows with what is read and not with the stated
        // size. A test on a huge device stays quick only while the reader skips the sample data.
        for (qint64 i = 0; i < n; ++i)
            data[i] = pos() + i < m_prefix.size() ? m_prefix[int(pos() + i)] : '\0';
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_prefix;
    qint64 m_size;
};

// Lists the tracks by kind and not in file order: video, sound, timecode, then captions. The
// number is the track's position among all "trak" atoms, from 0, so gaps show which ones were
// dropped. No tracks give an empty string.
QString kinds(const Mov::Reader &reader)
{
    QStringList list;
    for (const Mov::Track *t : reader.videoTracks())
        list << QString("video %1").arg(t->index());
    for (const Mov::Track *t : reader.audioTracks())
        list << QString("sound %1").arg(t->index());
    for (const Mov::Track *t : reader.timecodeTracks())
        list << QString("tmcd %1").arg(t->index());
    for (const Mov::Track *t : reader.captionTracks())
        list << QString("caption %1").arg(t->index());
    return list.join(", ");
}

} // namespace

// Qt Test runs each slot once, or once for each row where a slot of the same name with "_data"
// fills a table. Expected warnings are compared as whole lists, so an extra message or another
// order fails a test as well.
class TestReader : public QObject
{
    Q_OBJECT

private slots:
    void noMovie();
    void movieTimes_data();
    void movieTimes();
    void trackKinds();
    void tracksBeforeTheHeader();
    void trackReading_data();
    void trackReading();
    void compressedHeaders_data();
    void compressedHeaders();
    void compressedHeaderLimits();
    void metaXml();
    void tracksWaitingForFragments();
    void dataOffsetsPast2GiB();
    void longRunsOfAlikeSamples();
};

namespace {

// What a reader that found no track says last.
const QString NoMoov = QStringLiteral("Mov::Reader: no movie header (\"moov\") in the file, so no track");
// Expected where "moov" was found but no "trak" came up in it. If tracks were there but came
// without a usable "mvhd", the reader says so with another message, as tracksBeforeTheHeader()
// shows.
const QString NoTrak = QStringLiteral("Mov::Reader: the movie header (\"moov\") holds no track");

} // namespace

void TestReader::noMovie()
{
    MessageCapture capture;
    Read read(atom("ftyp", "qt  " + be32(0x200)) + atom("mdat", "data"));
    QCOMPARE(kinds(read.reader), QString());
    QCOMPARE(read.reader.movieTimescale(), 0);
    QCOMPARE(read.reader.movieDuration(), 0);
    QVERIFY(!read.reader.creationTime().isValid());
    QVERIFY(!read.reader.modificationTime().isValid());
    QVERIFY(read.reader.userDataName().isNull());
    QVERIFY(read.reader.userDataTrk().isNull());
    QVERIFY(read.reader.userDataCmt().isNull());
    QCOMPARE(read.reader.metaXml(), QByteArray());
    QCOMPARE(capture.warnings(), QStringList {NoMoov});
    // refusals() holds the same text without the class name in front: "Mov::Reader: " is 13
    // characters long.
    QCOMPARE(read.reader.refusals(), QStringList {NoMoov.mid(13)});

    // A reader without a device is allowed and simply has no tracks.
    Mov::Reader none(nullptr);
    QCOMPARE(kinds(none), QString());
}

void TestReader::movieTimes_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("created");
    QTest::addColumn<int>("timescale");
    QTest::addColumn<qint64>("duration");

    // Ends right after the duration, without the 80 bytes that mvhd() adds, so these rows also
    // show that the reader does not need the rest of the header.
    const auto v0 = [](quint32 seconds) { return full() + be32(seconds) + be32(0) + be32(600) + be32(1200); };
    QTest::newRow("no time") << v0(0) << "" << 600 << qint64(1200);
    QTest::newRow("one second") << v0(1) << "1904-01-01T00:00:01Z" << 600 << qint64(1200);
    // Times count seconds from the start of 1904 in UTC. This value and the next have the top bit
    // set, so they would turn negative if read as signed 32-bit numbers.
    QTest::newRow("2^31 seconds") << v0(0x80000000u) << "1972-01-19T03:14:08Z" << 600 << qint64(1200);
    QTest::newRow("2^32 - 1 seconds") << v0(0xffffffffu) << "2040-02-06T06:28:15Z" << 600 << qint64(1200);
    // Version 1 has times and duration of 64 bits, while the time scale stays at 32. The time is
    // 2^32 + 5, six seconds after the row above, and the duration too needs more than 32 bits.
    QTest::newRow("version 1") << full(1) + be64(Q_UINT64_C(0x100000005)) + be64(0) + be32(90000)
            + be64(Q_UINT64_C(0x300000000))
                               << "2040-02-06T06:28:21Z" << 90000 << Q_INT64_C(0x300000000);
    // Only the time is given up here: an unusable date leaves the time scale and the duration as
    // read.
    QTest::newRow("version 1, past the year 9999")
        << full(1) + be64(Q_UINT64_C(1) << 62) + be64(0) + be32(600) + be64(0) << "" << 600 << qint64(0);
    // The contents end before the duration, which fails the whole header: even the 600 that was
    // there is not kept. "none" sets this apart from the empty string, which is a good header
    // without a usable time.
    QTest::newRow("too short") << full() + be32(1) + be32(1) + be32(600) << "none" << 0 << qint64(0);
}

void TestReader::movieTimes()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, created);
    QFETCH(int, timescale);
    QFETCH(qint64, duration);

    MessageCapture capture;
    Read read(movie(atom("mvhd", contents)));
    QCOMPARE(read.reader.movieTimescale(), timescale);
    QCOMPARE(read.reader.movieDuration(), duration);
    if (created.isEmpty() || created == "none") {
        QVERIFY(!read.reader.creationTime().isValid());
    } else {
        QCOMPARE(read.reader.creationTime().toString(Qt::ISODate), created);
        QCOMPARE(read.reader.creationTime().timeSpec(), Qt::UTC);
    }
    // None of these movies has a track, so NoTrak ends each list. A failed header adds the message
    // of the read that ran out of bytes.
    const QStringList expected
        = created == "none" ? QStringList {"Reader: at end of section", NoTrak} : QStringList {NoTrak};
    QCOMPARE(capture.warnings(), expected);
}

void TestReader::trackKinds()
{
    // Tracks in lists by kind; one of no known kind is not kept, but it has its position.
    const QByteArray unknown
        = atom("trak", tkhd(9) + atom("mdia", mdhd() + hdlr("text") + atom("minf", atom("stbl", ""))));
    MessageCapture capture;
    Read read(movie(mvhd() + videoTrak() + unknown + soundTrak() + timecodeTrak() + videoTrak(5)));
    // The unknown track was at position 1, so the sound track has 2 and the last video track 4,
    // though it is second in its list.
    QCOMPARE(kinds(read.reader), QString("video 0, video 4, sound 2, tmcd 3"));
    QCOMPARE(read.reader.videoTracks().at(1)->trackId(), 5u);
    QCOMPARE(capture.warnings(), QStringList());
    // A kind the reader does not know is a debug message and no warning. It names "stbl" because
    // that is the first child of this "minf".
    QCOMPARE(capture.debugs(), QStringList {"Mov::Track: ignored track - unknown type \"stbl\""});
}

void TestReader::tracksBeforeTheHeader()
{
    // A track before the movie header is lost, but counts its position; a failed header
    // replaces a good one.
    MessageCapture capture;
    Read read(movie(videoTrak() + mvhd() + soundTrak()));
    // The video track at position 0 is gone, and the sound track keeps position 1.
    QCOMPARE(kinds(read.reader), QString("sound 1"));
    QCOMPARE(capture.warnings(), QStringList {"Mov::Reader: can't read track before have header"});

    capture.clear();
    // The second "mvhd" has nothing after its version and flags. It fails, and the time scale of
    // 600 from the first goes back to 0, so the track after it counts as having no header before
    // it.
    Read replaced(movie(mvhd() + atom("mvhd", full()) + videoTrak()));
    QCOMPARE(kinds(replaced.reader), QString());
    QCOMPARE(replaced.reader.movieTimescale(), 0);
    QCOMPARE(capture.warnings(),
        (QStringList {"Reader: at end of section", "Mov::Reader: can't read track before have header",
            "Mov::Reader: the movie header (\"moov\") has no usable \"mvhd\" before its tracks"}));
    QCOMPARE(replaced.reader.refusals(),
        (QStringList {"track 1 not read", "the movie header (\"moov\") has no usable \"mvhd\" before its tracks"}));
}

void TestReader::trackReading_data()
{
    QTest::addColumn<QByteArray>("trak");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("debugs");

    const QByteArray vmhd = atom("vmhd", full(0, 1) + QByteArray(8, '\0'));
    const QByteArray videoMinf = minf(vmhd, videoDescription());
    // One entry: 1200 movie units from media time 0 at rate 1.0.
    const QByteArray elst = atom("elst", full() + be32(1) + be32(1200) + be32(0) + be32(0x10000));
    QTest::newRow("video") << videoTrak() << "video" << QStringList() << QStringList();
    QTest::newRow("with an edit list") << atom(
        "trak", tkhd() + atom("edts", elst) + atom("mdia", mdhd() + hdlr("vide") + videoMinf))
                                       << "video" << QStringList() << QStringList();
    // From here on most rows leave out or spoil one part of a track that is otherwise good, so
    // that the message can be put down to that part.
    QTest::newRow("no mdia") << atom("trak", tkhd()) << "null" << QStringList {"Mov::Track: no mdia atom found"}
                             << QStringList();
    // The 18 bytes cover the two times, the ID and a reserved field, 16 in all, and leave 2 for a
    // duration that needs 4.
    QTest::newRow("no tkhd duration") << atom(
        "trak", atom("tkhd", full() + QByteArray(18, '\0')) + atom("mdia", mdhd() + hdlr("vide") + videoMinf))
                                      << "null" << QStringList {"Reader: at end of section"} << QStringList();
    // Unlike the duration, the matrix can be missing without loss of the track. The numbers count
    // from the start of "trak": the contents of "tkhd" run from 16 to 60, the matrix would start
    // at 16 + 40 = 56, and just 4 of its 36 bytes are there.
    QTest::newRow("tkhd without its matrix")
        << atom("trak", atom("tkhd", full() + QByteArray(40, '\0')) + atom("mdia", mdhd() + hdlr("vide") + videoMinf))
        << "video" << QStringList {"Reader::readBytes - not enough bytes in section want 36 at 56 end 60"}
        << QStringList();
    // A track without "edts" is fine, but once the atom is there it must hold a usable "elst", or
    // the track is refused.
    QTest::newRow("edts without elst") << atom(
        "trak", tkhd() + atom("edts", atom("free", "")) + atom("mdia", mdhd() + hdlr("vide") + videoMinf))
                                       << "null" << QStringList {"Mov::Track: edit atom with no elst"} << QStringList();
    QTest::newRow("elst of no entries") << atom(
        "trak", tkhd() + atom("edts", atom("elst", full() + be32(0))) + atom("mdia", mdhd() + hdlr("vide") + videoMinf))
                                        << "null" << QStringList {"Mov::EditList: bad entry count 0"} << QStringList();
    QTest::newRow("no mdhd") << atom("trak", tkhd() + atom("mdia", hdlr("vide") + videoMinf)) << "null"
                             << QStringList {"Mov::Track: missing minf or mdhd"} << QStringList();
    QTest::newRow("no minf") << atom("trak", tkhd() + atom("mdia", mdhd() + hdlr("vide"))) << "null"
                             << QStringList {"Mov::Track: missing minf or mdhd"} << QStringList();
    QTest::newRow("unknown kind") << atom("trak",
        tkhd() + atom("mdia", mdhd() + hdlr("vide") + atom("minf", atom("dinf", "") + stbl(videoDescription()))))
                                  << "null" << QStringList()
                                  << QStringList {"Mov::Track: ignored track - unknown type \"dinf\""};
    QTest::newRow("no stbl") << atom("trak", tkhd() + atom("mdia", mdhd() + hdlr("vide") + atom("minf", vmhd)))
                             << "null" << QStringList {"Mov::Track: no stbl found"} << QStringList();
    QTest::newRow("no sample description") << atom("trak",
        tkhd() + atom("mdia", mdhd() + hdlr("vide") + atom("minf", vmhd + atom("stbl", atom("stts", table({{4, 1}}))))))
                                           << "null" << QStringList {"Reader: at end of section"} << QStringList();
    // The description holds just its 2 bytes of version, so the skip of the next 14 fails. The
    // positions in this message count from the start of the description's own data, not from
    // "trak".
    QTest::newRow("description refused by its kind")
        << atom("trak", tkhd() + atom("mdia", mdhd() + hdlr("vide") + minf(vmhd, stsdEntry("avc1", be16(0))))) << "null"
        << QStringList {"Reader::skipBytes - not enough bytes in section want 14 at 2 end 2"} << QStringList();
    // "gmhd": a "tmcd" child, or else the handler's subtype, makes a timecode track.
    const QByteArray gmhd = atom("gmhd", atom("gmin", full()));
    QTest::newRow("timecode by handler") << atom(
        "trak", tkhd() + atom("mdia", mdhd() + hdlr("tmcd") + minf(gmhd, tmcdDescription())))
                                         << "tmcd" << QStringList() << QStringList();
    // The order matters: the subtype has to be known when "minf" is read, because "gmhd" alone
    // does not tell the kind. The same atoms as in the row above give no track here, and no
    // message either.
    QTest::newRow("handler after minf") << atom(
        "trak", tkhd() + atom("mdia", mdhd() + minf(gmhd, tmcdDescription()) + hdlr("tmcd")))
                                        << "null" << QStringList() << QStringList();
    QTest::newRow("captions") << atom(
        "trak", tkhd() + atom("mdia", mdhd() + hdlr("clcp") + minf(gmhd, stsdEntry("c608"))))
                              << "caption" << QStringList() << QStringList();
    // A scale of 0 cannot turn units into seconds. The track is refused in two steps: the check of
    // the scale speaks first, then the set-up that needed the timings.
    QTest::newRow("timing fails") << atom("trak",
        tkhd()
            + atom("mdia",
                atom("mdhd", full() + be32(0) + be32(0) + be32(0) + be32(4) + be32(0)) + hdlr("vide") + videoMinf))
                                  << "null"
                                  << QStringList {"Mov::Track: bad media time scale 0",
                                         "Mov::Track::init: failed to get timings"}
                                  << QStringList();
}

void TestReader::trackReading()
{
    QFETCH(QByteArray, trak);
    QFETCH(QString, kind);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, debugs);

    // The trak's contents alone, as the movie reader hands them over.
    MessageCapture capture;
    BufferDevice device(trak);
    // Skips the 8 bytes of the atom header, while positions in messages still count from the start
    // of "trak". The last argument is the track's position, checked at the end.
    const auto track
        = Mov::Track::readFromTrak(Binary::Reader::bigEndian(&device.buffer).subReader(8, trak.size() - 8), 600, 0, 3);
    QString found = "null";
    // A sound track would come out as "other", which no row expects. "null" stands for a refused
    // track.
    if (track)
        found = track->isVideo() ? "video" : track->isTimecode() ? "tmcd" : track->isCaption() ? "caption" : "other";
    QCOMPARE(found, kind);
    QCOMPARE(capture.warnings(), warnings);
    QCOMPARE(capture.debugs(), debugs);
    if (track)
        QCOMPARE(track->index(), 3);
}

void TestReader::compressedHeaders_data()
{
    QTest::addColumn<QByteArray>("moovContents");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QStringList>("warnings");

    // What is compressed is a whole "moov" atom with its header, and it goes into the "cmov" of an
    // outer "moov".
    const QByteArray inner = atom("moov", mvhd() + videoTrak() + soundTrak());
    QTest::newRow("zlib") << cmov("zlib", compressed(inner, quint32(inner.size()))) << "video 0, sound 1"
                          << QStringList();
    // The stated length only sizes the first buffer, whatever it says.
    QTest::newRow("stated length 4 GiB") << cmov("zlib", compressed(inner, 0xffffffffu)) << "video 0, sound 1"
                                         << QStringList();
    QTest::newRow("stated length 0") << cmov("zlib", compressed(inner, 0)) << "video 0, sound 1" << QStringList();
    QTest::newRow("other compression") << cmov("abcd", compressed(inner, quint32(inner.size()))) << ""
                                       << QStringList {"Mov::Reader: unknown compression type \"abcd\"", NoTrak};
    // Without "dcom" the type is empty, and zlib is not assumed.
    QTest::newRow("no dcom") << atom("cmov", atom("cmvd", compressed(inner, quint32(inner.size())))) << ""
                             << QStringList {"Mov::Reader: unknown compression type \"\"", NoTrak};
    QTest::newRow("not zlib") << cmov("zlib", be32(100) + "not a zlib stream") << ""
                              << QStringList {"Mov::Reader: couldn't uncompress cmvd data", NoTrak};
    // The 40 bytes are the stated length and 36 bytes of the stream. What could be inflated from
    // them is thrown away, not read as a partial header.
    QTest::newRow("stream cut short") << cmov("zlib", compressed(inner, quint32(inner.size())).left(40)) << ""
                                      << QStringList {"Mov::Reader: couldn't uncompress cmvd data", NoTrak};
    // A compressed header inside the inflated one is not inflated: it could nest without end.
    const QByteArray nested = atom("moov", cmov("zlib", compressed(inner, 0)));
    // The outer header is inflated and read; the one inside it is passed over with a warning, so
    // no track is found.
    QTest::newRow("nested") << cmov("zlib", compressed(nested, 0)) << ""
                            << QStringList {
                                   "Mov::Reader: compressed movie header inside a compressed one ignored", NoTrak};
}

void TestReader::compressedHeaders()
{
    QFETCH(QByteArray, moovContents);
    QFETCH(QString, kinds);
    QFETCH(QStringList, warnings);

    MessageCapture capture;
    Read read(movie(moovContents));
    // The leading "::" is needed, since the fetched column of the same name hides the function
    // here.
    QCOMPARE(::kinds(read.reader), kinds);
    QCOMPARE(capture.warnings(), warnings);
}

void TestReader::compressedHeaderLimits()
{
    // A header that inflates past 64 MiB is refused once the limit is passed, not first
    // inflated whole; one just under it is read.
    const QByteArray header = atom("moov", mvhd(1000) + videoTrak());
    // The zeros alone reach the limit of 67108864 bytes, so the atom's own 8 bytes and the movie
    // header put the whole above it. They also compress to very little, which keeps the test movie
    // small.
    const QByteArray padding = atom("free", QByteArray(64 * 1024 * 1024, '\0'));
    MessageCapture capture;
    Read large(movie(cmov("zlib", compressed(header + padding, 0))));
    QCOMPARE(kinds(large.reader), QString());
    QCOMPARE(capture.warnings(),
        (QStringList {"Mov::Reader: cmvd data inflates to more than 67108864 bytes, ignored", NoTrak}));

    capture.clear();
    // Taking off 1024 bytes outweighs the movie header and the 8 bytes of the "free" atom, so the
    // total ends a little below the limit.
    Read under(movie(cmov("zlib", compressed(header + padding.left(padding.size() - 1024), 0))));
    QCOMPARE(under.reader.movieTimescale(), 1000);
    QCOMPARE(kinds(under.reader), QString("video 0"));
    QCOMPARE(capture.warnings(), QStringList());
}

void TestReader::metaXml()
{
    MessageCapture capture;
    // The length of 7 has to be given, or the byte array would end at the first zero and the text
    // would have no padding. The reader takes the trailing zeros off.
    Read read(movie(mvhd() + atom("meta", full() + atom("xml ", full() + QByteArray("<a/>\0\0\0", 7)))));
    QCOMPARE(read.reader.metaXml(), QByteArray("<a/>"));
    // "meta" is also read outside "moov", and without a version and flags of its own. The second
    // one is too short for those of its "xml ": its contents run from 40 to 42 and 4 bytes are
    // wanted. Its failure leaves the text of the first in place.
    Read top(atom("meta", atom("xml ", full() + "<b/>")) + atom("meta", atom("xml ", "ab")));
    QCOMPARE(top.reader.metaXml(), QByteArray("<b/>"));
    QCOMPARE(capture.warnings(),
        (QStringList {NoTrak, "Reader::skipBytes - not enough bytes in section want 4 at 40 end 42", NoMoov}));

    // Text of more than 64 MiB is not read.
    capture.clear();
    const qint64 size = 65 * 1024 * 1024;
    // The prefix is two nested atom headers of 8 bytes each. The zeros that follow serve as
    // version and flags and then as text, so the message counts 4 bytes fewer than the 65 MiB:
    // 68157440 - 4 = 68157436.
    ZerosDevice huge(be32(quint32(8 + 8 + size)) + "meta" + be32(quint32(8 + size)) + "xml ", 16 + size);
    Mov::Reader reader(&huge);
    QCOMPARE(reader.metaXml(), QByteArray());
    QCOMPARE(capture.warnings(),
        (QStringList {"Mov::Reader: xml text of 68157436 bytes is more than 67108864 bytes, ignored", NoMoov}));
}

void TestReader::tracksWaitingForFragments()
{
    // A movie in fragments whose header holds no samples: a track whose fragments never come
    // has no timing and is dropped; one whose fragments come is kept.
    const QByteArray empty = atom("stbl",
        atom("stsd", stsd({videoDescription()})) + atom("stts", table({})) + atom("stsc", table({}))
            + atom("stsz", stsz(0, 0)) + atom("stco", table({})));
    const auto emptyTrak = [&](quint32 id) {
        return atom("trak",
            tkhd(id)
                + atom("mdia",
                    mdhd() + hdlr("vide") + atom("minf", atom("vmhd", full(0, 1) + QByteArray(8, '\0')) + empty)));
    };
    // Defaults for the samples of track ID 2: description 1, duration 1, size 10, no flags. Track
    // ID 1 gets neither defaults nor fragments.
    const QByteArray mvex = atom("mvex", atom("trex", full() + be32(2) + be32(1) + be32(1) + be32(10) + be32(0)));
    const QByteArray header = movie(mvhd() + emptyTrak(1) + emptyTrak(2) + mvex);
    const QByteArray run = atom("trun", full(0, 0x1) + be32(3) + be32(0));
    // Flag 0x1 in "tfhd" says that a base offset follows, and in "trun" that a data offset does;
    // both are 0 here. With the default size the three samples lie at 0, 10 and 20, which gives
    // "20+10" for the last frame.
    const QByteArray fragment = atom("moof", atom("traf", atom("tfhd", full(0, 0x1) + be32(2) + be64(0)) + run));
    // Fragments of a track the header does not name are left out, and said so once.
    const QByteArray stray = atom("moof", atom("traf", atom("tfhd", full(0, 0x1) + be32(9) + be64(0)) + run));
    MessageCapture capture;
    Read read(header + fragment + stray + stray + atom("mdat", QByteArray(30, 'x')));
    QCOMPARE(kinds(read.reader), QString("video 1"));
    const Mov::VideoTrack &kept = *read.reader.videoTracks().at(0);
    QCOMPARE(kept.trackId(), 2u);
    QCOMPARE(kept.frameCount(), 3);
    QCOMPARE(section(kept.findFrame(2)), QString("20+10"));
    const QString left = QStringLiteral("fragments of track ID 9, which the movie header does not name, left out");
    // The order shows that timings are worked out after the fragments have been gathered. If a
    // track were judged as soon as the header was read, track ID 2 would be dropped as well.
    QCOMPARE(capture.warnings(), (QStringList {"Mov::Reader: " + left, "Mov::Track::init: failed to get timings"}));
    QCOMPARE(read.reader.refusals(), (QStringList {left, "track 1 not read"}));
}

void TestReader::dataOffsetsPast2GiB()
{
    // A data offset is signed; one that only read unsigned lies in the file (a run 4 GiB past
    // a base of 0) is taken so.
    const QByteArray mvex = atom("mvex", atom("trex", full() + be32(1) + be32(1) + be32(1) + be32(16) + be32(0)));
    const QByteArray header = movie(mvhd() + videoTrak() + mvex);
    const auto moof = [](quint32 offset) {
        return atom("moof",
            atom("traf",
                atom("tfhd", full(0, 0x1) + be32(1) + be64(0)) + atom("trun", full(0, 0x1) + be32(1) + be32(offset))));
    };
    const qint64 size = Q_INT64_C(5) << 30;
    // 0xfffffff0 is -16 as a signed number, which from base 0 would be before the file. Unsigned
    // it is 4294967280, and its 16 bytes end at exactly 4 GiB, within the file of 5 GiB. The size
    // of 1 before "mdat" means that the real one follows in 64 bits.
    const QByteArray prefix = header + moof(0xfffffff0u) + moof(0x20) + be32(1) + "mdat";
    // The 8 bytes of the "mdat" header are already in the prefix but belong to the atom, so they
    // are added back to make it end exactly at the end of the file.
    ZerosDevice device(prefix + be64(quint64(size - prefix.size() + 8)), size);
    MessageCapture capture;
    Mov::Reader reader(&device);
    QCOMPARE(kinds(reader), QString("video 0"));
    const Mov::VideoTrack &track = *reader.videoTracks().at(0);
    // Four samples come from the sample tables of the header and one from each fragment, so the
    // fragments' samples have the indexes 4 and 5.
    QCOMPARE(track.rawSampleCount(), 6);
    QCOMPARE(section(track.sampleTable()->findSampleByIndex(4)), QString("4294967280+16"));
    QCOMPARE(section(track.sampleTable()->findSampleByIndex(5)), QString("32+16"));
    QCOMPARE(capture.warnings(), QStringList());
}

void TestReader::longRunsOfAlikeSamples()
{
    // A run without fields per sample holds its count of the defaults: a hundred million samples
    // of 4 bytes in a file that holds them are read as one, not one by one; more than the file
    // can hold (one for each 4 of its bytes) are refused.
    const QByteArray empty = atom("stbl",
        atom("stsd", stsd({videoDescription()})) + atom("stts", table({})) + atom("stsc", table({}))
            + atom("stsz", stsz(0, 0)) + atom("stco", table({})));
    const QByteArray trak = atom("trak",
        tkhd(1)
            + atom(
                "mdia", mdhd() + hdlr("vide") + atom("minf", atom("vmhd", full(0, 1) + QByteArray(8, '\0')) + empty)));
    const QByteArray mvex = atom("mvex", atom("trex", full() + be32(1) + be32(1) + be32(1) + be32(4) + be32(0)));
    // The flags 0x1 of "trun" announce a data offset and no field per sample, so the count alone
    // describes the run, with sizes and durations from "trex".
    const auto moof = [](quint32 count) {
        return atom("moof",
            atom("traf",
                atom("tfhd", full(0, 0x1) + be32(1) + be64(1 << 20))
                    + atom("trun", full(0, 0x1) + be32(count) + be32(0))));
    };
    // 512 MiB are 536870912 bytes, room for 134217728 samples of 4 bytes. The run of 100000000
    // fits, the one of 200000000 does not.
    const qint64 size = Q_INT64_C(512) << 20;
    const QByteArray prefix = movie(mvhd() + trak + mvex) + moof(100000000) + moof(200000000) + be32(1) + "mdat";
    ZerosDevice device(prefix + be64(quint64(size - prefix.size() + 8)), size);
    MessageCapture capture;
    Mov::Reader reader(&device);
    QCOMPARE(kinds(reader), QString("video 0"));
    const Mov::VideoTrack &track = *reader.videoTracks().at(0);
    // The second run is refused whole, not cut to what would fit, and the first one stays.
    QCOMPARE(track.frameCount(), 100000000);
    // The last frame starts 99999999 * 4 = 399999996 bytes after the base of 1 MiB.
    QCOMPARE(section(track.findFrame(99999999)), QString("%1+4").arg((1 << 20) + Q_INT64_C(399999996)));
    QCOMPARE(track.timeForEditedIndex(99999999), Q_INT64_C(99999999));
    QCOMPARE(capture.warnings(),
        QStringList {"Mov::Reader: track run of 200000000 samples: more than the file can hold refused"});
}

// Runs without a GUI application, so no display is needed. The include after it brings in what moc
// makes for a Q_OBJECT class declared in a source file.
QTEST_GUILESS_MAIN(TestReader)
#include "tst_reader.moc"

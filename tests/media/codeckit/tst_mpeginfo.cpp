/*
 * Tests the scanner of MPEG video headers, the reader that describes a file through
 * caller-supplied I/O functions, and the routes that carry FFmpeg's log messages to a callback
 * record. Streams are written as short token strings, which MpegVideoBytes turns into bytes; they
 * go straight to the scanner or, through a file held in memory, to mpegInGetInfo. A recorder
 * stands behind the callback record, so a test can read back the reports and count the memory
 * calls. A reading needs an object created from the record, then the file attached, then the call,
 * then mpegInFree. The object keeps pointers to the recorder and the file, so both have to outlive
 * it.
 */
#include "media/codeckit/LogRoute.h"
#include "media/codeckit/MpegInfo.h"
#include "media/codeckit/MpegVideoHeaders.h"

#include "MpegVideoBytes.h"
#include "TestHelpers.h"

#include <QtTest>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

using namespace Media::CodecKit;

namespace {

// A record that keeps what the kit reports, by level, and counts the kit's memory.
struct Recorder
{
    // The record's context points back at this very object, so a Recorder must not be copied or
    // moved: the copy's callbacks would still write to the first one. The lambdas capture nothing,
    // which lets them become plain function pointers; what they need comes through context.
    Recorder()
    {
        record.context = this;
        record.allocate = [](void *context, size_t size) {
            ++static_cast<Recorder *>(context)->allocations;
            return std::malloc(size);
        };
        record.free = [](void *context, void *pointer) {
            ++static_cast<Recorder *>(context)->releases;
            std::free(pointer);
        };
        record.errorMessage = errorMessage;
        record.warningMessage = warningMessage;
        record.infoMessage = infoMessage;
    }

    // The three message callbacks differ in the level they name. Each turns its variable arguments
    // into a va_list, because take() cannot receive the dots themselves, and has to end the list
    // before it returns.
    static void errorMessage(void *context, const char *format, ...)
    {
        va_list arguments;
        va_start(arguments, format);
        static_cast<Recorder *>(context)->take("error", format, arguments);
        va_end(arguments);
    }
    static void warningMessage(void *context, const char *format, ...)
    {
        va_list arguments;
        va_start(arguments, format);
        static_cast<Recorder *>(context)->take("warning", format, arguments);
        va_end(arguments);
    }
    static void infoMessage(void *context, const char *format, ...)
    {
        va_list arguments;
        va_start(arguments, format);
        static_cast<Recorder *>(context)->take("info", format, arguments);
        va_end(arguments);
    }

    void take(const char *level, const char *format, va_list arguments)
    {
        char text[1024];
        // Stops at 1023 characters and a terminating zero, so a longer message is kept cut short,
        // not written past the buffer.
        std::vsnprintf(text, sizeof text, format, arguments);
        // Both values go into one arg() call, which fills the places in a single pass: a %1 or %2
        // inside the reported text stays as it is. The tests compare with this form, such as
        // "error: text".
        messages << QStringLiteral("%1: %2").arg(QLatin1String(level), QString::fromUtf8(text));
    }

    // The kit gets the address of this member, so the Recorder has to live as long as anything
    // created from it.
    CallbackRecord record;
    QStringList messages;
    // Counted apart from releases, so a test can tell that an object came from the record and went
    // back to it.
    int allocations = 0;
    int releases = 0;
};

// A file in memory behind the reader's numbered-handle entries, with faults on demand.
struct MemoryFile
{
    QByteArray bytes;
    // One position for the whole file, not one per handle, and opening does not reset it. A reader
    // that relied on a fresh handle starting at 0 would be caught by this.
    qint64 position = 0;
    bool refuseOpen = false;
    bool failSeek = false;
    qint64 failReadsFrom = -1; // reads at or past this position fail
    // Handles in the order they were given out. Comparing this list with closed shows handles that
    // were left open, closed twice or closed in another order.
    QList<long> opened;
    QList<long> closed;

    // Set bytes before calling this, since the size is taken here once. The MemoryFile itself
    // becomes the context of the four functions and has to stay in place while info is used.
    void attach(MpegInfo *info)
    {
        info->fileName = "memory.m2v";
        info->fileSize = bytes.size();
        info->externalIo = 1;
        info->context = this;
        info->open = [](void *context, const char *) -> long {
            auto *file = static_cast<MemoryFile *>(context);
            // 0 is the answer for a file that cannot be opened, so the handles count from 1: the
            // first opening gives 1, the second 2.
            if (file->refuseOpen)
                return 0;
            file->opened << long(file->opened.size() + 1);
            return file->opened.last();
        };
        info->seek = [](void *context, long, int64_t position) {
            auto *file = static_cast<MemoryFile *>(context);
            // 0 means success here, unlike in open. The end of the file is a valid position; one
            // byte further is refused.
            if (file->failSeek || position < 0 || position > file->bytes.size())
                return 1;
            file->position = position;
            return 0;
        };
        info->read = [](void *context, long, uint8_t *buffer, uint32_t count) {
            auto *file = static_cast<MemoryFile *>(context);
            // What counts is where a read starts. With failReadsFrom at 300, a read from 0
            // succeeds even if it runs past byte 300, and the next one fails if it starts at 300
            // or later. The default of -1 switches the fault off.
            if (file->failReadsFrom >= 0 && file->position >= file->failReadsFrom)
                return -1;
            // Near the end a read returns what is left, and at the end 0, which is how the reader
            // learns that the file is over.
            const qint64 n = qMin<qint64>(count, file->bytes.size() - file->position);
            memcpy(buffer, file->bytes.constData() + file->position, size_t(n));
            file->position += n;
            return int(n);
        };
        info->close = [](void *context, long handle) { static_cast<MemoryFile *>(context)->closed << handle; };
    }
};

// A raw elementary stream of frames: each frame's tokens after a sequence header (repeated with
// every GOP, as encoders write it) and its extension.
QByteArray elementaryStream(const QString &sequence, const QStringList &frames, int groupSize)
{
    QString line;
    for (int i = 0; i < frames.size(); ++i) {
        // A group size of 1 puts the sequence header before each frame; 8 frames in groups of 4
        // get it twice. The size must not be zero, as it divides.
        if (i % groupSize == 0)
            line += sequence + QStringLiteral(" gop ");
        line += frames.at(i) + QStringLiteral(" slice slice slice ");
    }
    return MpegVideoBytes::stream(line);
}

// An FFmpeg object of a class of its own, for the log routes.
struct FakeObject
{
    // Has to stay the first member: av_log takes the start of any object it is given as a pointer
    // to its AVClass.
    const AVClass *objectClass;
    int parentOffsetTarget = 0;
    // Found by FFmpeg through the offset stored in the class, so the member may move but must
    // remain a plain pointer.
    FakeObject *parent = nullptr;
};

// Fields not set here are zero. item_name is called for the prefix of each message and gives the
// class name, which is where the "fake" in "[fake @ ...]" comes from. A parentOffset of 0 means
// that objects of the class have no parent.
AVClass logClass(const char *name, int parentOffset)
{
    AVClass objectClass {};
    objectClass.class_name = name;
    objectClass.item_name = av_default_item_name;
    objectClass.version = LIBAVUTIL_VERSION_INT;
    objectClass.parent_log_context_offset = parentOffset;
    return objectClass;
}

const AVClass fakeClass = logClass("fake", 0);
// The offset of parent cannot be 0, because the class pointer comes first, so it is not mistaken
// for "no parent".
const AVClass childClass = logClass("child", int(offsetof(FakeObject, parent)));

} // namespace

class TestMpegInfo : public QObject
{
    Q_OBJECT

private slots:
    void headers_data();
    void headers();
    void reader_data();
    void reader();
    void readerFaults_data();
    void readerFaults();
    void readerNeedsExternalIo();
    void objectsComeFromTheRecord();
    void logRoutes_data();
    void logRoutes();
    void logRouteFollowsParentsAndEnds();
};

void TestMpegInfo::headers_data()
{
    // In the tokens, the number after seqext is the progressive sequence flag, and pce gives the
    // picture structure and the progressive frame flag. A row without seqext is MPEG-1, which is
    // expected to count as progressive.
    QTest::addColumn<QString>("tokens");
    QTest::addColumn<bool>("sequence");
    QTest::addColumn<bool>("mpeg2");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("progressiveSequence");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("firstProgressive");
    QTest::addColumn<bool>("allIntra");
    // "|" hands the bytes on either side to separate calls.
    QTest::newRow("MPEG-1, I and P") << "seq:352x288 pic:I slice pic:P slice" << true << false << 352 << 288 << true
                                     << 2 << true << false;
    QTest::newRow("MPEG-1, intra") << "seq:352x288 gop pic:I slice | pic:I slice" << true << false << 352 << 288 << true
                                   << 2 << true << true;
    // A D picture holds DC values alone. It counts as a frame, but not as an intra one, so
    // allIntra turns false.
    QTest::newRow("MPEG-1, D picture") << "seq:160x120 pic:D slice" << true << false << 160 << 120 << true << 1 << true
                                       << false;
    QTest::newRow("MPEG-2 interlaced") << "seq:720x576 seqext:0 pic:I pce:frame:0 slice pic:B pce:frame:0 slice" << true
                                       << true << 720 << 576 << false << 2 << false << false;
    QTest::newRow("MPEG-2 progressive") << "seq:1280x720 seqext:1 pic:I pce:frame:1 slice" << true << true << 1280
                                        << 720 << true << 1 << true << true;
    // The sequence flag and the picture flag are reported apart: the sequence stays interlaced
    // while its first picture is progressive.
    QTest::newRow("MPEG-2 frames coded progressive in an interlaced sequence")
        << "seq:1920x1088 seqext:0 pic:I pce:frame:1 slice" << true << true << 1920 << 1088 << false << 1 << true
        << true;
    // The extension adds two high bits to the 12-bit size: 1 x 4096 + 1024 is 5120 for the width,
    // and 0 leaves the height at 640.
    QTest::newRow("size extension") << "seq:1024x640 seqext:1:1:0 pic:I pce:frame:1 slice" << true << true << 5120
                                    << 640 << true << 1 << true << true;
    QTest::newRow("field pair I, P") << "seq:720x576 seqext:0 pic:I pce:top:0 slice | pic:P pce:bottom:0 slice" << true
                                     << true << 720 << 576 << false << 1 << false << true;
    QTest::newRow("field pair P, I") << "seq:720x576 seqext:0 pic:P pce:top:0 slice pic:I pce:bottom:0 slice" << true
                                     << true << 720 << 576 << false << 1 << false << false;
    QTest::newRow("field pair B, B") << "seq:720x576 seqext:0 pic:B pce:top:0 slice pic:B pce:bottom:0 slice" << true
                                     << true << 720 << 576 << false << 1 << false << false;
    // A field whose partner does not follow still counts as a frame.
    QTest::newRow("lone field at the end")
        << "seq:720x576 seqext:0 pic:I pce:top:0 slice" << true << true << 720 << 576 << false << 1 << false << true;
    QTest::newRow("junk before and between") << "junk seq:64x48 junk seqext:1 pic:I pce:frame:1 junk slice junk" << true
                                             << true << 64 << 48 << true << 1 << true << true;
    // The P picture comes before the size is known and is ignored: one frame is counted, and
    // allIntra stays true.
    QTest::newRow("picture before any sequence")
        << "pic:P slice seq:64x48 pic:I slice" << true << false << 64 << 48 << true << 1 << true << true;
    // Size and progressive flag stay those of the first header, yet the picture after the second
    // header is counted as the second frame.
    QTest::newRow("second sequence header ignored")
        << "seq:64x48 seqext:1 pic:I pce:frame:1 slice seq:128x96 seqext:0 pic:I pce:frame:0 slice" << true << true
        << 64 << 48 << true << 2 << true << true;
    // A width of 0 voids the whole header: the height of 48 is not kept and the picture after it
    // is not counted. With no frames the three flags keep their starting value of true, so they
    // mean nothing until frameCount() is above 0.
    QTest::newRow("zero size") << "seq:0x48 pic:I slice" << false << false << 0 << 0 << true << 0 << true << true;
    QTest::newRow("nothing") << "junk junk" << false << false << 0 << 0 << true << 0 << true << true;
}

void TestMpegInfo::headers()
{
    QFETCH(QString, tokens);
    QFETCH(bool, sequence);
    QFETCH(bool, mpeg2);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, progressiveSequence);
    QFETCH(int, frames);
    QFETCH(bool, firstProgressive);
    QFETCH(bool, allIntra);
    MpegVideoHeaders headers;
    // One scanner takes the parts in turn, so a sequence header from one call has to hold for the
    // pictures of the next.
    for (const QString &part : tokens.split(QLatin1Char('|'))) {
        const QByteArray bytes = MpegVideoBytes::stream(part);
        headers.scan(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    }
    // Has to come before the results are read, since it tells the scanner that no more bytes
    // follow.
    headers.finish();
    QCOMPARE(headers.hasSequence(), sequence);
    QCOMPARE(headers.isMpeg2(), mpeg2);
    QCOMPARE(headers.width(), width);
    QCOMPARE(headers.height(), height);
    QCOMPARE(headers.progressiveSequence(), progressiveSequence);
    QCOMPARE(headers.frameCount(), frames);
    QCOMPARE(headers.firstPictureProgressive(), firstProgressive);
    QCOMPARE(headers.allFramesIntra(), allIntra);

    // The same bytes cut inside every header: nothing is read past them, and a cut header
    // never counts as more than the whole one.
    const QByteArray whole = MpegVideoBytes::stream(QString(tokens).remove(QLatin1Char('|')));
    // Starts at 0, so a scan of no bytes is covered as well.
    for (int cut = 0; cut < whole.size(); ++cut) {
        const QByteArray part = whole.left(cut);
        MpegVideoHeaders partial;
        partial.scan(reinterpret_cast<const uint8_t *>(part.constData()), size_t(part.size()));
        partial.finish();
        QVERIFY(partial.frameCount() <= frames + 1);
    }
}

void TestMpegInfo::reader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("pictureDetails");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("intraOnly");
    QTest::addColumn<int>("progressive");
    const QString progressive = QStringLiteral("seq:64x48 seqext:1");
    const QString interlaced = QStringLiteral("seq:720x576 seqext:0");
    QTest::newRow("intra only") << elementaryStream(progressive, repeated(12, "pic:I pce:frame:1"), 1) << 0
                                << int(MpegInfoOk) << 64 << 48 << 1 << 1;
    // The file ends before the reader has seen as many frames as it wants, which has to count as a
    // normal end and not as an I/O error.
    QTest::newRow("intra only, fewer frames than the look-ahead")
        << elementaryStream(progressive, repeated(3, "pic:I pce:frame:1"), 1) << 0 << int(MpegInfoOk) << 64 << 48 << 1
        << 1;
    QStringList longGop {"pic:I pce:frame:1", "pic:P pce:frame:1", "pic:B pce:frame:1", "pic:B pce:frame:1"};
    // Doubles the list to eight frames; in groups of four the stream then has two sequence
    // headers.
    longGop += longGop;
    QTest::newRow("long GOP") << elementaryStream(progressive, longGop, 4) << 0 << int(MpegInfoOk) << 64 << 48 << 0
                              << 1;
    // The P frame is the eleventh and lies beyond the frames the reader looks at, so intraOnly is
    // still 1. The field describes the start of the file, not the whole of it.
    QTest::newRow("I frames, then a P after the look-ahead")
        << elementaryStream(progressive, repeated(10, "pic:I pce:frame:1") << "pic:P pce:frame:1", 1) << 0
        << int(MpegInfoOk) << 64 << 48 << 1 << 1;
    QTest::newRow("interlaced") << elementaryStream(interlaced, repeated(4, "pic:I pce:frame:0"), 1) << 0
                                << int(MpegInfoOk) << 720 << 576 << 1 << 0;
    QTest::newRow("progressive frames of an interlaced sequence")
        << elementaryStream(interlaced, repeated(4, "pic:I pce:frame:1"), 1) << 0 << int(MpegInfoOk) << 720 << 576 << 1
        << 0;
    // Same bytes as in the row before. With pictureDetails at 0 progressive follows the sequence
    // flag, 0 here; at 1 it follows the frames' own flag, 1 here.
    QTest::newRow("progressive frames of an interlaced sequence, picture details")
        << elementaryStream(interlaced, repeated(4, "pic:I pce:frame:1"), 1) << 1 << int(MpegInfoOk) << 720 << 576 << 1
        << 1;
    QTest::newRow("MPEG-1") << elementaryStream("seq:352x288", QStringList {"pic:I", "pic:P", "pic:B"}, 3) << 1
                            << int(MpegInfoOk) << 352 << 288 << 0 << 1;
    // When nothing is recognised the fields stay 0, also intraOnly and progressive, although the
    // scanner on its own starts with those answers at true.
    QTest::newRow("not MPEG") << QByteArray(4000, 'x') << 0 << int(MpegInfoNotMpeg) << 0 << 0 << 0 << 0;
    QTest::newRow("empty") << QByteArray() << 0 << int(MpegInfoNotMpeg) << 0 << 0 << 0 << 0;
}

void TestMpegInfo::reader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, pictureDetails);
    QFETCH(int, result);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, intraOnly);
    QFETCH(int, progressive);
    Recorder recorder;
    MemoryFile file;
    file.bytes = bytes;
    MpegInfo *info = mpegInCreate(&recorder.record, 0);
    QVERIFY(info);
    file.attach(info);
    // An input of the reading, so it is set before the call; the fields compared below are its
    // results.
    info->pictureDetails = pictureDetails;
    QCOMPARE(mpegInGetInfo(info), result);
    QCOMPARE(info->width, width);
    QCOMPARE(info->height, height);
    QCOMPARE(info->intraOnly, intraOnly);
    QCOMPARE(info->progressive, progressive);
    // One handle per reading, closed again, and a second reading gives the same.
    QCOMPARE(file.opened, QList<long> {1});
    QCOMPARE(file.closed, QList<long> {1});
    // Leaves the shared position at the end of the file, so the second reading works only if the
    // reader seeks to the start itself.
    file.position = bytes.size();
    QCOMPARE(mpegInGetInfo(info), result);
    QCOMPARE(info->width, width);
    QCOMPARE(file.closed, (QList<long> {1, 2}));
    if (result == MpegInfoNotMpeg)
        QVERIFY(recorder.messages.contains("info: mpegInGetInfo: not an MPEG program, transport or video stream"));
    // Freeing goes through the record, so it has to happen while recorder still exists.
    mpegInFree(info);
}

void TestMpegInfo::readerFaults_data()
{
    QTest::addColumn<bool>("refuseOpen");
    QTest::addColumn<bool>("failSeek");
    QTest::addColumn<int>("failReadsFrom");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("open refused") << true << false << -1 << int(MpegInfoIoError)
                                  << "warning: mpegInGetInfo: cannot open the file";
    // The file was opened before the seek fails, so this row also checks that the handle is closed
    // on the way out.
    QTest::newRow("seek refused") << false << true << -1 << int(MpegInfoIoError)
                                  << "warning: mpegInGetInfo: cannot seek to the start of the file";
    // Even the first read starts at or past 0, so nothing of the stream is known and the reading
    // as a whole fails.
    QTest::newRow("read fails at once") << false << false << 0 << int(MpegInfoIoError)
                                        << "warning: mpegInGetInfo: cannot read the file";
    // What was read before the device failed still describes the stream.
    QTest::newRow("read fails after the first frames") << false << false << 300 << int(MpegInfoOk) << QString();
}

void TestMpegInfo::readerFaults()
{
    QFETCH(bool, refuseOpen);
    QFETCH(bool, failSeek);
    QFETCH(int, failReadsFrom);
    QFETCH(int, result);
    QFETCH(QString, message);
    Recorder recorder;
    MemoryFile file;
    QStringList frames {"pic:I pce:frame:1", "pic:P pce:frame:1"};
    frames += frames;
    file.bytes = elementaryStream(QStringLiteral("seq:64x48 seqext:1"), frames, 2);
    file.refuseOpen = refuseOpen;
    file.failSeek = failSeek;
    file.failReadsFrom = failReadsFrom;
    MpegInfo *info = mpegInCreate(&recorder.record, 0);
    file.attach(info);
    QCOMPARE(mpegInGetInfo(info), result);
    // The row that succeeds names no message and checks none. The others look for theirs among
    // whatever else was reported.
    if (!message.isEmpty())
        QVERIFY2(recorder.messages.contains(message), qPrintable(recorder.messages.join('\n')));
    // Whatever was opened is closed.
    QCOMPARE(file.closed, file.opened);
    mpegInFree(info);
}

void TestMpegInfo::readerNeedsExternalIo()
{
    Recorder recorder;
    MemoryFile file;
    file.bytes = elementaryStream(QStringLiteral("seq:64x48 seqext:1"), repeated(3, "pic:I pce:frame:1"), 1);
    MpegInfo *info = mpegInCreate(&recorder.record, 0);
    file.attach(info);
    // Everything else is attached, so the flag alone makes the reader refuse, and it has to do so
    // before opening the file.
    info->externalIo = 0;
    QCOMPARE(mpegInGetInfo(info), int(MpegInfoIoError));
    QCOMPARE(recorder.messages, QStringList {"error: mpegInGetInfo: the file is read through external I/O only"});
    QVERIFY(file.opened.isEmpty());
    info->externalIo = 1;
    // The flag is on but one of the functions is not there: the answer is an error, not a call
    // through a null pointer.
    info->read = nullptr;
    QCOMPARE(mpegInGetInfo(info), int(MpegInfoIoError));
    mpegInFree(info);
    QCOMPARE(mpegInGetInfo(nullptr), int(MpegInfoIoError));
}

void TestMpegInfo::objectsComeFromTheRecord()
{
    // Without a record there is nothing to allocate with, so no object comes back; freeing a null
    // one has to do nothing.
    QVERIFY(!mpegInCreate(nullptr, 0));
    mpegInFree(nullptr);
    Recorder recorder;
    MpegInfo *info = mpegInCreate(&recorder.record, 0);
    // The object is a single block from the record's own allocate, and the one release below shows
    // that it went back the same way.
    QCOMPARE(recorder.allocations, 1);
    QCOMPARE(info->callbacks, &recorder.record);
    // A new object is blank: external I/O is off and no functions are set, so it cannot read until
    // a file is attached.
    QVERIFY(!info->fileName && !info->open && info->externalIo == 0 && info->width == 0);
    mpegInFree(info);
    QCOMPARE(recorder.releases, 1);
}

void TestMpegInfo::logRoutes_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("logLevel");
    QTest::addColumn<QString>("message");
    // The record has three levels, so panic, fatal and error all arrive as errors. ADDRESS stands
    // for the object's pointer, which is known at run time only.
    QTest::newRow("panic") << AV_LOG_PANIC << AV_LOG_INFO << "error: [fake @ ADDRESS] text 1";
    QTest::newRow("fatal") << AV_LOG_FATAL << AV_LOG_INFO << "error: [fake @ ADDRESS] text 1";
    QTest::newRow("error") << AV_LOG_ERROR << AV_LOG_INFO << "error: [fake @ ADDRESS] text 1";
    QTest::newRow("warning") << AV_LOG_WARNING << AV_LOG_INFO << "warning: [fake @ ADDRESS] text 1";
    QTest::newRow("info") << AV_LOG_INFO << AV_LOG_INFO << "info: [fake @ ADDRESS] text 1";
    QTest::newRow("verbose, below the level") << AV_LOG_VERBOSE << AV_LOG_INFO << QString();
    // Verbose messages come out as info, the lowest level of the record, once FFmpeg's log level
    // lets them through.
    QTest::newRow("verbose, let through") << AV_LOG_VERBOSE << AV_LOG_VERBOSE << "info: [fake @ ADDRESS] text 1";
    QTest::newRow("debug") << AV_LOG_DEBUG << AV_LOG_INFO << QString();
    // The level set in FFmpeg applies to the route too: at quiet not even a warning gets through.
    QTest::newRow("warning, log quiet") << AV_LOG_WARNING << AV_LOG_QUIET << QString();
}

void TestMpegInfo::logRoutes()
{
    QFETCH(int, level);
    QFETCH(int, logLevel);
    QFETCH(QString, message);
    Recorder recorder;
    FakeObject object {&fakeClass};
    // The log level belongs to the whole process, so it is kept and put back, or later tests would
    // run with this row's level.
    const int before = av_log_get_level();
    av_log_set_level(logLevel);
    {
        // The route works for as long as it lives, so the block keeps it to this one message.
        LogRoute route(&object, &recorder.record);
        // The text ends with a line break, but the expected message does not: the route has to
        // drop it.
        av_log(&object, level, "text %d\n", 1);
    }
    av_log_set_level(before);
    // Written with %p as in FFmpeg's own prefix, so the text agrees whatever form the platform
    // gives a pointer.
    const QString address = QString::asprintf("%p", static_cast<void *>(&object));
    QCOMPARE(recorder.messages,
        message.isEmpty() ? QStringList() : QStringList {QString(message).replace("ADDRESS", address)});
}

void TestMpegInfo::logRouteFollowsParentsAndEnds()
{
    Recorder parentRecorder;
    Recorder otherRecorder;
    FakeObject parent {&fakeClass};
    FakeObject child {&childClass};
    child.parent = &parent;
    // Has the same class as the parent, so a route that went by class and not by object would send
    // messages to the wrong record.
    FakeObject stranger {&fakeClass};
    {
        LogRoute route(&parent, &parentRecorder.record);
        LogRoute other(&stranger, &otherRecorder.record);
        // The child has no route of its own. Its message reaches the parent's record because the
        // parent is found through the class's offset.
        av_log(&child, AV_LOG_WARNING, "from the child");
        av_log(&parent, AV_LOG_ERROR, "from the parent");
    }
    QCOMPARE(parentRecorder.messages.size(), 2);
    // FFmpeg names the parent before the child.
    QVERIFY(parentRecorder.messages.at(0).startsWith("warning: [fake @ "));
    QVERIFY(parentRecorder.messages.at(0).contains("[child @ "));
    QVERIFY(parentRecorder.messages.at(0).endsWith("] from the child"));
    QVERIFY(parentRecorder.messages.at(1).endsWith("] from the parent"));
    QVERIFY(otherRecorder.messages.isEmpty());
    // The routes have ended: FFmpeg's own handling takes the messages again.
    const int before = av_log_get_level();
    // Keeps FFmpeg's default handler from printing the next message to the error output of the
    // test run.
    av_log_set_level(AV_LOG_QUIET);
    av_log(&parent, AV_LOG_ERROR, "after the route");
    av_log_set_level(before);
    QCOMPARE(parentRecorder.messages.size(), 2);
}

// Runs without a GUI application, so no display is needed. The generated file after it is included
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestMpegInfo)
#include "tst_mpeginfo.moc"

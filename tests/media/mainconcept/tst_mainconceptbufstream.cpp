/*
 * Tests the adapters between the program's stream classes and the function record through which
 * MainConcept passes data. In one direction a test plays the kit: it calls the entries of a
 * demultiplexer's record and checks the packets that a receiver gets. In the other, a scripted
 * record takes the kit's place, logs each request made through it and answers from a table. Most
 * tests come in pairs, a _data function that fills the rows and a slot that runs them. Warnings
 * are captured and compared as well, and since destructors log too, several tests use an inner
 * scope to decide whether those messages count.
 */
#include "media/mainconcept/MainConceptBufStream.h"
#include "media/mainconcept/MainConceptDemuxBufStream.h"
#include "media/readers/Packet.h"
#include "util/core/QormError.h"

#include "MessageCapture.h"

#include <QtTest>

#include <memory>

using namespace Media;
using CodecKit::bufstream;

namespace {

// One packet as the receiver saw it. The rows build it as an aggregate, so the order of the fields
// is the order of the values in each row.
struct Delivered
{
    QByteArray bytes;
    long long timeStamp;
    bool keyFrame;
    // QCOMPARE on the lists needs this equality. All three fields take part, so a wrong time stamp
    // or key flag fails a row just as wrong bytes do.
    bool operator==(const Delivered &other) const
    {
        return bytes == other.bytes && timeStamp == other.timeStamp && keyFrame == other.keyFrame;
    }
};

class Receiver : public MainConceptDemuxBufStream::User
{
public:
    void bufstreamDemuxedPacket(AbstractPacket *packet, long long timeStamp, bool keyFrame) override
    {
        // The receiver owns the packet it is handed. Taking it over first means it is deleted
        // however the function ends, while the plain pointer stays usable for the copy on the next
        // line.
        std::unique_ptr<AbstractPacket> owned(packet);
        delivered.append({packet->data().copyToByteArray(), timeStamp, keyFrame});
    }
    QList<Delivered> delivered;
};

// The kit's side of a decoder's input record: it answers each request from a table and keeps
// every call it received.
struct ScriptedKit
{
    // The arguments of one request as received. The info pointer is kept for its address alone; it
    // may point to a local variable of the caller, so it must not be read through later.
    struct Call
    {
        uint32_t offset;
        uint32_t id;
        void *info;
        uint32_t infoSize;
    };

    ScriptedKit()
    {
        // The lambdas below capture nothing, so this pointer is their only way back to the kit. It
        // also ties the record to this object's address: a copied or moved ScriptedKit would still
        // log into the first one.
        stream.privateCell = this;
        stream.copyBytes = [](bufstream *s, uint8_t *data, uint32_t count) {
            ScriptedKit *kit = of(s);
            // A null pointer is logged as an empty array whatever the count, which is how the
            // end-of-data copy made by flush() shows up in the list.
            kit->copies << QByteArray(reinterpret_cast<const char *>(data), data ? int(count) : 0);
            kit->order << QStringLiteral("copy");
            return kit->copyResult;
        };
        stream.auxInfo = [](bufstream *s, uint32_t offset, uint32_t id, void *info, uint32_t infoSize) {
            ScriptedKit *kit = of(s);
            kit->calls << Call {offset, id, info, infoSize};
            // For this one id, info is the address of the caller's pointer, and the kit fills that
            // pointer in. With coding left at null the caller gets a null record together with a
            // status of success.
            if (id == CodecKit::AuxPictureCodingType && info)
                *static_cast<CodecKit::PictureCodingInfo **>(info) = kit->coding;
            // An id without an entry answers 0, which the callers take as success, so a test needs
            // to list only the requests that should answer something else.
            return kit->results.value(id, 0u);
        };
        // Done and free go into the same list as the copies, so a test can check the order across
        // all three kinds of call.
        stream.done = [](bufstream *s, int32_t abort) { of(s)->order << QStringLiteral("done %1").arg(abort); };
        stream.free = [](bufstream *s) { of(s)->order << QStringLiteral("free"); };
    }
    static ScriptedKit *of(bufstream *s) { return static_cast<ScriptedKit *>(s->privateCell); }
    QList<uint32_t> ids() const
    {
        QList<uint32_t> list;
        for (const Call &call : calls)
            list << call.id;
        return list;
    }

    bufstream stream;
    QList<Call> calls;
    QList<QByteArray> copies;
    QStringList order;
    // Request id to the status returned for it. The entry stays in force for every later request
    // with that id until it is changed.
    QHash<uint32_t, uint32_t> results;
    uint32_t copyResult = 0;
    CodecKit::PictureCodingInfo *coding = nullptr;
};

// A base whose every operation answers something of its own, to see the record's entries reach it.
class Echo : public MainConceptBufStreamBase
{
public:
    uint32_t usableBytes() override { return 11; }
    // The count comes back disguised as a pointer. It is compared as a number and must not be
    // dereferenced.
    uint8_t *request(uint32_t count) override { return reinterpret_cast<uint8_t *>(quintptr(count)); }
    uint32_t confirm(uint32_t count) override { return count + 1; }
    uint32_t copyBytes(uint8_t *, uint32_t count) override { return count + 2; }
    uint32_t chunkSize() override { return 77; }
    // Adding the three numbers shows that each one arrives: offset 1, id 2 and size 3 must give 6.
    uint32_t auxInfo(uint32_t offset, uint32_t id, void *, uint32_t size) override { return offset + id + size; }
    uint32_t split() override { return 99; }
};

// Runs the call and turns the program's own exception into its text. An empty string means that
// nothing was thrown; an exception of another type passes through and fails the test.
QString errorText(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Exceptions::QormError &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

} // namespace

// Lets the list travel through QVariant, which addColumn and QFETCH rely on for their column
// types.
Q_DECLARE_METATYPE(QList<Delivered>)

class TestMainConceptBufStream : public QObject
{
    Q_OBJECT

private slots:
    void unitDelivery_data();
    void unitDelivery();
    void demuxStreamAnswers();
    void doneAndFreeWarnings_data();
    void doneAndFreeWarnings();
    void baseOperationsWarn_data();
    void baseOperationsWarn();
    void entriesReachTheObject();
    void nullKitRecordRefused();
    void requests_data();
    void requests();
    void pictureCodingType();
    void fullInit_data();
    void fullInit();
    void flush_data();
    void flush();
    void destructorFinishesTheKitRecord();
    void stateToStr_data();
    void stateToStr();
};

void TestMainConceptBufStream::unitDelivery_data()
{
    // Steps the kit takes: "copy:<bytes>", "info:<size>:<flags>:<time stamp>", "aux:<id>".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<Delivered>>("delivered");
    QTest::addColumn<QStringList>("warnings");
    // The unit is held back until its description arrives: five bytes are copied, then size 5,
    // flags 8 and time stamp 1000 complete the packet. The 8 in the flags is what makes it a key
    // unit.
    QTest::newRow("one key unit") << QStringList {"copy:ABCDE", "info:5:8:1000"}
                                  << QList<Delivered> {{"ABCDE", 1000, true}} << QStringList();
    // Flags 7 sets the three bits below 8 and still gives no key unit, so those bits have no say.
    // The time stamp is signed and may be negative.
    QTest::newRow("not a key unit") << QStringList {"copy:AB", "info:2:7:-5"} << QList<Delivered> {{"AB", -5, false}}
                                    << QStringList();
    // The value is 1000 times 2 to the 33rd, so a time stamp squeezed through 32 bits anywhere on
    // the way would come out changed.
    QTest::newRow("64-bit time stamp") << QStringList {"copy:A", "info:1:8:8589934592000"}
                                       << QList<Delivered> {{"A", 8589934592000LL, true}} << QStringList();
    QTest::newRow("two units") << QStringList {"copy:A", "info:1:8:1", "copy:BB", "info:2:0:2"}
                               << QList<Delivered> {{"A", 1, true}, {"BB", 2, false}} << QStringList();
    // The description announces 5 bytes where 3 were copied. The unit is delivered all the same
    // with the 3 bytes it has, and the mismatch is only logged.
    QTest::newRow("size mismatch") << QStringList {"copy:ABC", "info:5:0:7"} << QList<Delivered> {{"ABC", 7, false}}
                                   << QStringList {"MainConceptDemuxBufStream: size mismatch"};
    // A second copy before the description replaces the first one instead of being appended: AAA
    // is lost and BBBB is delivered alone, with a warning.
    QTest::newRow("overwriting") << QStringList {"copy:AAA", "copy:BBBB", "info:4:8:3"}
                                 << QList<Delivered> {{"BBBB", 3, true}}
                                 << QStringList {"MainConceptDemuxBufStream: overwriting data"};
    QTest::newRow("description without a unit") << QStringList {"info:4:8:3"} << QList<Delivered>() << QStringList();
    // Delivering a unit uses it up, so the same description sent again finds nothing pending and
    // is passed over without a warning.
    QTest::newRow("description twice") << QStringList {"copy:A", "info:1:8:1", "info:1:8:1"}
                                       << QList<Delivered> {{"A", 1, true}} << QStringList();
    // Requests with other ids between the copy and its description must leave the pending unit
    // alone. In hexadecimal the two ids are 0x10003 and 0xD0001.
    QTest::newRow("other ids change nothing") << QStringList {"copy:AB", "aux:65539", "aux:851969", "info:2:8:9"}
                                              << QList<Delivered> {{"AB", 9, true}} << QStringList();
    // A unit whose description never comes is dropped at destruction, without a delivery and
    // without a warning.
    QTest::newRow("unit left pending") << QStringList {"copy:lost"} << QList<Delivered>() << QStringList();
}

void TestMainConceptBufStream::unitDelivery()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<Delivered>, delivered);
    QFETCH(QStringList, warnings);
    // Declared outside the inner scope so that it outlives the stream, which keeps a pointer to
    // it.
    Receiver receiver;
    MessageCapture capture;
    {
        MainConceptDemuxBufStream demux(&receiver);
        bufstream *record = demux.stream();
        for (const QString &step : steps) {
            const QStringList parts = step.split(QLatin1Char(':'));
            if (parts.at(0) == QLatin1String("copy")) {
                // This array dies at the end of the branch, before the description step delivers
                // the unit. The expected bytes can only arrive if the stream has made its own
                // copy.
                QByteArray bytes = parts.at(1).toLatin1();
                QCOMPARE(record->copyBytes(record, reinterpret_cast<uint8_t *>(bytes.data()), uint32_t(bytes.size())),
                    uint32_t(bytes.size()));
            } else if (parts.at(0) == QLatin1String("info")) {
                CodecKit::SampleInfo sample;
                sample.size = parts.at(1).toUInt();
                sample.flags = parts.at(2).toUInt();
                sample.timeStamp = parts.at(3).toLongLong();
                QCOMPARE(record->auxInfo(record, 0, CodecKit::AuxSampleInfo, &sample, sizeof sample), 0u);
            } else {
                QCOMPARE(record->auxInfo(record, 0, parts.at(1).toUInt(), nullptr, 0), 0u);
            }
        }
        // The warnings are compared here, inside the scope, because the destructor of a stream
        // already done logs "done called twice", which is no part of the rows.
        record->done(record, 0);
        QCOMPARE(capture.warnings(), warnings);
    }
    // Compared once the stream is gone, so a packet delivered by its destructor would be noticed
    // too.
    QCOMPARE(receiver.delivered, delivered);
}

void TestMainConceptBufStream::demuxStreamAnswers()
{
    Receiver receiver;
    MainConceptDemuxBufStream demux(&receiver);
    bufstream *record = demux.stream();
    QCOMPARE(record->chunkSize(record), 1024u);
    QCOMPARE(record->flags, 1u);
    // An empty unit is a unit too.
    QCOMPARE(record->copyBytes(record, nullptr, 0), 0u);
    CodecKit::SampleInfo sample;
    record->auxInfo(record, 0, CodecKit::AuxSampleInfo, &sample, sizeof sample);
    QCOMPARE(receiver.delivered.size(), 1);
    QVERIFY(receiver.delivered.first().bytes.isEmpty());
    // A description too short to be one is ignored, and the unit stays pending.
    uint8_t byte = 1;
    record->copyBytes(record, &byte, 1);
    MessageCapture capture;
    // A size of 4 is shorter than the sample record, so the description is refused with a warning.
    // The status is still 0, and the number of deliveries stays at 1.
    QCOMPARE(record->auxInfo(record, 0, CodecKit::AuxSampleInfo, &sample, 4), 0u);
    QCOMPARE(receiver.delivered.size(), 1);
    QVERIFY(capture.mentions(QStringLiteral("sample information of 4 bytes ignored")));
    record->done(record, 0);
}

void TestMainConceptBufStream::doneAndFreeWarnings_data()
{
    // What happens before the object goes: the kit's "done" and "free", the object's "own free".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("warnings");
    const QString twice = QStringLiteral("MainConceptBufferStream: done called twice");
    const QString early = QStringLiteral("MainConceptBufferStream: freeing stream before it is done");
    const QString freed = QStringLiteral("MainConceptBufferStream: stream unexpectedly freed by someone else");
    // The destructor logs as well, so even an untouched stream gives one warning: it is being
    // freed before anyone called done.
    QTest::newRow("nothing") << QStringList() << QStringList {early};
    // One call to done already gives the "twice" message, because the destructor makes the second
    // call itself. Two calls therefore give two messages in the next row.
    QTest::newRow("done") << QStringList {"done"} << QStringList {twice};
    QTest::newRow("done, done") << QStringList {"done", "done"} << QStringList {twice, twice};
    // Once the record is freed the destructor has nothing left to finish and stays silent, so the
    // only warning is the one from the free itself.
    QTest::newRow("free") << QStringList {"free"} << QStringList {freed};
    QTest::newRow("done, free") << QStringList {"done", "free"} << QStringList {twice, freed};
    QTest::newRow("own free") << QStringList {"own free"} << QStringList {freed};
    // The second free finds no record and logs nothing, hence a single message for two steps.
    QTest::newRow("free, own free") << QStringList {"free", "own free"} << QStringList {freed};
}

void TestMainConceptBufStream::doneAndFreeWarnings()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, warnings);
    Receiver receiver;
    MessageCapture capture;
    {
        MainConceptDemuxBufStream demux(&receiver);
        for (const QString &step : steps) {
            // Fetched anew for each step because a free sets it to null. After "free" the record
            // may no longer be called, and the "own free" step goes through the object instead.
            bufstream *record = demux.stream();
            if (step == QLatin1String("done"))
                record->done(record, 1);
            else if (step == QLatin1String("free"))
                record->free(record);
            else
                demux.free();
        }
        // The list is searched for whole items, so "own free" does not match "free" and both have
        // to be asked for.
        if (steps.contains(QStringLiteral("free")) || steps.contains(QStringLiteral("own free"))) {
            QVERIFY(!demux.stream());
            QVERIFY(demux.isDone());
        }
    }
    // Outside the scope on purpose: the rows include what the destructor logs.
    QCOMPARE(capture.warnings(), warnings);
}

void TestMainConceptBufStream::baseOperationsWarn_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("warning");
    for (const char *name : {"usableBytes", "request", "confirm", "copyBytes", "chunkSize", "auxInfo", "split"})
        QTest::newRow(name) << name << QStringLiteral("MainConceptBufferStream: ::%1 called").arg(name);
}

void TestMainConceptBufStream::baseOperationsWarn()
{
    QFETCH(QString, operation);
    QFETCH(QString, warning);
    MainConceptBufStreamBase base;
    bufstream *record = base.stream();
    MessageCapture capture;
    // Starts at 1 so that the 0 compared below must come from the call.
    quintptr answer = 1;
    uint8_t byte = 0;
    if (operation == "usableBytes")
        answer = record->usableBytes(record);
    else if (operation == "request")
        answer = quintptr(record->request(record, 10));
    else if (operation == "confirm")
        answer = record->confirm(record, 10);
    else if (operation == "copyBytes")
        answer = record->copyBytes(record, &byte, 1);
    else if (operation == "chunkSize")
        answer = record->chunkSize(record);
    else if (operation == "auxInfo")
        answer = record->auxInfo(record, 0, CodecKit::AuxSampleInfo, nullptr, 0);
    else
        answer = record->split(record);
    QCOMPARE(answer, quintptr(0));
    QCOMPARE(capture.warnings(), QStringList {warning});
    // Finishes the record after the comparison, so nothing that done or the destructor logs is
    // mixed with the single warning under test.
    record->done(record, 0);
    capture.clear();
}

void TestMainConceptBufStream::entriesReachTheObject()
{
    Echo echo;
    bufstream *record = echo.stream();
    uint8_t byte = 0;
    QCOMPARE(record->usableBytes(record), 11u);
    // The count passed in comes back as the address, which shows that both the argument and the
    // pointer result pass through the record unchanged.
    QCOMPARE(quintptr(record->request(record, 5)), quintptr(5));
    QCOMPARE(record->confirm(record, 5), 6u);
    QCOMPARE(record->copyBytes(record, &byte, 5), 7u);
    QCOMPARE(record->chunkSize(record), 77u);
    QCOMPARE(record->auxInfo(record, 1, 2, nullptr, 3), 6u);
    QCOMPARE(record->split(record), 99u);
    QVERIFY(!echo.isDone());
    record->done(record, 0);
    QVERIFY(echo.isDone());
    // Takes up whatever free() logs, which is not under test here. What matters is that the record
    // is gone afterwards.
    MessageCapture capture;
    echo.free();
    QVERIFY(!echo.stream());
}

void TestMainConceptBufStream::nullKitRecordRefused()
{
    MessageCapture capture;
    const QString text = errorText([] { MainConceptBufStream stream(nullptr); });
    QVERIFY2(text.startsWith(QLatin1String("MainConceptBufStream Invalid mainconcept bufstream_tt passed at: ")),
        qPrintable(text));
    QVERIFY(text.endsWith(QLatin1String("mainconcept/MediaMainConceptBufStream")));
    // The error is both thrown and logged: exactly one warning, with the same text as the
    // exception.
    QCOMPARE(capture.warnings(), QStringList {text});
}

void TestMainConceptBufStream::requests_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<uint32_t>("offset");
    QTest::addColumn<uint32_t>("id");
    QTest::addColumn<bool>("withInfo");
    QTest::addColumn<uint32_t>("infoSize");
    QTest::newRow("parseInit") << "parseInit" << 0u << 0x10000u << false << 0u;
    QTest::newRow("parseFrames") << "parseFrames" << 0u << 0x10001u << false << 0u;
    // The options value travels in the offset argument. In the other rows the offset must be 0.
    QTest::newRow("parseOptions") << "parseOptions" << 0x123u << 0x10002u << false << 0u;
    QTest::newRow("getParseState") << "getParseState" << 0u << 0x10003u << false << 0u;
    // The frame itself is handed over, so the size is that of the whole structure. The rows with a
    // pointer size pass the address of the caller's pointer, which the kit is to fill in.
    QTest::newRow("getPic") << "getPic" << 0u << 0x10007u << true << uint32_t(sizeof(CodecKit::frame_tt));
    QTest::newRow("getPicParamsEx") << "getPicParamsEx" << 0u << 0x1000Fu << true << uint32_t(sizeof(void *));
    QTest::newRow("getCleanParseState") << "getCleanParseState" << 0u << 0x10010u << false << 0u;
    QTest::newRow("getSPS") << "getSPS" << 0u << 0x10091u << true << uint32_t(sizeof(void *));
    QTest::newRow("getPPS") << "getPPS" << 0u << 0x10092u << true << uint32_t(sizeof(void *));
    QTest::newRow("parseSeqHdr") << "parseSeqHdr" << 0u << 0x101B3u << false << 0u;
}

void TestMainConceptBufStream::requests()
{
    QFETCH(QString, operation);
    QFETCH(uint32_t, offset);
    QFETCH(uint32_t, id);
    QFETCH(bool, withInfo);
    QFETCH(uint32_t, infoSize);
    ScriptedKit kit;
    // Only the expected id has this status. A request with a wrong id would answer 0 and fail the
    // first comparison.
    kit.results[id] = 0xABC;
    MainConceptBufStream stream(&kit.stream);
    CodecKit::frame_tt frame;
    CodecKit::PIC_ParamsEx *parameters = nullptr;
    CodecKit::h264_seq_par_set_s *sps = nullptr;
    CodecKit::h264_pic_par_set_s *pps = nullptr;
    // Holds the address of the variable given to the operation, to be matched with the one the kit
    // received. It stays null for operations that send none.
    void *info = nullptr;
    unsigned int answer = 0;
    if (operation == "parseInit")
        answer = stream.parseInit();
    else if (operation == "parseFrames")
        answer = stream.parseFrames();
    else if (operation == "parseOptions")
        answer = stream.parseOptions(0x123);
    else if (operation == "getParseState")
        answer = stream.getParseState();
    else if (operation == "getPic")
        answer = stream.getPic(frame), info = &frame;
    else if (operation == "getPicParamsEx")
        answer = stream.getPicParamsEx(parameters), info = &parameters;
    else if (operation == "getCleanParseState")
        answer = stream.getCleanParseState();
    else if (operation == "getSPS")
        answer = stream.getSPS(sps), info = &sps;
    else if (operation == "getPPS")
        answer = stream.getPPS(pps), info = &pps;
    else
        answer = stream.parseSeqHdr();
    QCOMPARE(answer, 0xABCu);
    QCOMPARE(kit.calls.size(), 1);
    QCOMPARE(kit.calls.first().offset, offset);
    QCOMPARE(kit.calls.first().id, id);
    QCOMPARE(kit.calls.first().info, withInfo ? info : nullptr);
    QCOMPARE(kit.calls.first().infoSize, infoSize);
}

void TestMainConceptBufStream::pictureCodingType()
{
    ScriptedKit kit;
    MainConceptBufStream stream(&kit.stream);
    CodecKit::PictureCodingInfo coding;
    // The two fields differ so that reading the wrong one would return 3 instead of 2.
    coding.pictureStructure = 3;
    coding.codingType = 2;
    kit.coding = &coding;
    QCOMPARE(stream.getPictureCodingType(), 2u);
    QCOMPARE(kit.calls.last().id, uint32_t(CodecKit::AuxPictureCodingType));
    QCOMPARE(kit.calls.last().infoSize, uint32_t(sizeof(void *)));
    // The record is still there, but a status other than 0 means that it must not be used, so the
    // answer is 0.
    kit.results[CodecKit::AuxPictureCodingType] = 1;
    QCOMPARE(stream.getPictureCodingType(), 0u);
    kit.results[CodecKit::AuxPictureCodingType] = 0;
    // The opposite case: the request succeeds but leaves the pointer null, which must also give 0
    // and no access through it.
    kit.coding = nullptr;
    QCOMPARE(stream.getPictureCodingType(), 0u);
}

void TestMainConceptBufStream::fullInit_data()
{
    QTest::addColumn<uint32_t>("failing");
    QTest::addColumn<QList<uint32_t>>("sent");
    QTest::addColumn<QString>("failure");
    // The order in which fullInit() sends its requests: options, parser set-up, sequence header,
    // frames. A row that fails at step n expects the first n ids, the refused one included and
    // nothing after it.
    const QList<uint32_t> all {0x10002, 0x10000, 0x101B3, 0x10001};
    QTest::newRow("every step") << 0u << all << QString();
    QTest::newRow("options") << 0x10002u << all.mid(0, 1)
                             << "MainConceptBufStream Unable to set options in the decoder";
    QTest::newRow("parser set-up") << 0x10000u << all.mid(0, 2)
                                   << "MainConceptBufStream Unable to execute bufstream parseInit step";
    QTest::newRow("headers") << 0x101B3u << all.mid(0, 3)
                             << "MainConceptBufStream Unable to set the decoder to parser headers on the next data";
    QTest::newRow("frames") << 0x10001u << all
                            << "MainConceptBufStream Unable to set the decoder state to start parsing frames";
}

void TestMainConceptBufStream::fullInit()
{
    QFETCH(uint32_t, failing);
    QFETCH(QList<uint32_t>, sent);
    QFETCH(QString, failure);
    ScriptedKit kit;
    if (failing)
        kit.results[failing] = 3;
    MainConceptBufStream stream(&kit.stream);
    MessageCapture capture;
    // When fullInit() throws, the comparison inside the lambda is never reached. It checks the
    // result of 0 only for the row in which every step succeeds.
    const QString text = errorText([&stream] { QCOMPARE(stream.fullInit(0x40), 0u); });
    QCOMPARE(kit.ids(), sent);
    // The argument of fullInit() must arrive as the offset of the first request, the one that sets
    // the options.
    QCOMPARE(kit.calls.first().offset, 0x40u);
    if (failure.isEmpty()) {
        QVERIFY(text.isEmpty());
        return;
    }
    QVERIFY2(text.startsWith(failure + QStringLiteral(" at: ")), qPrintable(text));
    QVERIFY(text.endsWith(QLatin1String("mainconcept/MediaMainConceptBufStream")));
    QCOMPARE(capture.warnings(), QStringList {text});
}

void TestMainConceptBufStream::flush_data()
{
    QTest::addColumn<uint32_t>("state");
    QTest::addColumn<bool>("throws");
    QTest::newRow("clean") << 0u << false;
    QTest::newRow("picture ready") << uint32_t(CodecKit::PIC_DECODED_FLAG | CodecKit::PIC_VALID_FLAG) << false;
    QTest::newRow("picture error") << uint32_t(CodecKit::PIC_ERROR_FLAG) << true;
    // The error bit counts even when the parser also reports that it is done.
    QTest::newRow("internal error") << uint32_t(CodecKit::INTERNAL_ERROR | CodecKit::PARSE_DONE_FLAG) << true;
    // An error in a reference picture alone does not make flush() throw.
    QTest::newRow("reference error only") << uint32_t(CodecKit::PIC_REF_ERROR_FLAG) << false;
}

void TestMainConceptBufStream::flush()
{
    QFETCH(uint32_t, state);
    QFETCH(bool, throws);
    ScriptedKit kit;
    kit.results[CodecKit::AuxParseState] = state;
    // flush() must return the result of its copy, here 5, and not the parse state it asks for
    // afterwards.
    kit.copyResult = 5;
    MainConceptBufStream stream(&kit.stream);
    MessageCapture capture;
    unsigned int answer = 0;
    const QString text = errorText([&] { answer = stream.flush(); });
    // The end of the data is a copy of nothing.
    QCOMPARE(kit.copies, QList<QByteArray> {QByteArray()});
    QCOMPARE(kit.ids(), QList<uint32_t> {CodecKit::AuxParseState});
    if (throws) {
        QVERIFY2(
            text.startsWith(QLatin1String("MainConceptBufStream Error flushing bufstream at: ")), qPrintable(text));
    } else {
        QVERIFY(text.isEmpty());
        QCOMPARE(answer, 5u);
    }
}

void TestMainConceptBufStream::destructorFinishesTheKitRecord()
{
    ScriptedKit kit;
    kit.copyResult = 3;
    {
        MainConceptBufStream stream(&kit.stream);
        char bytes[] = "abc";
        QCOMPARE(stream.copyBytes(bytes, 3), 3u);
    }
    // Just the one copy made by the test: the destructor does not flush the stream.
    QCOMPARE(kit.copies, QList<QByteArray> {"abc"});
    // Done has to come before free, and with abort 0. The kit is declared outside the scope
    // because the destructor still calls through its record.
    QCOMPARE(kit.order, (QStringList {"copy", "done 0", "free"}));
}

void TestMainConceptBufStream::stateToStr_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << QString();
    // Each name is followed by a comma and a space, the last one too, and names come in the order
    // of the bits from the lowest up.
    QTest::newRow("parse done and error") << 0x3 << "PARSE_DONE_FLAG, PARSE_ERR_FLAG, ";
    QTest::newRow("decoded and valid") << 0x500000 << "PIC_DECODED_FLAG, PIC_VALID_FLAG, ";
    QTest::newRow("headers") << 0x1F00 << "SEQ_HDR_FLAG, EXT_CODE_FLAG, GOP_HDR_FLAG, PIC_HDR_FLAG, USER_DATA_FLAG, ";
    QTest::newRow("errors") << 0x33000000 << "PIC_ERROR_FLAG, PIC_MV_ERROR_FLAG, INTERNAL_ERROR, PIC_REF_ERROR_FLAG, ";
    // Sets bits 2 to 7, 17 to 19, 30 and 31, which have no name and must add nothing to the text.
    // The cast is needed because the value does not fit a positive int.
    QTest::newRow("unnamed bits") << int(0xC00E00FC) << QString();
}

void TestMainConceptBufStream::stateToStr()
{
    QFETCH(int, flags);
    QFETCH(QString, text);
    QCOMPARE(MainConceptBufStream::stateToStr(flags), text);
}

QTEST_GUILESS_MAIN(TestMainConceptBufStream)
#include "tst_mainconceptbufstream.moc"

// The sequence model: what its columns show, single-row removal, and drops and the clipboard
// against payloads written here field by field, with moves inside one sequence and drops from
// another process.
#include "LoopWatch.h"
#include "MarkupNames.h"
#include "NoisyDrawing.h"
#include "SequenceTestClips.h"
#include "dragexport/FakeDragExport.h"
#include "dragexport/PictureEncodes.h"
#include "logging/PictureDecodes.h"

#include "model/assets/AssetRegister.h"
#include "model/dragexport/FormatBound.h"
#include "model/logging/LogDragPayloads.h"
#include "ui/sequences/SequenceModel.h"

#include <QClipboard>
#include <QDataStream>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using SequenceTest::frame;

namespace {

// One record of the entry list as the layout has it, written without the code under test.
struct Record
{
    // Field order here is the order entryList() streams them in, with a picture between entryId
    // and comment. The fixed-width types matter: a plain change of type would shift every byte
    // after it.
    qint32 clipId;
    qint64 start;
    qint64 end;
    QString name;
    qint32 entryId;
    QString comment;
};

// With count left at -1 the header tells the true number of records. Any other value is written as
// given, so a payload can claim more or fewer records than follow: entryList(one, -5) writes -5
// and then one record.
QByteArray entryList(const QList<Record> &records, qint64 count = -1)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Both branches are cast to qint32 so the header takes four bytes; count itself is 64 bits
    // wide and would be streamed as eight. drops_data() relies on this when it cuts a payload to
    // its first four bytes.
    out << (count == -1 ? qint32(records.size()) : qint32(count));
    // The null QImage still writes its marker into the stream, which keeps the comment behind it
    // at the place a reader expects.
    for (const Record &record : records)
        out << record.clipId << frame(record.start) << frame(record.end) << record.name << record.entryId << QImage()
            << record.comment;
    return bytes;
}

// The caller owns the result. An empty token leaves the token format out altogether, so the data
// looks like that of a program that knows nothing of tokens, not like one that sent an empty
// token.
QMimeData *drop(const QByteArray &payload, const QByteArray &token)
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("application/sequence.entry.list"), payload);
    if (!token.isEmpty())
        data->setData(QStringLiteral("application/internal/process.token"), token);
    return data;
}

} // namespace

// Each test function, and each data row of it, runs between its own init() and cleanup(), so no
// entry, clip or modifier carries over. Most outcomes are read from the sequence through ids() and
// names(), not through the model, so a wrong display cannot hide a wrong edit.
class TestSequenceModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void columns_data();
    void columns();
    void clipToolTip_data();
    void clipToolTip();
    void removesOneRowAtATime();
    void dragWritesTheLayout();
    void manyPicturedRowsStartAtOnce_data();
    void manyPicturedRowsStartAtOnce();
    void ownDropsCodeNoPicture_data();
    void ownDropsCodeNoPicture();
    void altDragWritesThePageMeanwhile();
    void drops_data();
    void drops();
    void moves_data();
    void moves();
    void copyThenPasteAddsNewEntries();
    void pasteWhileTheClipboardIsTaken();
    void secondDropComesAfter();
    void inputWaitsForNoStoredPicture();
    void clipIdsAppendInOrder();
    void readOnlyRefusesDrops();

private:
    // Eight entries over clips 601.. named "e0" to "e7".
    void fill(int entries = 8);
    // Entry ids in row order. Comparing them before and after a drop tells a moved entry, which
    // keeps its id, from a copy, which gets a new one.
    QList<int> ids() const;
    // Entry names in row order. A copy has the same name as its source, so names show the position
    // and ids() the identity.
    QStringList names() const;
    // A copy of the first count entries, each naming a stored picture that is not at hand.
    DeferredMimeData *storedCopy(int count) const;

    // Made first in init() and released last in cleanup(), so the clips and the sequence live
    // entirely within its lifetime.
    std::unique_ptr<Qorm::AssetRegister> m_register;
    Qorm::SequencePtr m_sequence;
    // Keeps the clips alive for the length of a test. Payloads carry only a clip's number, so a
    // drop has to find the clip itself through the register.
    QList<Qorm::ClipPtr> m_clips;
    // Stands in for the keyboard: a test sets it before the mimeData() or dropMimeData() call that
    // is meant to see the key held.
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
};

void TestSequenceModel::init()
{
    m_register = std::make_unique<Qorm::AssetRegister>();
    m_register->finaliseUpdatesAndShutdown();
    m_modifiers = Qt::NoModifier;
    // The lambda reads m_modifiers when the model asks, not now, so a test can change the keys
    // after its model is built. The hook is static and holds this, which is why cleanup() takes it
    // out again.
    SequenceModel::setModifiersForTesting([this] { return m_modifiers; });
    m_sequence = Qorm::SequencePtr(new Qorm::Sequence(QStringLiteral("Cut"), 3));
}

// Qt Test calls this after a failed test as well, so the modifier hook is removed even when a
// check returned early. The sequence and the clips go before the register, the reverse of init().
void TestSequenceModel::cleanup()
{
    SequenceModel::setModifiersForTesting(nullptr);
    m_sequence.reset();
    m_clips.clear();
    m_register.reset();
}

// Entry i uses clip 601 + i and runs from frame 1000 * i to 1000 * i + 24. For i = 5 that is clip
// 606, frames 5000 to 5024, named "e5", the very numbers moves() writes by hand; change them
// together.
void TestSequenceModel::fill(int entries)
{
    for (int i = 0; i < entries; ++i) {
        SequenceTest::ClipSpec spec;
        spec.id = 601 + i;
        spec.name = QStringLiteral("clip%1").arg(i);
        spec.start = 1000 * i;
        const Qorm::ClipPtr clip = SequenceTest::makeClip(spec);
        m_clips << clip;
        // Position -1 appends, so row i holds entry "e" + i. The id that comes back is needed to
        // name the entry, as insertEntry() is given no name.
        const int id = m_sequence->insertEntry(clip, frame(1000 * i), frame(1000 * i + 24), -1);
        m_sequence->setEntryName(m_sequence->entryByID(id), QStringLiteral("e%1").arg(i));
    }
}

QList<int> TestSequenceModel::ids() const
{
    QList<int> result;
    for (const Qorm::SequenceEntry &entry : m_sequence->entries())
        result << entry.id();
    return result;
}

QStringList TestSequenceModel::names() const
{
    QStringList result;
    for (const Qorm::SequenceEntry &entry : m_sequence->entries())
        result << entry.name();
    return result;
}

void TestSequenceModel::columns_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // Numbers shown are one-based and padded to three digits: row 0 reads "001".
    QTest::newRow("first number") << 0 << 0 << "001";
    QTest::newRow("name") << 1 << 2 << "e1";
    QTest::newRow("in") << 0 << 3 << frame(0).toString(Media::Timecode::FormatDisplay);
    // The end frame counts as part of the entry: frames 0 to 24 make 25, not 24.
    QTest::newRow("duration of 25 frames") << 0 << 5 << frame(25).toString(Media::Timecode::FormatDisplay);
    // fill(2) gives rows 0 and 1, and the columns run from 0 to 6, so this row and the next ask
    // for cells that do not exist. The answer has to be empty text, not a crash.
    QTest::newRow("beyond the rows") << 9 << 2 << "";
    QTest::newRow("beyond the columns") << 0 << 7 << "";
}

void TestSequenceModel::columns()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    fill(2);
    SequenceModel model;
    model.setSequence(m_sequence);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 7);
    QCOMPARE(model.data(model.index(row, column), Qt::DisplayRole).toString(), text);
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("No."));
    QVERIFY(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isNull());
}

void TestSequenceModel::clipToolTip_data()
{
    // The shared rows have to bring the "name" column that clipToolTip() fetches.
    MarkupNames::addRows();
}

// The thumb and name cells name the entry's clip, whose name comes from outside: shown as written.
void TestSequenceModel::clipToolTip()
{
    QFETCH(QString, name);
    SequenceTest::ClipSpec spec;
    spec.id = 601;
    spec.name = name;
    m_clips << SequenceTest::makeClip(spec);
    m_sequence->insertEntry(m_clips.first(), frame(0), frame(24), -1);
    SequenceModel model;
    model.setSequence(m_sequence);
    // Only the id and the name are set in the spec, so the rate and the picture size in this text
    // come from the defaults of ClipSpec.
    const QString expected = QStringLiteral("%1 - 25 fps - 1920x1080").arg(name);
    for (int column : {int(SequenceModel::ColumnThumb), int(SequenceModel::ColumnName)})
        VERIFY_SHOWN_AS_WRITTEN(model.data(model.index(0, column), Qt::ToolTipRole).toString(), expected);
    // A cell without a tool tip gives an invalid variant, which is stricter than an empty string.
    QVERIFY(!model.data(model.index(0, SequenceModel::ColumnComment), Qt::ToolTipRole).isValid());
}

void TestSequenceModel::removesOneRowAtATime()
{
    fill(3);
    SequenceModel model;
    model.setSequence(m_sequence);
    // A request for two rows is refused as a whole: the size is still 3 afterwards, so not even
    // the first of them is removed.
    QVERIFY(!model.removeRows(0, 2, QModelIndex()));
    QCOMPARE(m_sequence->size(), 3);
    // Row 7 lies beyond the three entries. The removal of row 1 that follows succeeds and leaves
    // "e0" and "e2", which shows the refusals did no harm to the order.
    QVERIFY(!model.removeRows(7, 1, QModelIndex()));
    QVERIFY(model.removeRows(1, 1, QModelIndex()));
    QCOMPARE(names(), QStringList({"e0", "e2"}));
    QCOMPARE(model.rowCount(), 2);
}

// The drag's bytes are the layout's, field by field, with the entry's own id and this
// process's token beside them.
void TestSequenceModel::dragWritesTheLayout()
{
    fill(2);
    SequenceModel model;
    model.setSequence(m_sequence);
    // With Alt held the entry list has to be offered just the same, so this test also covers that
    // key.
    m_modifiers = Qt::AltModifier;
    // Two cells of the same row are passed, yet the expected header below counts one record: rows
    // are gathered, not cells.
    const std::unique_ptr<QMimeData> data(model.mimeData({model.index(1, 0), model.index(1, 2)}));
    QVERIFY(data);
    const int id = m_sequence->entryAt(1).id();
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        // Row 1 is the second entry, hence clip 602 and frames 1000 to 1024. The picture is
        // streamed between the entry id and the comment, and the comment is empty as fill() sets
        // none.
        out << qint32(1) << qint32(602) << frame(1000) << frame(1024) << QStringLiteral("e1") << qint32(id)
            << m_sequence->entryAt(1).thumbnail() << QString();
    }
    QCOMPARE(data->data(QStringLiteral("application/sequence.entry.list")), expected);
    QCOMPARE(data->data(QStringLiteral("application/internal/process.token")), Logging::processToken());
}

// A drag or a copy of many rows with large pictures encodes none as it starts: they are encoded
// on workers, or for a drop or paste that asks first, into the layout's bytes.
void TestSequenceModel::manyPicturedRowsStartAtOnce_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("askFirst");
    QTest::newRow("a drag, the drop asks before the workers") << false << true;
    QTest::newRow("a drag, the workers first") << false << false;
    QTest::newRow("a copy, the paste asks before the workers") << true << true;
}

void TestSequenceModel::manyPicturedRowsStartAtOnce()
{
    QFETCH(bool, copy);
    QFETCH(bool, askFirst);

    const int count = 60;
    fill(count);
    QList<QImage> pictures;
    QList<QRgb> colours;
    QModelIndexList rows;
    SequenceModel model;
    model.setSequence(m_sequence);
    for (int i = 0; i < count; ++i) {
        // The colours stay within one byte for up to 64 entries: the last of these 60 is qRgb(236,
        // 90, 19). A larger count would wrap round and give pictures a wrong expected colour.
        colours << qRgb(4 * i, 90, 255 - 4 * i);
        const QImage drawn = noisyDrawing(QSize(1024, 1024), colours.last(), quint32(i + 1));
        m_sequence->setEntryThumbnail(m_sequence->entryAt(i), drawn);
        pictures << drawn;
        rows << model.index(i, 0);
    }

    PictureEncodes encodes;
    // The workers are held before the data exists; held any later, one could already have encoded
    // a picture and the count on the GUI thread would fall short of 60.
    if (askFirst)
        encodes.holdWorkers();
    const std::unique_ptr<QMimeData> data(copy ? model.mimeDataForCopy(rows) : model.mimeData(rows));
    QVERIFY(data);
    const QString format = QStringLiteral("application/sequence.entry.list");
    auto *deferred = qobject_cast<DeferredMimeData *>(data.get());
    // The data must be the deferred kind, as payload() and isEncoded() are what let the test look
    // at its state without causing the encoding.
    QVERIFY(deferred);
    // Not one encoded yet, here or anywhere: they wait for the workers.
    QVERIFY(deferred->payload(format));
    QVERIFY(!deferred->isEncoded(format));
    QCOMPARE(encodes.onGuiThread(), 0);
    QVERIFY(data->hasFormat(format));
    // Here the event loop runs until the workers are done, and all 60 encodes are counted away
    // from the GUI thread. The long time-out leaves room for slow machines.
    if (!askFirst) {
        QSignalSpy encoded(deferred, &DeferredMimeData::encoded);
        QVERIFY(encoded.wait(120000));
        QCOMPARE(encodes.elsewhere(), count);
    }
    // Asking for the bytes encodes on the spot what is not ready. So the GUI thread is charged
    // with all 60 when the workers are held, and with none when they came first.
    const QByteArray payload = data->data(format);
    QCOMPARE(encodes.onGuiThread(), askFirst ? count : 0);
    // What another program takes stays within the bound, the same entries each with its picture.
    for (const QString &offered : data->formats())
        QVERIFY2(data->data(offered).size() <= FormatBound::Bytes, qPrintable(offered));
    QList<Logging::SequenceEntryRecord> read;
    QVERIFY(Logging::readSequenceEntryList(payload, &read));
    QCOMPARE(read.size(), count);
    for (int i = 0; i < count; ++i) {
        const Logging::SequenceEntryRecord &record = read.at(i);
        QCOMPARE(record.clipId, 601 + i);
        QCOMPARE(record.start, frame(1000 * i));
        QCOMPARE(record.end, frame(1000 * i + 24));
        QCOMPARE(record.name, QStringLiteral("e%1").arg(i));
        // A copy writes -1 for the entry id, a drag the real one. That id is what lets a later
        // drop within the sequence move the entry, while a paste can only add.
        QCOMPARE(record.entryId, copy ? -1 : m_sequence->entryAt(i).id());
        // The picture in the bytes is a smaller one, still square. Its colour is sampled at an
        // eighth of the width and half the height, so the place scales along: (128, 512) in a full
        // picture is (32, 128) in one of 256 pixels.
        QVERIFY(record.thumbnail.width() < 1024);
        QCOMPARE(record.thumbnail.width(), record.thumbnail.height());
        QCOMPARE(record.thumbnail.pixel(record.thumbnail.width() / 8, record.thumbnail.height() / 2), colours.at(i));
    }
    // A receiver of this process reads the entries' own pictures.
    QList<Logging::SequenceEntryRecord> own;
    // This overload is given the data object instead of its bytes, and so returns the full-sized
    // pictures, equal to the ones drawn, where the bytes above held reduced ones.
    QVERIFY(Logging::readSequenceEntryList(data.get(), &own));
    QCOMPARE(own.size(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(own.at(i).thumbnail, pictures.at(i));
}

// A drag or copy of this process dropped or pasted on another sequence gives its entries the
// dragged pictures themselves, read from the drag's records: none is encoded or decoded here,
// before or after the workers, and what other programs read stays the same.
void TestSequenceModel::ownDropsCodeNoPicture_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("dropFirst");
    QTest::newRow("a drag, dropped before the workers") << false << true;
    QTest::newRow("a drag, dropped after them") << false << false;
    QTest::newRow("a copy, pasted before the workers") << true << true;
    QTest::newRow("a copy, pasted after them") << true << false;
}

void TestSequenceModel::ownDropsCodeNoPicture()
{
    QFETCH(bool, copy);
    QFETCH(bool, dropFirst);
    const int count = 8;
    fill(count);
    SequenceModel model;
    model.setSequence(m_sequence);
    QList<QImage> pictures;
    QModelIndexList rows;
    for (int i = 0; i < count; ++i) {
        // Pictures this small are not reduced on the way out, which is why the end of the test can
        // compare the decoded ones for full equality.
        QImage drawn(64, 64, QImage::Format_RGB32);
        drawn.fill(qRgb(20 * i, 90, 200));
        m_sequence->setEntryThumbnail(m_sequence->entryAt(i), drawn);
        pictures << drawn;
        rows << model.index(i, 0);
    }
    // The receiver shows another sequence, so the drag's entry ids cannot be taken for entries to
    // move and the drop adds new ones.
    const Qorm::SequencePtr other(new Qorm::Sequence(QStringLiteral("Other"), 3));
    SequenceModel receiver;
    receiver.setSequence(other);

    PictureEncodes encodes;
    // Held workers keep the pictures unencoded until after the drop. In the other rows the test
    // waits for the encoding to finish first, so the drop meets both states.
    if (dropFirst)
        encodes.holdWorkers();
    const std::unique_ptr<QMimeData> data(copy ? model.mimeDataForCopy(rows) : model.mimeData(rows));
    QVERIFY(data);
    auto *deferred = qobject_cast<DeferredMimeData *>(data.get());
    QVERIFY(deferred);
    const QString format = QStringLiteral("application/sequence.entry.list");
    if (!dropFirst)
        QTRY_VERIFY_WITH_TIMEOUT(deferred->isEncoded(format), 60000);
    PictureDecodes decodes;
    QVERIFY(receiver.dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    QCOMPARE(encodes.onGuiThread(), 0);
    QCOMPARE(decodes.onGuiThread(), 0);
    QCOMPARE(other->size(), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(other->entryAt(i).name(), QStringLiteral("e%1").arg(i));
        // Equal cache keys mean that both images share one set of pixels. An equal picture that
        // had been encoded and decoded again would have another key and fail here.
        QCOMPARE(other->entryAt(i).thumbnailAtHand().cacheKey(), pictures.at(i).cacheKey());
    }
    // With the drop done the workers may go on. What they then write is read back as another
    // program would read it, to show that the drop did not disturb it.
    encodes.releaseWorkers();
    QTRY_VERIFY_WITH_TIMEOUT(deferred->isEncoded(format), 60000);
    QList<Logging::SequenceEntryRecord> read;
    QVERIFY(Logging::readSequenceEntryList(data->data(format), &read));
    QCOMPARE(read.size(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(read.at(i).thumbnail, pictures.at(i));
    // The data and the counters are destroyed when this function returns, so background work has
    // to be over by then.
    Thread::backgroundPool()->waitForDone();
}

// With Alt the rows go as a page, written with its pictures once the drag has started.
void TestSequenceModel::altDragWritesThePageMeanwhile()
{
    fill(2);
    SequenceModel model;
    model.setSequence(m_sequence);
    const std::shared_ptr<FakeDragExport> fake = FakeDragExport::installNew();
    // A failed check returns from the middle of the function; the guard uninstalls the fake on
    // that path too. It is declared before the drag data, so the data is destroyed while the fake
    // is still installed.
    const auto uninstall = qScopeGuard([] { DragExportAccess::install(nullptr); });
    m_modifiers = Qt::AltModifier;
    const std::unique_ptr<QMimeData> data(model.mimeData({model.index(0, 0), model.index(1, 0)}));
    // Nothing has been exported when mimeData() returns. The export call appears only once the
    // event loop has run, which QTRY_VERIFY() below takes care of.
    QCOMPARE(fake->texts(), QStringList());
    auto *pending = qobject_cast<PendingDragData *>(data.get());
    QVERIFY(pending);
    QTRY_VERIFY(pending->isComplete());
    QCOMPARE(fake->texts(), QStringList {"html rows:2 name:'' option:1"});
    QCOMPARE(data->urls(), QList<QUrl> {QUrl::fromLocalFile(fake->calls.first().path)});
    QVERIFY(data->hasFormat(QStringLiteral("application/sequence.entry.list")));
}

void TestSequenceModel::drops_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("ownToken");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("after");
    // Clip 603 is one that fill(3) creates, so the record can be resolved. Dropped on row 0, the
    // entry lands behind it, at row 1.
    const QList<Record> one {{603, 2000, 2010, QStringLiteral("dropped"), 0, QStringLiteral("c")}};
    const QByteArray whole = entryList(one);
    QTest::newRow("new entry") << whole << false << true << QStringList({"e0", "dropped", "e1", "e2"});
    // The stream ends with the comment "c": four bytes of length and two of text. Cutting three
    // bytes leaves a length that is itself incomplete, so the last field cannot be read.
    QTest::newRow("truncated") << whole.left(whole.size() - 3) << false << false << QStringList({"e0", "e1", "e2"});
    // The header promises one record and nothing follows it.
    QTest::newRow("count only") << whole.left(4) << false << false << QStringList({"e0", "e1", "e2"});
    // The header claims 2147483647 records and one follows. The readable one must not be added
    // either: a payload is taken whole or not at all.
    QTest::newRow("huge count") << entryList(one, 0x7fffffff) << false << false << QStringList({"e0", "e1", "e2"});
    // The number is -5 because entryList() takes -1 to mean the true count.
    QTest::newRow("negative count") << entryList(one, -5) << false << false << QStringList({"e0", "e1", "e2"});
    QTest::newRow("empty") << QByteArray() << false << false << QStringList({"e0", "e1", "e2"});
}

void TestSequenceModel::drops()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, ownToken);
    QFETCH(bool, accepted);
    QFETCH(QStringList, after);
    fill(3);
    SequenceModel model;
    model.setSequence(m_sequence);
    const std::unique_ptr<QMimeData> data(drop(payload, ownToken ? Logging::processToken() : QByteArray()));
    // Row and column -1 with a valid parent is how Qt reports a drop right on an item; with an
    // invalid parent it is a drop on the empty area, which appends.
    QCOMPARE(model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, model.index(0, 0)), accepted);
    QCOMPARE(names(), after);
}

// The entry of row 5 dragged within its sequence: after row 1 it lands on row 2, onto row 7 on row
// 7, onto itself nowhere; with Control, or from another process (its token, or none), the same
// drop adds a copy after the row.
void TestSequenceModel::moves_data()
{
    QTest::addColumn<int>("onto");
    QTest::addColumn<int>("token"); // 0 none, 1 this process's, 2 another's
    QTest::addColumn<bool>("control");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("to row 1") << 1 << 1 << false << QStringList({"e0", "e1", "e5", "e2", "e3", "e4", "e6", "e7"});
    // Taking "e5" out of row 5 shifts the later rows up by one, so the place behind "e7" is row 7,
    // not row 8.
    QTest::newRow("to row 7") << 7 << 1 << false << QStringList({"e0", "e1", "e2", "e3", "e4", "e6", "e7", "e5"});
    QTest::newRow("onto itself") << 5 << 1 << false << QStringList({"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7"});
    // A copy leaves nine entries: the new "e5" is at row 2 and the original has moved down from
    // row 5 to row 6.
    QTest::newRow("copy with Control") << 1 << 1 << true
                                       << QStringList({"e0", "e1", "e5", "e2", "e3", "e4", "e5", "e6", "e7"});
    QTest::newRow("foreign token") << 1 << 2 << false
                                   << QStringList({"e0", "e1", "e5", "e2", "e3", "e4", "e5", "e6", "e7"});
    QTest::newRow("no token") << 1 << 0 << false << QStringList({"e0", "e1", "e5", "e2", "e3", "e4", "e5", "e6", "e7"});
}

void TestSequenceModel::moves()
{
    QFETCH(int, onto);
    QFETCH(int, token);
    QFETCH(bool, control);
    QFETCH(QStringList, after);
    fill(8);
    SequenceModel model;
    model.setSequence(m_sequence);
    const QList<int> before = ids();
    // The record carries the real id of the entry at row 5 in all cases, even with another
    // process's token, where the same number must not be taken for an entry of this sequence.
    const Record dragged {606, 5000, 5024, QStringLiteral("e5"), qint32(before.at(5)), QString()};
    const QByteArray tokenBytes = token == 1 ? Logging::processToken()
        : token == 2                         ? QByteArray("another-process")
                                             : QByteArray();
    const std::unique_ptr<QMimeData> data(drop(entryList({dragged}), tokenBytes));
    m_modifiers = control ? Qt::ControlModifier : Qt::NoModifier;
    // The action passed is a move in each case, also with Control held. The outcome therefore
    // turns on the modifiers and the token, not on the action.
    QVERIFY(model.dropMimeData(data.get(), Qt::MoveAction, -1, -1, model.index(onto, 0)));
    QCOMPARE(names(), after);
    // A move keeps the entry; the others' rows are untouched.
    const QList<int> now = ids();
    // Equal sizes mean a move, so the set of ids must be unchanged whatever the order. Otherwise a
    // copy was added behind the target, for onto = 1 at row 2, and its id must be new.
    if (after.size() == before.size())
        QCOMPARE(QSet<int>(now.begin(), now.end()), QSet<int>(before.begin(), before.end()));
    else
        QVERIFY(!before.contains(now.at(onto + 1)));
    QCOMPARE(model.rowCount(), after.size());
}

void TestSequenceModel::copyThenPasteAddsNewEntries()
{
    fill(3);
    SequenceModel model;
    model.setSequence(m_sequence);
    const std::unique_ptr<QMimeData> copied(model.mimeDataForCopy({model.index(0, 0), model.index(2, 0)}));
    QVERIFY(copied);
    // A selection with just a cell of column 1 yields null, so a caller has to test the result
    // before using it.
    QVERIFY(!model.mimeDataForCopy({model.index(0, 1)}));
    const QList<int> before = ids();
    QVERIFY(model.dropMimeData(copied.get(), Qt::CopyAction, -1, -1, model.index(1, 0)));
    // Rows 0 and 2 were copied and pasted on row 1: the two copies go in behind "e1" in their old
    // order, and the original "e2" moves from row 2 to row 4.
    QCOMPARE(names(), QStringList({"e0", "e1", "e0", "e2", "e2"}));
    QCOMPARE(ids().at(0), before.at(0));
    QVERIFY(!before.contains(ids().at(2)));
    QVERIFY(!before.contains(ids().at(3)));
}

void TestSequenceModel::clipIdsAppendInOrder()
{
    fill(1);
    SequenceModel model;
    model.setSequence(m_sequence);
    for (int i = 0; i < 3; ++i) {
        SequenceTest::ClipSpec spec;
        spec.id = 701 + i;
        spec.name = QStringLiteral("new%1").arg(i);
        // Held, so that the drop finds them in the register.
        m_clips << SequenceTest::makeClip(spec);
    }
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // This list has no count in front, just the ids. They are out of numerical order on
        // purpose: 703, 701, 702 must give "new2", "new0", "new1", so the payload decides the
        // order and not the ids.
        out << qint32(703) << qint32(701) << qint32(702);
    }
    QMimeData data;
    data.setData(QStringLiteral("application/clip.id.list"), bytes);
    QVERIFY(model.dropMimeData(&data, Qt::CopyAction, -1, -1, QModelIndex()));
    QCOMPARE(names(), QStringList({"e0", "new2", "new0", "new1"}));
}

void TestSequenceModel::readOnlyRefusesDrops()
{
    fill(2);
    m_sequence->setReadOnly(true);
    SequenceModel model;
    model.setSequence(m_sequence);
    const std::unique_ptr<QMimeData> data(
        drop(entryList({{601, 0, 10, QStringLiteral("x"), -1, QString()}}), QByteArray()));
    QVERIFY(!model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    QCOMPARE(m_sequence->size(), 2);
    QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsEditable));
    // The invalid index stands for the area below the rows, where a drop would otherwise append.
    QVERIFY(!(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled));
}

// The caller owns the result, or hands it to the clipboard. The sequence must hold at least count
// entries, as entryAt() is called for each row below it.
DeferredMimeData *TestSequenceModel::storedCopy(int count) const
{
    QList<Qorm::SequenceEntry> entries;
    for (int i = 0; i < count; ++i) {
        Qorm::SequenceEntry entry = m_sequence->entryAt(i);
        entry.setThumbnailID(QStringLiteral("stored-%1.png").arg(i));
        entries << entry;
    }
    auto *data = new DeferredMimeData;
    data->setPayload(
        QStringLiteral("application/sequence.entry.list"), Logging::sequenceEntryListPayload(entries, false));
    return data;
}

// A paste of this program's own copy whose stored pictures have not come reads all it needs at
// once and runs no event loop: another program taking the clipboard meanwhile, which deletes the
// data, comes after it. The new entries name the stored pictures, to be fetched when shown.
void TestSequenceModel::pasteWhileTheClipboardIsTaken()
{
    fill(8);
    SequenceModel model;
    model.setSequence(m_sequence);
    PictureEncodes encodes;
    encodes.holdWorkers();
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard owns the data once it is set and deletes it when replaced. The QPointer turns
    // null at that moment, which is how the test sees when it happens.
    QPointer<QMimeData> copied(storedCopy(8));
    clipboard->setMimeData(copied.data());
    // Queued, so it runs at the next turn of the event loop. If the paste ran a loop of its own,
    // the data would be deleted while it was being read.
    QMetaObject::invokeMethod(
        clipboard, [clipboard] { clipboard->setText(QStringLiteral("another program's")); }, Qt::QueuedConnection);

    const QMimeData *pasted = clipboard->mimeData();
    QCOMPARE(pasted, copied.data());
    QVERIFY(model.dropMimeData(pasted, Qt::CopyAction, -1, -1, QModelIndex()));
    // Still alive right after the drop, so the queued call has not run. The wait further down
    // turns the loop, and only then does the pointer become null.
    QVERIFY(copied);
    QCOMPARE(m_sequence->size(), 16);
    for (int i = 0; i < 8; ++i) {
        // The pasted entries were appended, so they fill rows 8 to 15 behind the originals.
        const Qorm::SequenceEntry entry = m_sequence->entryAt(8 + i);
        QCOMPARE(entry.name(), QStringLiteral("e%1").arg(i));
        QCOMPARE(entry.thumbnailID(), QStringLiteral("stored-%1.png").arg(i));
    }
    QTRY_VERIFY(!copied);
    QCOMPARE(clipboard->text(), QStringLiteral("another program's"));
    encodes.releaseWorkers();
    Thread::backgroundPool()->waitForDone();
}

// A drop runs no event loop while it reads: another drop that arrives meanwhile runs after it,
// its entries after the first's.
void TestSequenceModel::secondDropComesAfter()
{
    fill(2);
    SequenceModel model;
    model.setSequence(m_sequence);
    PictureEncodes encodes;
    encodes.holdWorkers();
    const std::unique_ptr<QMimeData> first(storedCopy(2));
    const std::unique_ptr<QMimeData> second(drop(entryList({{601, 10, 20, QStringLiteral("second"), -1, {}}}), {}));
    // The lambda holds references to locals, so it has to run before the function ends; the wait
    // for "second" sees to that. With the model as context, a call still queued is dropped when
    // the model is destroyed.
    QMetaObject::invokeMethod(
        &model, [&model, &second] { model.dropMimeData(second.get(), Qt::CopyAction, -1, -1, QModelIndex()); },
        Qt::QueuedConnection);
    QVERIFY(model.dropMimeData(first.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    // Checked without turning the event loop: the first drop is complete and nothing of the second
    // is there yet.
    QCOMPARE(names(), QStringList({"e0", "e1", "e0", "e1"}));
    QTRY_COMPARE(names(), QStringList({"e0", "e1", "e0", "e1", "second"}));
    encodes.releaseWorkers();
    Thread::backgroundPool()->waitForDone();
}

// A drop of eight stored pictures that the files service holds back waits for none: it returns
// with nothing of the event loop run, and a key typed meanwhile is taken after it, not lost.
void TestSequenceModel::inputWaitsForNoStoredPicture()
{
    fill(8);
    SequenceModel model;
    model.setSequence(m_sequence);
    PictureEncodes encodes;
    encodes.holdWorkers();
    const std::unique_ptr<QMimeData> data(storedCopy(8));
    QLineEdit typed;
    typed.setAccessibleName(QStringLiteral("Typed"));
    typed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&typed));
    typed.setFocus();
    // Created after the wait for the window, since that wait runs the event loop itself and would
    // be reported.
    const LoopWatch watch;
    // Posted straight to the line edit, the key waits in the event queue, which takes ownership of
    // the event. Text in the field would therefore mean that the loop had run.
    QCoreApplication::postEvent(
        &typed, new QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k")));
    QVERIFY(model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    QVERIFY(!watch.ranMeanwhile());
    QCOMPARE(typed.text(), QString());
    QCOMPARE(m_sequence->size(), 16);
    QTRY_COMPARE(typed.text(), QStringLiteral("k"));
    // The watch now reports a turn of the loop, which proves it can see one; without this the
    // negative check above would say little.
    QVERIFY(watch.ranMeanwhile());
    QCOMPARE(encodes.onGuiThread(), 0);
    encodes.releaseWorkers();
    Thread::backgroundPool()->waitForDone();
}

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestSequenceModel)
#include "tst_sequencemodel.moc"

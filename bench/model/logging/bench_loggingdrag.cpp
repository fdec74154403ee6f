// The start of a drag of log rows whose pictures are drawings of 1024 x 1024: the log-entry
// model's mimeData of 60 rows beside that of one row, each picture its own. The drag starts when
// mimeData returns; the pictures are encoded after it, on workers or for the drop that asks. Beside
// it the list's bytes written whole, its 60 pictures encoded, as the drag's start once did. The
// goal: 60 rows start within a small multiple of one row's time, far within 100 ms. And the read
// of such a drag by a receiver of this program (a sequence it is dropped on), from the drag's own
// records, beside the list read from its bytes, every picture decoded, as such a drop once did.
// And the time from a drop's release onto another program to the last byte it reads, for 60 rows
// beside one: the drop released at once, its read made through the data's retrieveData as Qt's
// X11 selection handling makes it, on the GUI thread, every picture encoded there from what is at
// hand and fitted to its share of the bound.
#include "PeerRatios.h"
#include "StoredLogProvider.h"

#include "model/dragexport/DragExportAccess.h"
#include "model/dragexport/DragKeys.h"
#include "model/logging/LogDragPayloads.h"
#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "records/assets/ClipData.h"
#include "records/assets/FileLocationData.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPainter>
#include <QRadialGradient>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

const Media::FrameRate rate25(25, 1, false);
const qint64 clipStart = qint64(10) * 3600 * 25;

Media::Timecode frame(qint64 count)
{
    return Media::Timecode::fromFrameCount(count, rate25);
}

Qorm::ClipPtr clip()
{
    Qorm::ClipData record;
    record.setClipID(11);
    record.assetData().setAssetID(1011);
    record.metaData().setClipName(QStringLiteral("Clip 11"));
    record.capture().setCaptureID(7);
    Qorm::FileData file;
    file.setFileID(2011);
    Qorm::VideoEssenceData video;
    video.setFileLocationData(Qorm::FileLocationData(file));
    video.setFrameRate(rate25);
    video.setTimecodeStart(frame(clipStart));
    video.setTimecodeEnd(frame(clipStart + 3600 * 25));
    record.setVideoEssence({video});
    return Qorm::ClipPtr(new Qorm::Clip(record, false));
}

// A drawing as an SVG user picture draws: a gradient, shapes and a line of text.
QImage drawing(int seed)
{
    QImage image(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(QPointF(300 + 5 * seed, 400), 700);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 200, 250));
    gradient.setColorAt(1, QColor::fromHsv((seed * 37 + 120) % 360, 180, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 120));
    for (int i = 0; i < 12; ++i)
        painter.drawEllipse(QPointF(80 * i + seed, 512 + 300 * std::sin(i + seed)), 60.0 + 5 * i, 40.0 + 3 * i);
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("Sans"), 48));
    painter.drawText(QRect(0, 900, 1024, 100), Qt::AlignCenter, QStringLiteral("Take %1").arg(seed));
    return image;
}

// A log of that many stored entries of one clip, each with its own drawing, and a view's
// selection of all its rows.
struct World
{
    explicit World(int rows)
        : sequence(new Qorm::Sequence(QList<Qorm::ClipPtr> {clip()}, Qorm::Sequence::SEQUENCE_CAPTURE))
    {
        model.setLogDataProviderInterface(provider);
        model.setSequences({sequence});
        for (int i = 0; i < rows; ++i) {
            const qint64 in = clipStart + 250 + 500 * i;
            const Logging::LogListEntry given(QList<int> {7}, QImage(), QStringLiteral("Take %1").arg(i), frame(in),
                frame(in + 200), QStringLiteral("Note %1").arg(i), 3);
            const int id = model.addEntry(given, -1);
            Logging::LogListEntry *entry = model.entry(id);
            entry->setDatabaseID(100 + i);
            entry->setThumbnail(drawing(i));
            entry->clearDirty();
        }
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column)
                selection << model.index(row, column);
        }
    }
    ~World() { model.setLogDataProviderInterface(nullptr); }

    std::shared_ptr<StoredLogProvider> provider = std::make_shared<StoredLogProvider>();
    Qorm::SequencePtr sequence;
    Logging::LoggingModel model;
    QModelIndexList selection;
};

World &world(int rows)
{
    static std::map<int, std::unique_ptr<World>> worlds;
    std::unique_ptr<World> &made = worlds[rows];
    if (!made)
        made = std::make_unique<World>(rows);
    return *made;
}

// What the view does when the drag starts: the model's data, handed to the drag.
void BM_LoggingDragStart(benchmark::State &state)
{
    World &w = world(int(state.range(0)));
    const QString list = QString::fromLatin1(Logging::DragMime::LogEntryList);
    for (auto _ : state) {
        std::unique_ptr<QMimeData> data(w.model.mimeData(w.selection));
        if (!data || !data->hasFormat(list)) {
            state.SkipWithError("the drag carries no log entries");
            break;
        }
        // The drag ends: its workers stop.
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The list's bytes written whole, every picture encoded, as the drag's start once did.
void BM_LogEntryListWrittenWhole(benchmark::State &state)
{
    World &w = world(int(state.range(0)));
    QList<Qorm::SequenceEntry> entries;
    for (int row = 0; row < w.model.rowCount(); ++row) {
        const Logging::LogListEntry *logged = w.model.entry(w.model.index(row, 0));
        Qorm::SequenceEntry entry(w.sequence->entryAt(0).clip(), logged->in(), logged->out(), logged->name(),
            logged->thumbnail(), logged->comments());
        entry.setLogEntryID(logged->databaseID());
        entries << entry;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Logging::writeLogEntryList(entries).size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The drag of every row once its workers have encoded the pictures, made once.
QMimeData &encodedDrag(int rows)
{
    static std::map<int, std::unique_ptr<QMimeData>> drags;
    std::unique_ptr<QMimeData> &made = drags[rows];
    if (!made) {
        World &w = world(rows);
        made.reset(w.model.mimeData(w.selection));
        auto *pending = qobject_cast<PendingDragData *>(made.get());
        while (pending && !pending->isEncoded(QString::fromLatin1(Logging::DragMime::LogEntryList)))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return *made;
}

// A receiver of this program reads the drag's own records.
void BM_OwnDragRead(benchmark::State &state)
{
    const QMimeData &data = encodedDrag(int(state.range(0)));
    for (auto _ : state) {
        QList<Logging::LogEntryRecord> records;
        if (!Logging::readLogEntryList(&data, &records) || records.size() != state.range(0)) {
            state.SkipWithError("the drag's records were not read");
            break;
        }
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same list read from its bytes, every picture decoded, as another program's drop is.
void BM_LogEntryListReadWhole(benchmark::State &state)
{
    const QByteArray bytes
        = encodedDrag(int(state.range(0))).data(QString::fromLatin1(Logging::DragMime::LogEntryList));
    for (auto _ : state) {
        QList<Logging::LogEntryRecord> records;
        if (!Logging::readLogEntryList(bytes, &records) || records.size() != state.range(0)) {
            state.SkipWithError("the list was not read");
            break;
        }
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A drop released on another program at once: from the release to the last byte it reads.
void BM_DropReadAtOnce(benchmark::State &state)
{
    World &w = world(int(state.range(0)));
    const QString list = QString::fromLatin1(Logging::DragMime::LogEntryList);
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<QMimeData> data(w.model.mimeData(w.selection));
        state.ResumeTiming();
        const QByteArray read = data ? data->data(list) : QByteArray();
        if (read.isEmpty()) {
            state.SkipWithError("the drop read nothing");
            break;
        }
        bytes = read.size();
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_LoggingDragStart)->Arg(1)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DropReadAtOnce)->Arg(1)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogEntryListWrittenWhole)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnDragRead)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LogEntryListReadWhole)->Arg(60)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    // A plain drag: the interchange files and the payload, no page.
    DragKeys::setOverride(Qt::NoModifier);

    const std::vector<Bench::Peer> peers {
        {"BM_LoggingDragStart/60", "BM_LoggingDragStart/1"},
        {"BM_LoggingDragStart/60", "BM_LogEntryListWrittenWhole/60"},
        {"BM_OwnDragRead/60", "BM_LogEntryListReadWhole/60"},
        {"BM_DropReadAtOnce/60", "BM_DropReadAtOnce/1"},
    };
    return Bench::runWithPeers(argc, argv, peers);
}

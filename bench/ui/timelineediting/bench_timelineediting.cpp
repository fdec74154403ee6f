// The timeline controller and the sequence model over a sequence of 10,000 entries:
// - the controller: setSequence, then 1,000 in and out edits of entries through the sequence and
//   1,000 entryChanged signals, each followed by the controller into the real slider (break marks
//   moved in place, sections, the play position), against the same slider calls made directly
//   with lists built beforehand (the floor: the slider's own cost);
// - the sequence model: a reset over the sequence and every cell's text read once, as a view
//   showing all rows would, against a QStandardItemModel filled with the same texts and read the
//   same way.
// The set-up checks that the controller gave the slider one break mark per entry.
#include "media/core/TimecodePeriod.h"
#include "model/sequences/Sequence.h"
#include "records/assets/ClipData.h"
#include "records/assets/VideoEssenceData.h"
#include "ui/sequences/SequenceModel.h"
#include "ui/timeline/Mark.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/timeline/TimelineSliderPrivate.h"
#include "ui/timelineediting/Timeline.h"

#include "PeerRatios.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QLoggingCategory>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int entryCount = 10000;
constexpr int editCount = 1000;
constexpr int signalCount = 1000;
const Media::FrameRate pal(25, 1, false);

Media::Timecode frame(qint64 n)
{
    return Media::Timecode::fromFrameCount(n, pal);
}

// Clips of 100 frames each, every entry over the middle 50 of one.
Qorm::SequencePtr makeSequence(QList<Qorm::ClipPtr> &clips)
{
    Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Long cut"), 3));
    for (int i = 0; i < entryCount; ++i) {
        Qorm::ClipData data;
        data.setClipID(70000 + i);
        data.metaData().setClipName(QStringLiteral("clip %1").arg(i));
        Qorm::VideoEssenceData video;
        video.setFrameRate(pal);
        video.setTimecodeStart(frame(i * 100));
        video.setTimecodeEnd(frame(i * 100 + 99));
        data.setVideoEssence({video});
        data.clearDirty();
        const Qorm::ClipPtr clip(new Qorm::Clip(data, false));
        clips << clip;
        const int id = sequence->insertEntry(clip, frame(i * 100 + 25), frame(i * 100 + 74), -1);
        sequence->setEntryName(sequence->entryByID(id), QStringLiteral("entry %1").arg(i));
    }
    return sequence;
}

struct Fixture
{
    Fixture()
        : sequence(makeSequence(clips))
    {
        slider = new TimelineSlider(&scene);
    }

    QGraphicsScene scene;
    TimelineSlider *slider;
    QList<Qorm::ClipPtr> clips;
    Qorm::SequencePtr sequence;
};

Fixture &fixture()
{
    static Fixture *shared = new Fixture;
    return *shared;
}

void BM_Ours_controllerFollowsEdits(benchmark::State &state)
{
    Fixture &f = fixture();
    const QList<Qorm::SequenceEntry> entries = f.sequence->entries();
    bool later = false;
    for (auto _ : state) {
        Timeline timeline(f.slider);
        timeline.setSequence(f.sequence);
        // Each edit moves one frame and back on the next pass, so every pass does the same work.
        const int step = later ? -1 : 1;
        for (int i = 0; i < editCount / 2; ++i) {
            const Qorm::SequenceEntry entry = f.sequence->entryByID(entries.at(i * 97 % entryCount).id());
            f.sequence->setEntryStart(entry, step > 0 ? entry.start() + frame(1) : entry.start() - frame(1), false);
            f.sequence->setEntryEnd(entry, step > 0 ? entry.end() - frame(1) : entry.end() + frame(1), false);
        }
        for (int i = 0; i < signalCount; ++i)
            emit f.sequence->entryChanged(entries.at(i * 193 % entryCount));
        later = !later;
    }
    state.SetItemsProcessed(state.iterations() * (editCount + signalCount));
}

void BM_Floor_sliderCallsDirectly(benchmark::State &state)
{
    Fixture &f = fixture();
    QList<AbstractTimelineInterface::SequenceEntry> pairs;
    QList<QImage> pictures;
    for (Qorm::SequenceEntry entry : f.sequence->entries()) {
        pairs.append(qMakePair(entry.id(), qMakePair(entry.clip()->timecodePeriod(), entry.period())));
        pictures.append(QImage());
    }
    const Media::TimecodePeriod shown(f.sequence->timecodeStart(), f.sequence->timecodeEnd());
    const QList<Media::TimecodePeriod> none;
    for (auto _ : state) {
        f.slider->setStartAndEnd(shown);
        f.slider->setBreakpoints(pairs, pictures, false);
        f.slider->setOnlineSections(none, none);
        for (int i = 0; i < editCount + signalCount; ++i) {
            f.slider->setStartAndEnd(shown);
            f.slider->setBreakpoints(pairs, pictures, true);
            f.slider->setOnlineSections(none, none);
            f.slider->setCurrentTimecode(Media::Timecode());
        }
    }
    state.SetItemsProcessed(state.iterations() * (editCount + signalCount));
}

template<typename Model>
void readAll(Model &model, benchmark::State &)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            benchmark::DoNotOptimize(model.index(row, column).data(Qt::DisplayRole));
    }
}

void BM_Ours_sequenceModelReset(benchmark::State &state)
{
    Fixture &f = fixture();
    SequenceModel model;
    for (auto _ : state) {
        model.setSequence(f.sequence);
        readAll(model, state);
        model.setSequence(Qorm::SequencePtr());
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}

void BM_Qt_standardItemModelFill(benchmark::State &state)
{
    Fixture &f = fixture();
    // The texts the sequence model shows, taken once.
    SequenceModel source;
    source.setSequence(f.sequence);
    QVector<QStringList> rows;
    for (int row = 0; row < source.rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < source.columnCount(); ++column)
            texts << source.index(row, column).data(Qt::DisplayRole).toString();
        rows << texts;
    }
    QStandardItemModel model;
    for (auto _ : state) {
        model.setRowCount(0);
        model.setColumnCount(7);
        for (const QStringList &texts : qAsConst(rows)) {
            QList<QStandardItem *> items;
            for (const QString &text : texts)
                items << new QStandardItem(text);
            model.appendRow(items);
        }
        readAll(model, state);
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}

bool checkSameWork()
{
    Fixture &f = fixture();
    Timeline timeline(f.slider);
    timeline.setSequence(f.sequence);
    const int marks = f.slider->impl()->marksOfType(Mark::SequenceEntry).size();
    if (marks != entryCount) {
        std::fprintf(stderr, "the controller gave %d break marks for %d entries\n", marks, entryCount);
        return false;
    }
    std::fprintf(stderr, "break marks: %d\n", marks);
    return true;
}

} // namespace

BENCHMARK(BM_Ours_controllerFollowsEdits)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Floor_sliderCallsDirectly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Ours_sequenceModelReset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qt_standardItemModelFill)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false\ndefault.debug=false"));
    if (!checkSameWork())
        return EXIT_FAILURE;
    const std::vector<Bench::Peer> peers = {
        {"BM_Ours_controllerFollowsEdits", "BM_Floor_sliderCallsDirectly"},
        {"BM_Ours_sequenceModelReset", "BM_Qt_standardItemModelFill"},
    };
    return Bench::runWithPeers(argc, argv, peers);
}

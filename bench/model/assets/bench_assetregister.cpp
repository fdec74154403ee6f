// The asset register holding 100,000 live clips: lookups by clip, asset and metadata id,
// get-or-create and release of new clips from four threads, a change of the clips being
// captured, and one update pass over clips with nothing to write. The floor beside each is a
// QHash<int, ClipPtr> index of the same ids doing the same work: the same lookups, the same
// live clips made and freed, the same recording states set, the same dirty marks read.
//
// The register's update thread runs as in the program: registrations made while a pass is
// queued share it, and afterwards it passes over the clips every 2000 ms. The idle pass is
// timed as the thread runs it, one update() per registered clip in order.
#include "PeerRatios.h"

#include "model/assets/AssetRegister.h"
#include "model/assets/Clip.h"
#include "model/assets/ClipImpl.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

using namespace Qorm;

namespace {

constexpr int clipCount = 100000;
constexpr int assetBase = 1000000;
constexpr int metaDataBase = 2000000;
// Ids of the clips made by get-or-create, far from those of the resident clips.
constexpr int newIdBase = 10000000;

ClipData makeRecord(int id)
{
    ClipData data;
    data.setClipID(id);
    data.assetData().setAssetID(assetBase + id);
    data.assetData().setClipID(id);
    data.metaData().setMetaDataID(metaDataBase + id);
    data.metaData().setClipName(QStringLiteral("Take %1").arg(id));
    data.capture().setCaptureID(id);
    data.clearDirty();
    return data;
}

// The resident clips, registered in id order, and the floor's indexes of the same clips.
struct World
{
    World()
    {
        clips.reserve(clipCount);
        for (int id = 1; id <= clipCount; ++id) {
            ClipPtr clip(new Clip(makeRecord(id), true));
            byClip.insert(id, clip);
            byAsset.insert(assetBase + id, clip);
            byMetaData.insert(metaDataBase + id, clip);
            clips.push_back(clip);
        }
    }

    AssetRegister assets;
    std::vector<ClipPtr> clips;
    QHash<int, ClipPtr> byClip;
    QHash<int, ClipPtr> byAsset;
    QHash<int, ClipPtr> byMetaData;
};

World &world()
{
    static World instance;
    return instance;
}

// The same pseudo-random ids, spread over the whole register, for both sides of a pair.
class IdSequence
{
public:
    int next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 8) % clipCount) + 1;
    }

private:
    quint32 m_state = 7;
};

template<class Lookup>
void lookups(benchmark::State &state, Lookup lookup)
{
    world();
    IdSequence ids;
    int found = 0;
    for (auto _ : state) {
        const ClipPtr clip = lookup(ids.next());
        found += clip ? 1 : 0;
        benchmark::DoNotOptimize(clip.data());
    }
    if (found != int(state.iterations()))
        state.SkipWithError("a resident clip was not found");
    state.SetItemsProcessed(state.iterations());
}

void BM_RegisterFindClip(benchmark::State &state)
{
    lookups(state, [](int id) { return world().assets.findClip(id); });
}

void BM_FloorFindClip(benchmark::State &state)
{
    lookups(state, [](int id) { return world().byClip.value(id); });
}

void BM_RegisterFindByAssetID(benchmark::State &state)
{
    lookups(state, [](int id) { return world().assets.findClipByAssetID(assetBase + id); });
}

void BM_FloorFindByAssetID(benchmark::State &state)
{
    lookups(state, [](int id) { return world().byAsset.value(assetBase + id); });
}

void BM_RegisterFindByMetaDataID(benchmark::State &state)
{
    lookups(state, [](int id) { return world().assets.findClipByMetaDataID(metaDataBase + id); });
}

void BM_FloorFindByMetaDataID(benchmark::State &state)
{
    lookups(state, [](int id) { return world().byMetaData.value(metaDataBase + id); });
}

// Each iteration makes the live clip of a new id, checks it was made, and releases it.
template<class GetOrCreate>
void createAndRelease(benchmark::State &state, GetOrCreate getOrCreate)
{
    world();
    int id = newIdBase + state.thread_index() * 1000000;
    int made = 0;
    for (auto _ : state) {
        bool created = false;
        ClipPtr clip = getOrCreate(++id, created);
        made += created ? 1 : 0;
        clip.reset();
    }
    if (made != int(state.iterations()))
        state.SkipWithError("a new id did not make a clip");
    state.SetItemsProcessed(state.iterations());
}

void BM_RegisterGetOrCreateRelease(benchmark::State &state)
{
    createAndRelease(state, [](int id, bool &created) { return world().assets.getOrCreateClip(id, created); });
}

// A clip outside the register that leaves the floor's index when its last user lets go, as
// a registered clip leaves the register.
class IndexedClip : public Clip
{
public:
    IndexedClip(int id, QMutex &lock, QHash<int, Clip *> &index)
        : Clip(id, false)
        , m_id(id)
        , m_lock(lock)
        , m_index(index)
    {
    }
    ~IndexedClip() override
    {
        QMutexLocker locker(&m_lock);
        m_index.remove(m_id);
    }

private:
    int m_id;
    QMutex &m_lock;
    QHash<int, Clip *> &m_index;
};

void BM_FloorGetOrCreateRelease(benchmark::State &state)
{
    static QMutex lock;
    static QHash<int, Clip *> index;
    createAndRelease(state, [](int id, bool &created) {
        {
            QMutexLocker locker(&lock);
            const auto it = index.constFind(id);
            if (it != index.constEnd())
                return ClipPtr(it.value());
        }
        ClipPtr clip(new IndexedClip(id, lock, index));
        QMutexLocker locker(&lock);
        index.insert(id, clip.data());
        created = true;
        return clip;
    });
}

// Two captures of eight clips that overlap by four, taken in turn: four clips stop and four
// start recording each time.
const QList<int> &captureList(bool second)
{
    static const QList<int> first {11, 22, 33, 44, 55, 66, 77, 88};
    static const QList<int> other {55, 66, 77, 88, 99, 111, 122, 133};
    return second ? other : first;
}

template<class SetCapturing>
void capturing(benchmark::State &state, SetCapturing setCapturing)
{
    world();
    bool second = false;
    for (auto _ : state) {
        second = !second;
        setCapturing(captureList(second));
    }
    setCapturing(QList<int>());
    for (int id : captureList(true)) {
        if (world().byClip.value(id)->isRecording())
            state.SkipWithError("a capture that ended left its clip recording");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RegisterSetCapturingFiles(benchmark::State &state)
{
    capturing(state, [](const QList<int> &ids) { world().assets.setCapturingFiles(ids); });
}

void BM_FloorSetCapturingFiles(benchmark::State &state)
{
    static QList<int> current;
    capturing(state, [](const QList<int> &ids) {
        const QSet<int> now(ids.cbegin(), ids.cend());
        for (int id : qAsConst(current)) {
            if (!now.contains(id))
                world().byClip.value(id)->setRecording(false);
        }
        for (int id : ids)
            world().byClip.value(id)->setRecording(true);
        current = ids;
    });
}

void BM_RegisterIdleUpdatePass(benchmark::State &state)
{
    World &clips = world();
    for (auto _ : state) {
        for (const ClipPtr &clip : clips.clips)
            clip->update();
    }
    state.SetItemsProcessed(state.iterations() * clipCount);
}

// The least an idle pass does: find under each clip's mutex that no record part is dirty.
void BM_FloorIdleUpdatePass(benchmark::State &state)
{
    World &clips = world();
    int dirty = 0;
    for (auto _ : state) {
        for (const ClipPtr &clip : qAsConst(clips.byClip)) {
            ClipImpl *impl = clip->impl();
            QMutexLocker locker(&impl->mutex);
            const ClipData &data = impl->data;
            dirty += data.assetData().isDirty() || data.metaData().isDirty() || data.capture().isDirty();
        }
    }
    if (dirty)
        state.SkipWithError("a resident clip was dirty");
    state.SetItemsProcessed(state.iterations() * clipCount);
}

BENCHMARK(BM_RegisterFindClip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorFindClip);
BENCHMARK(BM_RegisterFindByAssetID)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorFindByAssetID);
BENCHMARK(BM_RegisterFindByMetaDataID)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorFindByMetaDataID);
BENCHMARK(BM_RegisterGetOrCreateRelease)->Threads(4)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorGetOrCreateRelease)->Threads(4)->UseRealTime();
BENCHMARK(BM_RegisterSetCapturingFiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorSetCapturingFiles);
BENCHMARK(BM_RegisterIdleUpdatePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorIdleUpdatePass)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Registrations and passes log at debug level.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    return Bench::runWithPeers(argc, argv,
        {{"BM_RegisterFindClip", "BM_FloorFindClip"}, {"BM_RegisterFindByAssetID", "BM_FloorFindByAssetID"},
            {"BM_RegisterFindByMetaDataID", "BM_FloorFindByMetaDataID"},
            {"BM_RegisterGetOrCreateRelease", "BM_FloorGetOrCreateRelease"},
            {"BM_RegisterSetCapturingFiles", "BM_FloorSetCapturingFiles"},
            {"BM_RegisterIdleUpdatePass", "BM_FloorIdleUpdatePass"}});
}

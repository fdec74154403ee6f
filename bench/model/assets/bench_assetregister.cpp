// The asset register holding 1,000, 10,000 and 100,000 live clips: lookups by clip, asset and
// metadata id, get-or-create and release of new clips from four threads, a change of the clips
// being captured, and one update pass over clips with nothing to write. The peer beside each is
// a QHash<int, ClipPtr> index of the same ids guarded by one mutex, doing the same work: the
// same lookups, the same live clips made and freed, the same recording states set, the same
// dirty marks read. Both should cost the same at every size.
//
// The register's update thread runs as in the program (an application object gives it its
// event loop): new clips get their first update from it, and it passes over the clips every
// 2000 ms while the benchmarks run. The idle pass is timed as the thread runs it, one pass of
// an update thread's worker over the registered clips in order.
#include "PeerRatios.h"

#include "model/assets/AssetRegister.h"
#include "model/assets/Clip.h"
#include "model/assets/ClipImpl.h"
#include "util/thread/UpdateThreadImpl.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace Qorm;

namespace {

constexpr int assetBase = 1000000;
constexpr int metaDataBase = 2000000;
// Ids of the clips made by get-or-create, far from those of the resident clips.
constexpr int newIdBase = 10000000;
const int sizes[] = {1000, 10000, 100000};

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

// The resident clips, registered in id order, and the peer's indexes of the same clips.
struct World
{
    explicit World(int count)
        : size(count)
    {
        clips.reserve(size_t(count));
        for (int id = 1; id <= count; ++id) {
            ClipPtr clip(new Clip(makeRecord(id), true));
            byClip.insert(id, clip);
            byAsset.insert(assetBase + id, clip);
            byMetaData.insert(metaDataBase + id, clip);
            clips.push_back(clip);
        }
    }

    int size;
    AssetRegister assets;
    std::vector<ClipPtr> clips;
    QMutex peerLock;
    QHash<int, ClipPtr> byClip;
    QHash<int, ClipPtr> byAsset;
    QHash<int, ClipPtr> byMetaData;
};

// One world at a time: the register is the program's one instance.
World &world(int size)
{
    static std::unique_ptr<World> current;
    if (!current || current->size != size) {
        current.reset();
        current = std::make_unique<World>(size);
    }
    return *current;
}

World &world(const benchmark::State &state)
{
    return world(int(state.range(0)));
}

// The same pseudo-random ids, spread over the whole register, for both sides of a pair.
class IdSequence
{
public:
    explicit IdSequence(int count)
        : m_count(quint32(count))
    {
    }
    int next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 8) % m_count) + 1;
    }

private:
    quint32 m_count;
    quint32 m_state = 7;
};

template<class Lookup>
void lookups(benchmark::State &state, Lookup lookup)
{
    World &w = world(state);
    IdSequence ids(w.size);
    int found = 0;
    for (auto _ : state) {
        const ClipPtr clip = lookup(w, ids.next());
        found += clip ? 1 : 0;
        benchmark::DoNotOptimize(clip.data());
    }
    if (found != int(state.iterations()))
        state.SkipWithError("a resident clip was not found");
    state.SetItemsProcessed(state.iterations());
}

ClipPtr peerValue(World &w, const QHash<int, ClipPtr> &index, int id)
{
    QMutexLocker locker(&w.peerLock);
    return index.value(id);
}

void BM_RegisterFindClip(benchmark::State &state)
{
    lookups(state, [](World &w, int id) { return w.assets.findClip(id); });
}

void BM_PeerFindClip(benchmark::State &state)
{
    lookups(state, [](World &w, int id) { return peerValue(w, w.byClip, id); });
}

void BM_RegisterFindByAssetID(benchmark::State &state)
{
    lookups(state, [](World &w, int id) { return w.assets.findClipByAssetID(assetBase + id); });
}

void BM_PeerFindByAssetID(benchmark::State &state)
{
    lookups(state, [](World &w, int id) { return peerValue(w, w.byAsset, assetBase + id); });
}

void BM_RegisterFindByMetaDataID(benchmark::State &state)
{
    lookups(state, [](World &w, int id) { return w.assets.findClipByMetaDataID(metaDataBase + id); });
}

void BM_PeerFindByMetaDataID(benchmark::State &state)
{
    lookups(state, [](World &w, int id) { return peerValue(w, w.byMetaData, metaDataBase + id); });
}

// The world is made by the first thread before the others start: the benchmark library
// starts them together, so each waits for the set-up of thread 0 at its first iteration.
World &sharedWorld(benchmark::State &state)
{
    static QMutex setUp;
    QMutexLocker locker(&setUp);
    return world(state);
}

// Each iteration makes the live clip of a new id, checks it was made, and releases it.
template<class GetOrCreate>
void createAndRelease(benchmark::State &state, GetOrCreate getOrCreate)
{
    World &w = sharedWorld(state);
    int id = newIdBase + state.thread_index() * 1000000;
    int made = 0;
    for (auto _ : state) {
        bool created = false;
        ClipPtr clip = getOrCreate(w, ++id, created);
        made += created ? 1 : 0;
        clip.reset();
    }
    if (made != int(state.iterations()))
        state.SkipWithError("a new id did not make a clip");
    state.SetItemsProcessed(state.iterations());
}

void BM_RegisterGetOrCreateRelease(benchmark::State &state)
{
    createAndRelease(state, [](World &w, int id, bool &created) { return w.assets.getOrCreateClip(id, created); });
}

// A clip outside the register that leaves the peer's index when its last user lets go, as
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

void BM_PeerGetOrCreateRelease(benchmark::State &state)
{
    static QMutex lock;
    static QHash<int, Clip *> index;
    createAndRelease(state, [](World &, int id, bool &created) {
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
    World &w = world(state);
    bool second = false;
    for (auto _ : state) {
        second = !second;
        setCapturing(w, captureList(second));
    }
    setCapturing(w, QList<int>());
    for (int id : captureList(true)) {
        if (w.byClip.value(id)->isRecording())
            state.SkipWithError("a capture that ended left its clip recording");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RegisterSetCapturingFiles(benchmark::State &state)
{
    capturing(state, [](World &w, const QList<int> &ids) { w.assets.setCapturingFiles(ids); });
}

void BM_PeerSetCapturingFiles(benchmark::State &state)
{
    static QList<int> current;
    capturing(state, [](World &w, const QList<int> &ids) {
        QList<ClipPtr> stopped;
        QList<ClipPtr> started;
        {
            QMutexLocker locker(&w.peerLock);
            const QSet<int> now(ids.cbegin(), ids.cend());
            for (int id : qAsConst(current)) {
                if (!now.contains(id))
                    stopped << w.byClip.value(id);
            }
            for (int id : ids)
                started << w.byClip.value(id);
            current = ids;
        }
        for (const ClipPtr &clip : qAsConst(stopped))
            clip->setRecording(false);
        for (const ClipPtr &clip : qAsConst(started))
            clip->setRecording(true);
    });
}

// One pass of an update thread's worker over the world's clips, in registration order, as
// the register's thread runs it.
void BM_RegisterIdleUpdatePass(benchmark::State &state)
{
    World &w = world(state);
    UpdateThreadImpl pass;
    for (const ClipPtr &clip : w.clips)
        pass.addItem(clip.data());
    for (auto _ : state)
        pass.onTimeout();
    for (const ClipPtr &clip : w.clips)
        pass.removeItem(clip.data());
    pass.shutdown();
    pass.onTimeout();
    state.SetItemsProcessed(state.iterations() * w.size);
}

// The least an idle pass does: find under each clip's mutex that no record part is dirty.
void BM_PeerIdleUpdatePass(benchmark::State &state)
{
    World &w = world(state);
    int dirty = 0;
    for (auto _ : state) {
        QList<ClipPtr> clips;
        {
            QMutexLocker locker(&w.peerLock);
            clips = w.byClip.values();
        }
        for (const ClipPtr &clip : qAsConst(clips)) {
            ClipImpl *impl = clip->impl();
            QMutexLocker locker(&impl->mutex);
            const ClipData &data = impl->data;
            dirty += data.assetData().isDirty() || data.metaData().isDirty() || data.capture().isDirty();
        }
    }
    if (dirty)
        state.SkipWithError("a resident clip was dirty");
    state.SetItemsProcessed(state.iterations() * w.size);
}

void sized(benchmark::internal::Benchmark *benchmark)
{
    for (int size : sizes)
        benchmark->Arg(size);
    benchmark->ArgName("clips");
}

BENCHMARK(BM_RegisterFindClip)->Apply(sized);
BENCHMARK(BM_PeerFindClip)->Apply(sized);
BENCHMARK(BM_RegisterFindByAssetID)->Apply(sized);
BENCHMARK(BM_PeerFindByAssetID)->Apply(sized);
BENCHMARK(BM_RegisterFindByMetaDataID)->Apply(sized);
BENCHMARK(BM_PeerFindByMetaDataID)->Apply(sized);
BENCHMARK(BM_RegisterGetOrCreateRelease)->Apply(sized)->Threads(4)->UseRealTime();
BENCHMARK(BM_PeerGetOrCreateRelease)->Apply(sized)->Threads(4)->UseRealTime();
BENCHMARK(BM_RegisterSetCapturingFiles)->Apply(sized);
BENCHMARK(BM_PeerSetCapturingFiles)->Apply(sized);
BENCHMARK(BM_RegisterIdleUpdatePass)->Apply(sized)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerIdleUpdatePass)->Apply(sized)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The register's update thread runs an event loop, which wants the application object.
    QCoreApplication application(argc, argv);
    // Registrations and passes log at debug level.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    std::vector<Bench::Peer> peers;
    for (const char *what : {"FindClip", "FindByAssetID", "FindByMetaDataID", "GetOrCreateRelease", "SetCapturingFiles",
             "IdleUpdatePass"}) {
        for (int size : sizes) {
            const std::string args = "/clips:" + std::to_string(size);
            peers.push_back({std::string("BM_Register") + what + args, std::string("BM_Peer") + what + args});
        }
    }
    return Bench::runWithPeers(argc, argv, peers);
}

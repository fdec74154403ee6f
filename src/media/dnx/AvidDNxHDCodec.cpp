#include "media/dnx/AvidDNxHDCodec.h"
#include "LibraryLogging.h"

#include "media/codeckit/DnxKit.h"
#include "util/settings/Settings.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

namespace Media {

namespace {

long libraryResult = -1;
long libraryUsers = 0;

using Factory = VideoEncoding (*)();

struct TypeRow
{
    AvidDNxHDCodec::Type type;
    int compressionId;
    std::vector<Factory> encodings;
};

const std::vector<TypeRow> &typeTable()
{
    using E = VideoEncoding;
    using T = AvidDNxHDCodec;
    static const std::vector<TypeRow> table {
        {T::Type1235, 1235,
            {&E::dnx185Xmbit1080p25, &E::dnx175Xmbit1080p23976, &E::dnx175Xmbit1080p24, &E::dnx220Xmbit1080p30,
                &E::dnx220Xmbit1080p2997, &E::dnx440Xmbit1080p60}},
        {T::Type1238, 1238,
            {&E::dnx185mbit1080p25, &E::dnx175mbit1080p23976, &E::dnx220mbit1080p30, &E::dnx440mbit1080p60}},
        {T::Type1237, 1237,
            {&E::dnx120mbit1080p25, &E::dnx115mbit1080p23976, &E::dnx145mbit1080p30, &E::dnx240mbit1080p50,
                &E::dnx290mbit1080p60}},
        {T::Type1250, 1250,
            {&E::dnx90Xmbit720p23976, &E::dnx90Xmbit720p25, &E::dnx110Xmbit720p30, &E::dnx110Xmbit720p2997,
                &E::dnx175Xmbit720p50, &E::dnx220Xmbit720p60, &E::dnx220Xmbit720p5994}},
        {T::Type1251, 1251,
            {&E::dnx90mbit720p23976, &E::dnx90mbit720p25, &E::dnx110mbit720p30, &E::dnx175mbit720p50,
                &E::dnx220mbit720p60}},
        {T::Type1252, 1252,
            {&E::dnx60mbit720p23976, &E::dnx60mbit720p25, &E::dnx75mbit720p30, &E::dnx115mbit720p50,
                &E::dnx145mbit720p60}},
        {T::Type1241, 1241, {&E::dnx185Xmbit1080i50, &E::dnx220Xmbit1080i60}},
        {T::Type1243, 1243, {&E::dnx185mbit1080i50, &E::dnx220mbit1080i60}},
        {T::Type1242, 1242, {&E::dnx120mbit1080i50, &E::dnx145mbit1080i60}},
        {T::Type1253, 1253,
            {&E::dnx36mbit1080p23976, &E::dnx36mbit1080p25, &E::dnx45mbit1080p30, &E::dnx75mbit1080p50,
                &E::dnx90mbit1080p60}},
        {T::Type1259, 1259,
            {&E::dnx80mbitTr1080p23976, &E::dnx85mbitTr1080p25, &E::dnx100mbitTr1080p30, &E::dnx165mbitTr1080p50,
                &E::dnx200mbitTr1080p60}},
        {T::Type1260, 1260, {&E::dnx85mbitTr1080i50, &E::dnx100mbitTr1080i60}},
        {T::Type1258, 1258,
            {&E::dnx40mbitTr720p23976, &E::dnx45mbitTr720p25, &E::dnx50mbitTr720p30, &E::dnx85mbitTr720p50,
                &E::dnx100mbitTr720p60}},
        {T::Type1244, 1244, {}},
        {T::Type1274, 1274, {&E::dnxhrLb}},
        {T::Type1273, 1273, {&E::dnxhrSq}},
        {T::Type1272, 1272, {&E::dnxhrHq}},
        {T::Type1271, 1271, {&E::dnxhrHqx_10, &E::dnxhrHqx_12}},
        {T::Type1270, 1270, {&E::dnxhr444_10, &E::dnxhr444_12}},
    };
    return table;
}

} // namespace

QMutex *aviddnxhd_global_init_lock()
{
    static QMutex mutex;
    qCDebug(lcLibrary) << "aviddnxhd_global_init_lock: " << &mutex;
    return &mutex;
}

void AvidDNxHDCodec::init()
{
    QMutexLocker locker(aviddnxhd_global_init_lock());
    ++libraryUsers;
    if (libraryResult != 0) {
        libraryResult = CodecKit::DNX_Initialize();
        if (libraryResult != 0)
            qCWarning(lcLibrary) << "AvidDNxHDCodec::init: failed to DNX_Initialize:" << libraryResult;
    }
}

void AvidDNxHDCodec::cleanup()
{
    QMutexLocker locker(aviddnxhd_global_init_lock());
    if (libraryUsers > 0)
        --libraryUsers;
    if (libraryUsers == 0 && libraryResult == 0) {
        CodecKit::DNX_Finalize();
        libraryResult = -1;
    }
}

long AvidDNxHDCodec::initResult()
{
    QMutexLocker locker(aviddnxhd_global_init_lock());
    return libraryResult;
}

long AvidDNxHDCodec::userCount()
{
    QMutexLocker locker(aviddnxhd_global_init_lock());
    return libraryUsers;
}

AvidDNxHDCodec::Type AvidDNxHDCodec::typeFromEncoding(const VideoEncoding &encoding)
{
    if (encoding.isNull())
        return TypeNone;
    const bool complete = encoding.isComplete();
    for (const TypeRow &row : typeTable()) {
        for (Factory factory : row.encodings) {
            const VideoEncoding known = factory();
            if (isDNxHR(row.type) ? encoding.equalsWithoutSize(known) : complete && encoding.exactlyEquals(known))
                return row.type;
        }
    }
    return TypeNone;
}

int AvidDNxHDCodec::profileFromType(Type type)
{
    for (const TypeRow &row : typeTable()) {
        if (row.type == type)
            return row.compressionId;
    }
    qCWarning(lcLibrary) << "profileFromType: invalid type";
    return 1235;
}

int AvidDNxHDCodec::numDecodingThreads()
{
    Settings::Key key("avid-dnxhd");
    key += Settings::Key("thread-count");
    Settings *settings = Settings::instance();
    return settings ? settings->value(key, 4).toInt() : 4;
}

QString AvidDNxHDCodec::sdkError(int code)
{
    char text[256];
    CodecKit::DNX_GetErrorString(code, text, sizeof(text));
    return QString::fromLatin1(text);
}

} // namespace Media

#include "media/encodings/AncEncoding.h"
#include "LibraryLogging.h"

#include <QDataStream>
#include <QDebug>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

namespace Media {

namespace {

struct AncCatalogue
{
    QMutex mutex;
    QMap<int, AncEncoding> encodings;
    bool filled = false;

    static AncCatalogue &instance()
    {
        static AncCatalogue catalogue;
        return catalogue;
    }

    // Copied under the mutex; the implicitly shared copy never changes afterwards.
    QMap<int, AncEncoding> filledCopy()
    {
        QMutexLocker lock(&mutex);
        if (!filled)
            AncEncoding::initMap();
        return encodings;
    }
};

struct AncNames
{
    AncEncodingId::AncEncodingId id;
    const char *shortName;
    const char *longName;
};

const AncNames ancNames[] = {
    {AncEncodingId::Unknown, "Unknown", "Legacy unknown"},
    {AncEncodingId::RawVbi8Bit, "Raw VBI 8-bit", "Raw VBI 8-bit"},
    {AncEncodingId::RawVbi10Bit, "Raw VBI 10-bit", "Raw VBI 10-bit"},
    {AncEncodingId::RawAnc10Bit, "Raw anc 10-bit", "Raw anc 10-bit"},
    {AncEncodingId::QuickTimeClosedCaptions, "QT closed captions", "QuickTime closed captions"},
    {AncEncodingId::QuickTimeCea608Captions, "QT CC CEA608", "QuickTime CC CEA608"},
    {AncEncodingId::QuickTimeCea708Captions, "QT CC CEA708", "QuickTime CC CEA708"},
    {AncEncodingId::MatroxRaw10Bit, "Matrox raw 10-bit", "Matrox raw 10-bit"},
    {AncEncodingId::MatroxAnc16Bit, "Matrox ancillary", "Matrox ancillary data format"},
    {AncEncodingId::MxfData, "MXF data", "MXF generic data"},
};

const AncNames *namesFor(int id)
{
    for (const AncNames &names : ancNames) {
        if (names.id == id)
            return &names;
    }
    return nullptr;
}

} // namespace

AncEncoding::AncEncoding()
    : m_id(AncEncodingId::None)
    , m_bits(0)
    , m_internalName(QStringLiteral("null"))
{
}

AncEncoding::AncEncoding(AncEncodingId::AncEncodingId id, int bits, const QString &internalName)
    : m_id(id)
    , m_bits(bits)
    , m_internalName(internalName)
{
}

// clang-format off
AncEncoding AncEncoding::unknown() { return AncEncoding(AncEncodingId::Unknown, 0, "unknown"); }
AncEncoding AncEncoding::rawVbi8bit() { return AncEncoding(AncEncodingId::RawVbi8Bit, 8, "rawVbi8bit"); }
AncEncoding AncEncoding::rawVbi10bit() { return AncEncoding(AncEncodingId::RawVbi10Bit, 10, "rawVbi10bit"); }
AncEncoding AncEncoding::rawAnc10bit() { return AncEncoding(AncEncodingId::RawAnc10Bit, 10, "rawAnc10bit"); }
AncEncoding AncEncoding::qtClosedCaptions() { return AncEncoding(AncEncodingId::QuickTimeClosedCaptions, 8, "qtClosedCaptions"); }
AncEncoding AncEncoding::qtCcCEA608() { return AncEncoding(AncEncodingId::QuickTimeCea608Captions, 8, "qtCcCEA608"); }
AncEncoding AncEncoding::qtCcCEA708() { return AncEncoding(AncEncodingId::QuickTimeCea708Captions, 8, "qtCcCEA708"); }
AncEncoding AncEncoding::matroxRaw10bit() { return AncEncoding(AncEncodingId::MatroxRaw10Bit, 10, "matroxRaw10bit"); }
AncEncoding AncEncoding::matroxAnc16bit() { return AncEncoding(AncEncodingId::MatroxAnc16Bit, 16, "matroxAnc16bit"); }
AncEncoding AncEncoding::mxfData() { return AncEncoding(AncEncodingId::MxfData, 8, "mxfData"); }
// clang-format on

void AncEncoding::initMap()
{
    AncCatalogue &catalogue = AncCatalogue::instance();
    for (const AncEncoding &encoding : {unknown(), rawVbi8bit(), rawVbi10bit(), rawAnc10bit(), qtClosedCaptions(),
             qtCcCEA608(), qtCcCEA708(), matroxRaw10bit(), matroxAnc16bit(), mxfData()})
        catalogue.encodings.insert(encoding.intId(), encoding);
    catalogue.filled = true;
}

void AncEncoding::add(const AncEncoding &encoding)
{
    AncCatalogue &catalogue = AncCatalogue::instance();
    QMutexLocker lock(&catalogue.mutex);
    // Never a catalogue of only what was added before the first lookup.
    if (!catalogue.filled)
        initMap();
    catalogue.encodings.insert(encoding.intId(), encoding);
}

AncEncoding AncEncoding::fromIntId(int id)
{
    return AncCatalogue::instance().filledCopy().value(id);
}

AncEncoding AncEncoding::fromInternalName(const QString &name)
{
    const QMap<int, AncEncoding> encodings = AncCatalogue::instance().filledCopy();
    QList<AncEncoding> found;
    for (const AncEncoding &encoding : encodings) {
        if (encoding.internalName() == name)
            found << encoding;
    }
    if (found.isEmpty()) {
        qCWarning(lcLibrary) << "AncEncoding::fromInternalName: can't find" << name;
        return AncEncoding();
    }
    if (found.size() > 1) {
        qCWarning(lcLibrary) << "AncEncoding::fromInternalName: multiple entries for" << name;
        return AncEncoding();
    }
    return found.first();
}

bool AncEncoding::hasClosedCaptions() const
{
    return m_id == AncEncodingId::QuickTimeClosedCaptions || m_id == AncEncodingId::QuickTimeCea608Captions
        || m_id == AncEncodingId::QuickTimeCea708Captions || m_id == AncEncodingId::MatroxAnc16Bit;
}

QString AncEncoding::shortName() const
{
    const AncNames *names = namesFor(m_id);
    return names ? QString::fromLatin1(names->shortName) : QStringLiteral("?");
}

QString AncEncoding::longName() const
{
    const AncNames *names = namesFor(m_id);
    return names ? QString::fromLatin1(names->longName) : QString();
}

QString AncEncoding::debugString() const
{
    if (hasClosedCaptions())
        return QStringLiteral("%1 %2-bit").arg(m_internalName).arg(m_bits);
    return m_internalName;
}

bool AncEncoding::operator==(const AncEncoding &other) const
{
    return m_id == other.m_id && m_bits == other.m_bits && m_internalName == other.m_internalName;
}

QDataStream &operator<<(QDataStream &stream, const AncEncoding &encoding)
{
    stream << encoding.internalName();
    return stream;
}

QDataStream &operator>>(QDataStream &stream, AncEncoding &encoding)
{
    QString name;
    stream >> name;
    // A short read would otherwise be looked up as an empty name.
    if (stream.status() != QDataStream::Ok) {
        qCWarning(lcLibrary) << "AncEncoding: truncated or unreadable encoding in stream, status" << stream.status();
        encoding = AncEncoding();
        return stream;
    }
    encoding = AncEncoding::fromInternalName(name);
    return stream;
}

QDebug operator<<(QDebug debug, const AncEncoding &encoding)
{
    debug << encoding.debugString();
    return debug;
}

} // namespace Media

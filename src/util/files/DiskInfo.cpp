#include "util/files/DiskInfo.h"

#include "util/files/FileSize.h"

#include <QDataStream>
#include <QDebug>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace {

// Registered before main, so variants, queued signals and remote calls know the type.
const int diskInfoMetaTypeId = [] {
    qRegisterMetaTypeStreamOperators<DiskInfo>("DiskInfo");
    return qRegisterMetaType<DiskInfo>("DiskInfo");
}();

QString sizeText(quint64 bytes)
{
    return FileSize::toString(bytes, FileSize::Base1024, 2);
}

// A byte count from a number or a numeric text; anything else (a formatted size with a
// unit, a negative or fractional number) gives 0.
quint64 byteCount(const QVariant &value)
{
    bool ok = false;
    switch (static_cast<QMetaType::Type>(value.userType())) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char: {
        const qlonglong number = value.toLongLong();
        return number < 0 ? 0 : static_cast<quint64>(number);
    }
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (!(number >= 0) || number >= 18446744073709551616.0 || std::floor(number) != number)
            return 0;
        return static_cast<quint64>(number);
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const quint64 number = value.toString().trimmed().toULongLong(&ok);
        return ok ? number : 0;
    }
    default:
        return 0;
    }
}

} // namespace

DiskInfo::DiskInfo()
{
    Q_UNUSED(diskInfoMetaTypeId)
}

DiskInfo::DiskInfo(unsigned long long total, unsigned long long used)
    : total(total)
    , used(used)
{
    derive();
}

void DiskInfo::derive()
{
    available = total >= used ? total - used : 0;
    if (total == 0) {
        usagePercent = 100;
        return;
    }
    // Wide enough that used x 100 never wraps.
    const unsigned __int128 percent = static_cast<unsigned __int128>(used) * 100 / total;
    usagePercent = percent > std::numeric_limits<qint32>::max() ? std::numeric_limits<qint32>::max()
                                                                : static_cast<qint32>(percent);
}

bool DiskInfo::valid() const
{
    return total != 0 && usagePercent >= 0;
}

QVariant DiskInfo::toJSON() const
{
    QVariantMap map;
    map.insert(QStringLiteral("size"), sizeText(total));
    map.insert(QStringLiteral("size_bytes"), QVariant::fromValue<quint64>(total));
    map.insert(QStringLiteral("used"), sizeText(used));
    map.insert(QStringLiteral("used_bytes"), QVariant::fromValue<quint64>(used));
    map.insert(QStringLiteral("available"), sizeText(available));
    map.insert(QStringLiteral("available_bytes"), QVariant::fromValue<quint64>(available));
    map.insert(QStringLiteral("usage_pc"), usagePercent);
    if (!path.isEmpty())
        map.insert(QStringLiteral("path"), path);
    if (!fsType.isEmpty())
        map.insert(QStringLiteral("fstype"), fsType);
    return map;
}

bool DiskInfo::fromJSON(const QVariant &json)
{
    const QVariantMap map = json.toMap();
    // "size" and "used" are texts with a unit in what toJSON writes; the exact counts
    // travel beside them.
    const auto bytes = [&map](const QString &exactKey, const QString &key) {
        const auto exact = map.constFind(exactKey);
        return exact != map.constEnd() ? byteCount(exact.value()) : byteCount(map.value(key));
    };
    total = bytes(QStringLiteral("size_bytes"), QStringLiteral("size"));
    used = bytes(QStringLiteral("used_bytes"), QStringLiteral("used"));
    path = map.value(QStringLiteral("path")).toString();
    fsType = map.value(QStringLiteral("fstype")).toString();
    derive();
    return true;
}

QDebug operator<<(QDebug debug, const DiskInfo &info)
{
    QDebugStateSaver saver(debug);
    debug << "DiskInfo:\n"
          << "  Size:     " << sizeText(info.total) << "\n"
          << "  Used:     " << sizeText(info.used) << "(" << info.usagePercent << "%)"
          << "\n"
          << "  Available:" << sizeText(info.available) << "\n";
    return debug;
}

QDataStream &operator<<(QDataStream &stream, const DiskInfo &info)
{
    stream << static_cast<qint64>(info.total) << static_cast<qint64>(info.used) << static_cast<qint64>(info.available)
           << static_cast<qint32>(info.usagePercent);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, DiskInfo &info)
{
    qint64 total = 0;
    qint64 used = 0;
    qint64 available = 0;
    qint32 usagePercent = 0;
    stream >> total >> used >> available >> usagePercent;
    if (stream.status() != QDataStream::Ok)
        return stream;
    info.total = static_cast<quint64>(total);
    info.used = static_cast<quint64>(used);
    info.available = static_cast<quint64>(available);
    info.usagePercent = usagePercent;
    return stream;
}

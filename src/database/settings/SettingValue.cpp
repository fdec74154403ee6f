#include "database/settings/SettingValue.h"
#include "LibraryLogging.h"

#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

#include <QDataStream>
#include <QDebug>
#include <QIODevice>

namespace Qorm {

namespace {

const QDataStream::Version writtenVersion = QDataStream::Qt_5_15; // 19
const QDataStream::Version unmarkedVersion = QDataStream::Qt_4_6; // 12, rows of older clients

// The marker as a data-stream text: its byte length (8), then "qorm" in UTF-16, big-endian.
const QByteArray &marker()
{
    static const QByteArray bytes = [] {
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        stream << QStringLiteral("qorm");
        return out;
    }();
    return bytes;
}

bool isJsonType(int type)
{
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

// The type name of a stored user type, or an empty name; false when the header is cut short.
bool userTypeName(const QByteArray &variant, QByteArray &name)
{
    QDataStream stream(variant);
    quint32 type = 0;
    qint8 isNull = 0;
    stream >> type >> isNull;
    if (stream.status() != QDataStream::Ok)
        return false;
    if (type != QMetaType::User)
        return true;
    quint32 length = 0;
    stream >> length;
    if (stream.status() != QDataStream::Ok || length == 0xFFFFFFFFu
        || qint64(length) > stream.device()->bytesAvailable())
        return false;
    name = variant.mid(int(stream.device()->pos()), int(length));
    // The name is written with its terminating zero.
    if (name.endsWith('\0'))
        name.chop(1);
    return true;
}

} // namespace

QByteArray qVariantToData(const QVariant &value)
{
    if (isJsonType(value.userType()))
        return JSON::VariantToJSON(value);
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setVersion(writtenVersion);
    stream << QStringLiteral("qorm") << qint8(writtenVersion) << value;
    return data;
}

QVariant dataToQVariant(const QByteArray &data)
{
    if (data.isEmpty())
        return QVariant();
    if (data.size() < 2 || data.at(0) != '\0' || data.at(1) != '\0')
        return JSON::JSONToVariant(data);

    int version = unmarkedVersion;
    int start = 0;
    if (data.startsWith(marker())) {
        if (data.size() <= marker().size()) {
            qCWarning(lcLibrary) << "dataToQVariant: stream version missing";
            return QVariant();
        }
        version = qint8(data.at(marker().size()));
        start = marker().size() + 1;
    }
    const QByteArray variant = data.mid(start);

    QByteArray name;
    if (!userTypeName(variant, name)) {
        qCWarning(lcLibrary) << "dataToQVariant: the stored value is cut short";
        return QVariant();
    }
    if (!name.isEmpty() && QMetaType::type(name.constData()) == QMetaType::UnknownType) {
        qCWarning(lcLibrary, "dataToQVariant: type %s unknown to QVariant.", name.constData());
        return QVariant();
    }
    // The value types of settings, as the local settings file holds them.
    return Util::qvariantFromByteArray(variant, version, Util::settingsValueRules());
}

} // namespace Qorm

#include "services/records/ServiceInfo.h"
#include "LibraryLogging.h"

#include "services/records/Service.h"

#include <QDataStream>
#include <QDebug>
#include <QVariantMap>

namespace {

const char *const stateTexts[] = {"unknown", "stopped", "running", "stopping", "starting", "crashed", "disabled"};
const char *const typeTexts[] = {"unknown", "subprocess", "monitored_process", "unixservice", "static", "internal"};
const int stateCount = int(sizeof(stateTexts) / sizeof(stateTexts[0]));
const int typeCount = int(sizeof(typeTexts) / sizeof(typeTexts[0]));

void registerStateType()
{
    // Repeated registration under the same name is harmless.
    qRegisterMetaType<ServiceInfo::State>("ServiceInfo::State");
}

int indexOfText(const char *const *texts, int count, const QString &text)
{
    for (int i = 0; i < count; ++i) {
        if (text == QLatin1String(texts[i]))
            return i;
    }
    return 0;
}

// A number outside 0..last goes to the nearer end.
int clamped(const QVariant &value, int last)
{
    const qlonglong number = value.toLongLong();
    if (number < 0)
        return 0;
    if (number > last)
        return last;
    return int(number);
}

bool isText(const QVariant &value)
{
    return value.userType() == QMetaType::QString;
}

} // namespace

ServiceInfo::ServiceInfo()
{
    registerStateType();
}

ServiceInfo::ServiceInfo(const QString &name, unsigned short port, State state, Type type)
    : name(name)
    , port(port)
    , state(state)
    , type(type)
{
    registerStateType();
}

QString ServiceInfo::serviceStateToString(State state)
{
    const int index = int(state);
    return QLatin1String(index >= 0 && index < stateCount ? stateTexts[index] : stateTexts[0]);
}

QString ServiceInfo::serviceTypeToString(Type type)
{
    const int index = int(type);
    return QLatin1String(index >= 0 && index < typeCount ? typeTexts[index] : typeTexts[0]);
}

ServiceInfo::State ServiceInfo::stringToServiceState(const QString &text)
{
    return State(indexOfText(stateTexts, stateCount, text));
}

ServiceInfo::Type ServiceInfo::stringToServiceType(const QString &text)
{
    return Type(indexOfText(typeTexts, typeCount, text));
}

QVariant ServiceInfo::toJSON(int detail) const
{
    QVariantMap map;
    map.insert(QStringLiteral("name"), name);
    if (detail > 0) {
        map.insert(QStringLiteral("description"), Qorm::serviceToUiDescription(name));
        if (hasLogging)
            map.insert(QStringLiteral("logging"), logging);
    }
    map.insert(QStringLiteral("port"), int(port));
    map.insert(QStringLiteral("state"), serviceStateToString(state));
    map.insert(QStringLiteral("type"), serviceTypeToString(type));
    if (hasLeader)
        map.insert(QStringLiteral("leader"), leader);
    return map;
}

bool ServiceInfo::fromJSON(const QVariant &value)
{
    registerStateType();
    if (!value.canConvert<QVariantMap>()) {
        qCWarning(lcLibrary) << "ServiceInfo::fromVariant: failed to parse services map";
        return false;
    }
    const QVariantMap map = value.toMap();
    const QVariant nameValue = map.value(QStringLiteral("name"));
    const QVariant portValue = map.value(QStringLiteral("port"));
    if (!nameValue.canConvert<QString>() || !portValue.canConvert<int>()) {
        qCWarning(lcLibrary) << "ServiceInfo::fromVariant: failed to parse services data";
        return false;
    }

    name = nameValue.toString();
    port = quint16(portValue.toLongLong());

    const QVariant stateValue = map.value(QStringLiteral("state"));
    state
        = isText(stateValue) ? stringToServiceState(stateValue.toString()) : State(clamped(stateValue, stateCount - 1));
    const QVariant typeValue = map.value(QStringLiteral("type"));
    type = isText(typeValue) ? stringToServiceType(typeValue.toString()) : Type(clamped(typeValue, typeCount - 1));

    const auto logging = map.constFind(QStringLiteral("logging"));
    if (logging != map.constEnd()) {
        hasLogging = true;
        this->logging = logging->toBool();
    }
    const auto leader = map.constFind(QStringLiteral("leader"));
    if (leader != map.constEnd()) {
        hasLeader = true;
        this->leader = leader->toBool();
    }
    return true;
}

bool ServiceInfo::operator==(const ServiceInfo &other) const
{
    return name == other.name && port == other.port && state == other.state && type == other.type;
}

QDataStream &operator<<(QDataStream &stream, const ServiceInfo &info)
{
    return stream << info.name << quint16(info.port) << qint32(info.state) << qint32(info.type);
}

QDataStream &operator>>(QDataStream &stream, ServiceInfo &info)
{
    QString name;
    quint16 port = 0;
    qint32 state = 0;
    qint32 type = 0;
    stream >> name >> port >> state >> type;
    info.name = name;
    info.port = port;
    info.state = ServiceInfo::State(state);
    info.type = ServiceInfo::Type(type);
    return stream;
}

QDebug operator<<(QDebug debug, const ServiceInfo &info)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote();
    debug << "\tName:  " << info.name << ", " << ServiceInfo::serviceTypeToString(info.type) << "\n";
    if (info.port != 0)
        debug << "\tPort:  " << info.port << "\n";
    debug << "\tState: " << ServiceInfo::serviceStateToString(info.state) << "\n";
    if (info.hasLeader)
        debug << "\tHA:    " << (info.leader ? "leader" : "standby") << "\n";
    return debug;
}

#include "services/consul/CheckDefinitionData.h"

namespace Consul {

namespace {
const QString kStatus = QStringLiteral("Status");
const QString kAliasNode = QStringLiteral("AliasNode");
const QString kInterval = QStringLiteral("Interval");
const QString kHTTP = QStringLiteral("HTTP");
const QString kName = QStringLiteral("Name");
const QString kGRPC = QStringLiteral("GRPC");
const QString kOutputMaxSize = QStringLiteral("OutputMaxSize");
const QString kNotes = QStringLiteral("Notes");
const QString kArgs = QStringLiteral("Args");
const QString kServiceID = QStringLiteral("ServiceID");
const QString kGRPCUseTLS = QStringLiteral("GRPCUseTLS");
const QString kMethod = QStringLiteral("Method");
const QString kTLSSkipVerify = QStringLiteral("TLSSkipVerify");
const QString kHeader = QStringLiteral("Header");
const QString kDeregister = QStringLiteral("DeregisterCriticalServiceAfter");
const QString kDockerContainerID = QStringLiteral("DockerContainerID");
const QString kTCP = QStringLiteral("TCP");
const QString kTimeout = QStringLiteral("Timeout");
const QString kTTL = QStringLiteral("TTL");
const QString kAliasService = QStringLiteral("AliasService");
const QString kID = QStringLiteral("ID");

template<typename T>
void assignIfDifferent(T &field, const T &value)
{
    if (field != value)
        field = value;
}

QString seconds(int value)
{
    return QStringLiteral("%1s").arg(value);
}
} // namespace

CheckDefinitionData::~CheckDefinitionData() = default;

void CheckDefinitionData::setStatus(const QString &status)
{
    assignIfDifferent(m_status, status);
}

void CheckDefinitionData::setAliasNode(const QString &aliasNode)
{
    assignIfDifferent(m_aliasNode, aliasNode);
}

void CheckDefinitionData::setInterval(const QString &interval)
{
    assignIfDifferent(m_interval, interval);
}

void CheckDefinitionData::setHTTP(const QString &http)
{
    assignIfDifferent(m_http, http);
}

void CheckDefinitionData::setName(const QString &name)
{
    assignIfDifferent(m_name, name);
}

void CheckDefinitionData::setGRPC(const QString &gRPC)
{
    assignIfDifferent(m_gRPC, gRPC);
}

void CheckDefinitionData::setOutputMaxSize(int outputMaxSize)
{
    assignIfDifferent(m_outputMaxSize, outputMaxSize);
}

void CheckDefinitionData::setNotes(const QString &notes)
{
    assignIfDifferent(m_notes, notes);
}

void CheckDefinitionData::setArgs(const QStringList &args)
{
    assignIfDifferent(m_args, args);
}

void CheckDefinitionData::setServiceID(const QString &serviceID)
{
    assignIfDifferent(m_serviceID, serviceID);
}

void CheckDefinitionData::setGRPCUseTLS(bool gRPCUseTLS)
{
    assignIfDifferent(m_gRPCUseTLS, gRPCUseTLS);
}

void CheckDefinitionData::setMethod(const QString &method)
{
    assignIfDifferent(m_method, method);
}

void CheckDefinitionData::setTLSSkipVerify(bool tlsSkipVerify)
{
    assignIfDifferent(m_tlsSkipVerify, tlsSkipVerify);
}

void CheckDefinitionData::setHeader(const QVariantMap &header)
{
    assignIfDifferent(m_header, header);
}

void CheckDefinitionData::setDeregisterCriticalServiceAfter(const QString &duration)
{
    assignIfDifferent(m_deregisterCriticalServiceAfter, duration);
}

void CheckDefinitionData::setDockerContainerID(const QString &dockerContainerID)
{
    assignIfDifferent(m_dockerContainerID, dockerContainerID);
}

void CheckDefinitionData::setTCP(const QString &tcp)
{
    assignIfDifferent(m_tcp, tcp);
}

void CheckDefinitionData::setTimeout(const QString &timeout)
{
    assignIfDifferent(m_timeout, timeout);
}

void CheckDefinitionData::setTTL(const QString &ttl)
{
    assignIfDifferent(m_ttl, ttl);
}

void CheckDefinitionData::setAliasService(const QString &aliasService)
{
    assignIfDifferent(m_aliasService, aliasService);
}

void CheckDefinitionData::setID(const QString &id)
{
    assignIfDifferent(m_id, id);
}

void CheckDefinitionData::clear()
{
    *this = CheckDefinitionData();
}

bool CheckDefinitionData::isValid() const
{
    return m_tcp.isEmpty() || m_http.isEmpty();
}

void CheckDefinitionData::setHttpCheck(const QString &url, int timeoutSeconds, int intervalSeconds)
{
    clear();
    setTLSSkipVerify(true);
    setMethod(QStringLiteral("GET"));
    setHTTP(url);
    setDeregisterCriticalServiceAfter(QStringLiteral("5m"));
    setTimeout(seconds(timeoutSeconds));
    setInterval(seconds(intervalSeconds));
}

QVariant CheckDefinitionData::toJSON() const
{
    QVariantMap map;
    const auto text = [&map](const QString &key, const QString &value) {
        if (!value.isEmpty())
            map.insert(key, value);
    };
    text(kStatus, m_status);
    text(kAliasNode, m_aliasNode);
    text(kInterval, m_interval);
    text(kHTTP, m_http);
    text(kName, m_name);
    text(kGRPC, m_gRPC);
    if (m_outputMaxSize > 0)
        map.insert(kOutputMaxSize, m_outputMaxSize);
    text(kNotes, m_notes);
    if (!m_args.isEmpty())
        map.insert(kArgs, m_args);
    text(kServiceID, m_serviceID);
    map.insert(kGRPCUseTLS, m_gRPCUseTLS);
    text(kMethod, m_method);
    map.insert(kTLSSkipVerify, m_tlsSkipVerify);
    if (!m_header.isEmpty())
        map.insert(kHeader, m_header);
    text(kDeregister, m_deregisterCriticalServiceAfter);
    text(kDockerContainerID, m_dockerContainerID);
    text(kTCP, m_tcp);
    text(kTimeout, m_timeout);
    text(kTTL, m_ttl);
    text(kAliasService, m_aliasService);
    text(kID, m_id);
    return map;
}

bool CheckDefinitionData::fromJSON(const QVariant &json)
{
    clear();
    const QVariantMap map = json.toMap();
    const auto text = [&map](const QString &key, QString &field) {
        const auto it = map.constFind(key);
        if (it != map.constEnd())
            field = it->toString();
    };
    text(kStatus, m_status);
    text(kAliasNode, m_aliasNode);
    text(kInterval, m_interval);
    text(kHTTP, m_http);
    text(kName, m_name);
    text(kGRPC, m_gRPC);
    if (map.contains(kOutputMaxSize))
        m_outputMaxSize = map.value(kOutputMaxSize).toInt();
    text(kNotes, m_notes);
    if (map.contains(kArgs))
        m_args = map.value(kArgs).toStringList();
    text(kServiceID, m_serviceID);
    if (map.contains(kGRPCUseTLS))
        m_gRPCUseTLS = map.value(kGRPCUseTLS).toBool();
    text(kMethod, m_method);
    if (map.contains(kTLSSkipVerify))
        m_tlsSkipVerify = map.value(kTLSSkipVerify).toBool();
    if (map.contains(kHeader))
        m_header = map.value(kHeader).toMap();
    text(kDeregister, m_deregisterCriticalServiceAfter);
    text(kDockerContainerID, m_dockerContainerID);
    text(kTCP, m_tcp);
    text(kTimeout, m_timeout);
    text(kTTL, m_ttl);
    text(kAliasService, m_aliasService);
    text(kID, m_id);
    return true;
}

} // namespace Consul

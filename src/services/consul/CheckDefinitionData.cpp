#include "services/consul/CheckDefinitionData.h"

#include "services/consul/Fields.h"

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
} // namespace

using Fields::assignIfDifferent;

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
    setTimeout(Fields::seconds(timeoutSeconds));
    setInterval(Fields::seconds(intervalSeconds));
}

QVariant CheckDefinitionData::toJSON() const
{
    using Fields::writeIfSet;
    QVariantMap map;
    writeIfSet(map, kStatus, m_status);
    writeIfSet(map, kAliasNode, m_aliasNode);
    writeIfSet(map, kInterval, m_interval);
    writeIfSet(map, kHTTP, m_http);
    writeIfSet(map, kName, m_name);
    writeIfSet(map, kGRPC, m_gRPC);
    if (m_outputMaxSize > 0)
        map.insert(kOutputMaxSize, m_outputMaxSize);
    writeIfSet(map, kNotes, m_notes);
    writeIfSet(map, kArgs, m_args);
    writeIfSet(map, kServiceID, m_serviceID);
    map.insert(kGRPCUseTLS, m_gRPCUseTLS);
    writeIfSet(map, kMethod, m_method);
    map.insert(kTLSSkipVerify, m_tlsSkipVerify);
    writeIfSet(map, kHeader, m_header);
    writeIfSet(map, kDeregister, m_deregisterCriticalServiceAfter);
    writeIfSet(map, kDockerContainerID, m_dockerContainerID);
    writeIfSet(map, kTCP, m_tcp);
    writeIfSet(map, kTimeout, m_timeout);
    writeIfSet(map, kTTL, m_ttl);
    writeIfSet(map, kAliasService, m_aliasService);
    writeIfSet(map, kID, m_id);
    return map;
}

bool CheckDefinitionData::fromJSON(const QVariant &json)
{
    using Fields::read;
    clear();
    const QVariantMap map = json.toMap();
    read(map, kStatus, m_status);
    read(map, kAliasNode, m_aliasNode);
    read(map, kInterval, m_interval);
    read(map, kHTTP, m_http);
    read(map, kName, m_name);
    read(map, kGRPC, m_gRPC);
    read(map, kOutputMaxSize, m_outputMaxSize);
    read(map, kNotes, m_notes);
    read(map, kArgs, m_args);
    read(map, kServiceID, m_serviceID);
    read(map, kGRPCUseTLS, m_gRPCUseTLS);
    read(map, kMethod, m_method);
    read(map, kTLSSkipVerify, m_tlsSkipVerify);
    read(map, kHeader, m_header);
    read(map, kDeregister, m_deregisterCriticalServiceAfter);
    read(map, kDockerContainerID, m_dockerContainerID);
    read(map, kTCP, m_tcp);
    read(map, kTimeout, m_timeout);
    read(map, kTTL, m_ttl);
    read(map, kAliasService, m_aliasService);
    read(map, kID, m_id);
    return true;
}

} // namespace Consul

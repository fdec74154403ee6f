/*
 * Keeps the settings of one agent check as plain values until JSONClient::registerService calls
 * toJSON and puts the result under "Check" in the registration body. No field names the kind of
 * check; the kind follows from which texts are filled in, such as http or tcp. registerService
 * does not call isValid, so a caller who wants the record checked does that before registering.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace Consul {

// The definition of an agent check, sent inside a service registration.
// Durations stay texts in Consul's form ("10s", "5m").
class CheckDefinitionData
{
public:
    CheckDefinitionData() = default;
    // Declaring the copy operations and a destructor leaves the class without implicit moves, so a
    // move falls back to a copy. That stays cheap, as Qt's texts, lists and maps share their data
    // until one side changes.
    CheckDefinitionData(const CheckDefinitionData &) = default;
    CheckDefinitionData &operator=(const CheckDefinitionData &) = default;
    virtual ~CheckDefinitionData();

    QString status() const { return m_status; }
    QString aliasNode() const { return m_aliasNode; }
    QString interval() const { return m_interval; }
    QString http() const { return m_http; }
    QString name() const { return m_name; }
    QString gRPC() const { return m_gRPC; }
    int outputMaxSize() const { return m_outputMaxSize; }
    QString notes() const { return m_notes; }
    QStringList args() const { return m_args; }
    QString serviceID() const { return m_serviceID; }
    bool gRPCUseTLS() const { return m_gRPCUseTLS; }
    QString method() const { return m_method; }
    bool tlsSkipVerify() const { return m_tlsSkipVerify; }
    QVariantMap header() const { return m_header; }
    QString deregisterCriticalServiceAfter() const { return m_deregisterCriticalServiceAfter; }
    QString dockerContainerID() const { return m_dockerContainerID; }
    QString tcp() const { return m_tcp; }
    QString timeout() const { return m_timeout; }
    QString ttl() const { return m_ttl; }
    QString aliasService() const { return m_aliasService; }
    QString id() const { return m_id; }

    void setStatus(const QString &status);
    void setAliasNode(const QString &aliasNode);
    void setInterval(const QString &interval);
    void setHTTP(const QString &http);
    void setName(const QString &name);
    void setGRPC(const QString &gRPC);
    void setOutputMaxSize(int outputMaxSize);
    void setNotes(const QString &notes);
    void setArgs(const QStringList &args);
    void setServiceID(const QString &serviceID);
    void setGRPCUseTLS(bool gRPCUseTLS);
    void setMethod(const QString &method);
    void setTLSSkipVerify(bool tlsSkipVerify);
    void setHeader(const QVariantMap &header);
    // Takes text with its unit, such as "90m", unlike setHttpCheck, which takes its times as whole
    // numbers of seconds.
    void setDeregisterCriticalServiceAfter(const QString &duration);
    void setDockerContainerID(const QString &dockerContainerID);
    void setTCP(const QString &tcp);
    void setTimeout(const QString &timeout);
    void setTTL(const QString &ttl);
    void setAliasService(const QString &aliasService);
    void setID(const QString &id);

    void clear();
    // A check cannot be both an HTTP and a TCP check.
    bool isValid() const;

    // Makes this an HTTP GET check of the URL; both times in seconds.
    void setHttpCheck(const QString &url, int timeoutSeconds, int intervalSeconds);

    // The set fields only, and both flags always.
    QVariant toJSON() const;
    // Replaces the whole record; always true.
    bool fromJSON(const QVariant &json);

private:
    QString m_status;
    QString m_aliasNode;
    // Text with its unit: ten seconds are "10s", the form Fields::seconds(10) gives.
    QString m_interval;
    QString m_http;
    QString m_name;
    QString m_gRPC;
    // Starts at -1, which no real size has, so a size of 0 set by a caller can still be told from
    // one never set.
    int m_outputMaxSize = -1;
    QString m_notes;
    QStringList m_args;
    QString m_serviceID;
    // A bool has no empty state, so false can mean either unset or switched off; the texts can
    // show the difference by being empty.
    bool m_gRPCUseTLS = false;
    QString m_method;
    bool m_tlsSkipVerify = false;
    // Keyed by header name, so a name has one entry and setting it again in the map replaces the
    // earlier value.
    QVariantMap m_header;
    QString m_deregisterCriticalServiceAfter;
    QString m_dockerContainerID;
    QString m_tcp;
    QString m_timeout;
    QString m_ttl;
    QString m_aliasService;
    QString m_id;
};

} // namespace Consul

#pragma once

#include <QString>
#include <QUuid>
#include <QVariant>

// The base of the work requests that servers carry out for clients: a request ID and the
// site it belongs to. Derived requests add their own fields and keys.
class Request
{
public:
    Request() = default;
    explicit Request(const QUuid &id);
    Request(const Request &) = default;
    Request &operator=(const Request &) = default;
    virtual ~Request();

    virtual void setId(const QUuid &id) { m_id = id; }
    virtual QUuid id() const { return m_id; }
    virtual bool hasId() const { return !m_id.isNull(); }
    virtual void setSiteId(const QUuid &siteId) { m_siteId = siteId; }
    virtual QUuid siteId() const { return m_siteId; }
    virtual bool hasSiteId() const { return !m_siteId.isNull(); }
    virtual bool isValid() const { return hasId(); }
    // Clears first; false without "id" (the site ID then keeps its value).
    virtual bool fromJSON(const QVariant &value);
    // "id" and "site_id" when set.
    virtual QVariantMap toJSON() const;
    // The flags mean nothing at this level.
    virtual QVariant toJSON(int flags) const;
    // The ID only; the site ID stays.
    virtual void clear();
    virtual QString fullDebugDesc() const;
    virtual QString basicDesc() const;
    // By ID only.
    virtual bool operator==(const Request &other) const { return m_id == other.m_id; }

private:
    QUuid m_id;
    QUuid m_siteId;
};

#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Qorm {

// The owner of a project entry or a sequence: a user name and the user's database id. An id
// of -1 means no owner; any other id, 0 included, is an owner.
class OwnerData
{
public:
    OwnerData() = default;
    OwnerData(const QString &name, int ownerID);

    QString name() const { return m_name; }
    int ownerID() const { return m_ownerID; }
    bool isValid() const { return m_ownerID != -1; }

    // {"owner_id": the id when above 0, else null, "owner_name": the name}.
    QVariant toJSON() const;
    // A missing "owner_id" (or one that is no number) reads as -1, no owner, so that it is not
    // taken for an owner and sent back; an explicit 0 stays 0. Never fails.
    bool fromJSON(const QVariant &value);

    bool operator==(const OwnerData &other) const { return m_ownerID == other.m_ownerID && m_name == other.m_name; }
    bool operator!=(const OwnerData &other) const { return !(*this == other); }

private:
    QString m_name;
    int m_ownerID = -1;
};

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::OwnerData)

#pragma once

#include <QString>
#include <QUuid>

class QDebug;

namespace Qorm {
namespace Avid {

// An Avid mob id: the 32 bytes of a basic SMPTE UMID, kept as two UUIDs. The high half is
// the label, length and instance number, the low half the material number. Ids from an Avid
// system are only stored, compared and shown; the text form lists the 32 bytes in order as
// 64 hexadecimal digits in groups of 26, 6, 16, 12 and 4.
class MobID
{
public:
    MobID() = default;

    // Empty when the low half is null.
    QString toString() const;
    // Reads a braced UUID (38 characters, the low half alone) or the 68-character text form
    // (hyphens anywhere). False, with the id left null, for any other text or when a half
    // that the text holds does not parse.
    bool fromString(const QString &text);

    bool isValid() const { return !m_low.isNull(); }
    bool isFullyValid() const { return !m_low.isNull() && !m_high.isNull(); }
    void clear();
    // The UUID as the low half, with a null high half.
    bool fromUuid(const QUuid &uuid);

    QUuid lowPart() const { return m_low; }
    QUuid highPart() const { return m_high; }

    // A basic-UMID head with a random material number.
    static MobID generateRandom();
    // Logs the accepted text lengths and the text of an empty id.
    static bool testMe();

private:
    QUuid m_low;
    QUuid m_high;
};

bool operator==(const MobID &a, const MobID &b);
inline bool operator!=(const MobID &a, const MobID &b)
{
    return !(a == b);
}

// The master, source (tape) and file mob ids that the AAF links keep for a media file.
class MobIDs
{
public:
    MobIDs() = default;
    // Each UUID as the low half of its id.
    MobIDs(const QUuid &master, const QUuid &source, const QUuid &file);
    MobIDs(const MobID &master, const MobID &source, const MobID &file);

    MobID masterMobID;
    MobID sourceMobID;
    MobID fileMobID;
};

} // namespace Avid
} // namespace Qorm

QDebug operator<<(QDebug debug, const Qorm::Avid::MobID &id);

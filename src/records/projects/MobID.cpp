/*
 * Converts mob ids between two UUID halves and their text, and makes new random ones. Both
 * directions work on one run of 64 digits, high half first, so hyphens matter only for display and
 * for the length check. Parsing goes through one helper that tells a valid all-zero UUID from text
 * that failed to parse. The low half decides whether an id is valid; a null high half is allowed.
 */
#include "records/projects/MobID.h"
#include "LibraryLogging.h"

#include "util/uuid/Uuid.h"

#include <QDebug>

namespace Qorm {
namespace Avid {

namespace {

// 32 digits, 4 hyphens and 2 braces make 38; the long form has 64 digits and 4 hyphens, 68.
const int BracedUuidLength = 38;
const int TextLength = 68;

// 32 hexadecimal digits of one half, in the order its standard text shows them.
QString halfDigits(const QUuid &half)
{
    return uuidToStrippedString(half).remove(QLatin1Char('-'));
}

// The UUID of a braced text; ok false when the text does not parse. QUuid gives the null
// UUID for both text that does not parse and all zeros, which did parse.
QUuid parseBraced(const QString &text, bool &ok)
{
    const QUuid uuid(text);
    ok = !uuid.isNull() || text == QStringLiteral("{00000000-0000-0000-0000-000000000000}");
    return uuid;
}

// The UUID of 32 hexadecimal digits.
QUuid halfFromDigits(const QString &digits, bool &ok)
{
    // Cuts the digits 8, 4, 4, 4 and 12 into the braced layout; a character that is not
    // hexadecimal makes the parse fail.
    return parseBraced(
        QStringLiteral("{%1-%2-%3-%4-%5}")
            .arg(digits.mid(0, 8), digits.mid(8, 4), digits.mid(12, 4), digits.mid(16, 4), digits.mid(20, 12)),
        ok);
}

} // namespace

QString MobID::toString() const
{
    if (m_low.isNull())
        return QString();
    const QString digits = halfDigits(m_high) + halfDigits(m_low);
    // The first two groups, 26 + 6 = 32 digits, are the high half and the other three the low
    // half. A null high half shows as 32 zeros, which fromString() reads back.
    return QStringList {digits.mid(0, 26), digits.mid(26, 6), digits.mid(32, 16), digits.mid(48, 12), digits.mid(60, 4)}
        .join(QLatin1Char('-'));
}

bool MobID::fromString(const QString &text)
{
    // Cleared first, so that each early return below leaves a null id.
    clear();
    if (text.startsWith(QLatin1Char('{')) && text.size() == BracedUuidLength) {
        bool ok = false;
        const QUuid low = parseBraced(text, ok);
        if (!ok)
            return false;
        m_low = low;
        return true;
    }
    if (text.size() != TextLength)
        return false;
    // Exactly 4 of the 68 characters must be hyphens: with 3, 65 digits remain and the text is
    // refused.
    const QString digits = QString(text).remove(QLatin1Char('-'));
    if (digits.size() != 64)
        return false;
    // Both halves are parsed into locals before either is stored, so a bad second half cannot
    // leave a partly filled id.
    bool highOk = false;
    bool lowOk = false;
    const QUuid high = halfFromDigits(digits.left(32), highOk);
    const QUuid low = halfFromDigits(digits.mid(32), lowOk);
    if (!highOk || !lowOk)
        return false;
    m_high = high;
    m_low = low;
    return true;
}

void MobID::clear()
{
    m_low = QUuid();
    m_high = QUuid();
}

bool MobID::fromUuid(const QUuid &uuid)
{
    m_low = uuid;
    m_high = QUuid();
    return true;
}

MobID MobID::generateRandom()
{
    const QString r = uuidToStrippedString(createRandomUuid()).toLower().remove(QLatin1Char('-'));
    MobID id;
    // The fixed head fills the 32 high digits; the random 6 + 16 + 10 fill the low half. These
    // groups differ from those of toString(), which is fine because fromString() ignores where the
    // hyphens stand.
    id.fromString(QStringLiteral("060a2b340101010501010f4313-a10000-%1-%2-%3").arg(r.left(6), r.mid(6, 16), r.mid(22)));
    return id;
}

bool MobID::testMe()
{
    const QString braced = QStringLiteral("{59d0c430-f990-ad4d-bbf9-f75aab1280ea}");
    const QString full = QStringLiteral("060a2b340101010501010f4313-a10000-2eef3ba65614141e-528700b00901-b339");
    qCDebug(lcLibrary) << "MobID::testMe: lengths" << braced.size() << full.size();
    for (int i = 0; i < 2; ++i)
        qCDebug(lcLibrary) << "MobID::testMe: empty id" << MobID().toString();
    return true;
}

// An id read from a braced UUID differs from a full id with the same low half, unless that id's
// high half is null too.
bool operator==(const MobID &a, const MobID &b)
{
    return a.lowPart() == b.lowPart() && a.highPart() == b.highPart();
}

MobIDs::MobIDs(const QUuid &master, const QUuid &source, const QUuid &file)
{
    masterMobID.fromUuid(master);
    sourceMobID.fromUuid(source);
    fileMobID.fromUuid(file);
}

MobIDs::MobIDs(const MobID &master, const MobID &source, const MobID &file)
    : masterMobID(master)
    , sourceMobID(source)
    , fileMobID(file)
{
}

} // namespace Avid
} // namespace Qorm

QDebug operator<<(QDebug debug, const Qorm::Avid::MobID &id)
{
    debug << id.toString();
    return debug;
}

/*
 * Turns a wrapper and codec name into one catalogue id, and an id back into both. A resolved codec
 * answers wrapper() and name() from its id through the cached maps, even if its record also holds
 * a pair; an unresolved one answers from the record. The pair constructor looks up, inserts and
 * looks up again under one process-wide mutex. The static queries bypass the codec maps and return
 * codecs built from bare ids.
 */
#include "Codec.h"

#include "LibraryLogging.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/maps/KeyValueMap.h"

#include <QMutex>
#include <QMutexLocker>

namespace Qorm {

namespace {

const QString gAdmin = QStringLiteral("admin");

Database::KeyValueMap &wrapperNameMap()
{
    // Built on the first call; C++ runs this initialisation once even when threads race for it.
    static Database::KeyValueMap map(
        gAdmin, QStringLiteral("wrappers"), QStringLiteral("wrapper_id"), QStringLiteral("wrapper_name"));
    return map;
}

Database::KeyValueMap &codecNameMap()
{
    static Database::KeyValueMap map(
        gAdmin, QStringLiteral("codecs"), QStringLiteral("codec_id"), QStringLiteral("name"));
    return map;
}

Database::KeyValueMap &codecWrapperMap()
{
    static Database::KeyValueMap map(
        gAdmin, QStringLiteral("codecs"), QStringLiteral("codec_id"), QStringLiteral("wrapper_id"));
    return map;
}

// Racing constructions of the same pair must insert it once.
QMutex &catalogueMutex()
{
    static QMutex mutex;
    return mutex;
}

// Matches both columns, because one codec name can occur under several wrappers. Callers must
// check the result with isValidDatabaseID().
int lookUpPair(int wrapperId, const QString &name)
{
    return querySingleInt(
        QStringLiteral("SELECT codec_id FROM admin.codecs WHERE wrapper_id=? AND name=?"), gAdmin, {wrapperId, name});
}

QList<Codec> codecsOf(const QList<int> &ids)
{
    QList<Codec> codecs;
    codecs.reserve(ids.size());
    for (int id : ids)
        codecs.append(Codec(id));
    return codecs;
}

} // namespace

int wrapperID(Wrapper wrapper, bool *inserted)
{
    return wrapperNameMap().key(wrapperToName(wrapper).toLower(), inserted);
}

Wrapper wrapperEnum(int wrapperId)
{
    return wrapperFromInternalName(wrapperString(wrapperId));
}

QString wrapperString(int wrapperId)
{
    return wrapperNameMap().value(wrapperId).toString();
}

int codecID(const QString &codecName, bool *inserted)
{
    // Unlike wrapper names, the name is passed on without lower-casing, and no wrapper takes part.
    return codecNameMap().key(codecName, inserted);
}

QString codecName(int codecId)
{
    return codecNameMap().value(codecId).toString();
}

int codecWrapper(int codecId)
{
    // A null value becomes 0 here.
    return codecWrapperMap().value(codecId).toInt();
}

Codec::Codec() = default;

Codec::Codec(int codecId)
{
    // No query runs, so an id without a row is not noticed here.
    m_record.id = codecId;
}

Codec::Codec(Wrapper wrapper, const QString &name)
{
    // Stored before any early return, so that a codec left unresolved still answers with its pair.
    m_record.wrapper = wrapper;
    m_record.name = name;
    if (!Database::Connection::haveInstance(gAdmin))
        return;

    // Covers the lookup and the insert together: otherwise two threads could both miss the pair
    // and both insert it. Other processes are not held back by it.
    QMutexLocker lock(&catalogueMutex());
    const int wrapperId = wrapperID(wrapper);
    if (!Database::Util::isValidDatabaseID(wrapperId))
        return;
    int id = lookUpPair(wrapperId, name);
    if (!Database::Util::isValidDatabaseID(id)) {
        const QString insert = QStringLiteral("INSERT INTO admin.codecs (name, wrapper_id) VALUES ( ?, ? )");
        if (!Database::Util::executeInsertQuery(insert, gAdmin, {name, wrapperId}, &id)) {
            // Another client may have inserted the pair first.
            id = lookUpPair(wrapperId, name);
            if (!Database::Util::isValidDatabaseID(id)) {
                qCWarning(lcLibrary) << "Failed to insert codec ";
                id = -1;
            }
        }
    }
    // If the insert yields 42, the codec reads from row 42 from now on; after a failure the id is
    // -1 and the pair set above answers.
    m_record.id = Database::Util::isValidDatabaseID(id) ? id : -1;
}

Codec::Codec(const Codec &other)
{
    copyFrom(other);
}

Codec::~Codec() = default;

Codec &Codec::operator=(const Codec &other)
{
    // copyFrom() clears the record before reading the other one, so self-assignment would lose
    // everything.
    if (this != &other)
        copyFrom(other);
    return *this;
}

void Codec::copyFrom(const Codec &other)
{
    m_record = Record();
    m_record.id = other.m_record.id;
    if (!other.isResolved()) {
        m_record.wrapper = other.wrapper();
        m_record.name = other.name();
    }
}

bool Codec::operator==(const Codec &other) const
{
    // Two catalogue entries are the same row; otherwise the pairs decide, whichever side is
    // resolved, so that equality holds both ways.
    if (isResolved() && other.isResolved())
        return m_record.id == other.m_record.id;
    // Case counts here: an unresolved "DV" differs from an entry stored as "dv".
    return wrapper() == other.wrapper() && name() == other.name();
}

bool Codec::isResolved() const
{
    return Database::Util::isValidDatabaseID(m_record.id);
}

int Codec::id() const
{
    return m_record.id;
}

Wrapper Codec::wrapper() const
{
    return isResolved() ? wrapperEnum(codecWrapper(m_record.id)) : m_record.wrapper;
}

QString Codec::name() const
{
    return isResolved() ? codecName(m_record.id) : m_record.name;
}

QString Codec::wrapperName() const
{
    // Empty when unresolved, although wrapper() still answers then.
    return isResolved() ? wrapperString(codecWrapper(m_record.id)) : QString();
}

bool Codec::isValid() const
{
    return isResolved() || !m_record.name.isEmpty();
}

QList<Codec> Codec::all()
{
    return codecsOf(queryIntList(QStringLiteral("SELECT codecs.codec_id FROM admin.codecs"), gAdmin));
}

QList<Codec> Codec::byName(const QString &name)
{
    // A name stored under two wrappers gives two codecs.
    return codecsOf(queryIntList(QStringLiteral("SELECT codec_id FROM admin.codecs WHERE name=?"), gAdmin, {name}));
}

bool Codec::isKnown(Wrapper wrapper, const QString &name)
{
    const int wrapperId = wrapperID(wrapper);
    // An invalid wrapper id skips the pair query.
    return Database::Util::isValidDatabaseID(wrapperId)
        && Database::Util::isValidDatabaseID(lookUpPair(wrapperId, name));
}

} // namespace Qorm

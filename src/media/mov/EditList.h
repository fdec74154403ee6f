#pragma once

#include "util/binary/Reader.h"

#include <QList>

#include <memory>

class QDebug;

namespace Mov {

// One edit: how long it lasts on the movie timeline (movie units), where in the media it starts
// (media units; -1 marks an empty edit) and its rate (16.16 fixed point, kept as stored).
// Version-1 lists hold 64-bit durations and times.
class EditListEntry
{
public:
    EditListEntry() = default;
    EditListEntry(qint64 trackDuration, qint64 mediaTime, int mediaRate)
        : m_trackDuration(trackDuration)
        , m_mediaTime(mediaTime)
        , m_mediaRate(mediaRate)
    {
    }

    qint64 trackDuration() const { return m_trackDuration; }
    qint64 mediaTime() const { return m_mediaTime; }
    int mediaRate() const { return m_mediaRate; }
    bool isEmptyEdit() const { return m_mediaTime == -1; }

private:
    qint64 m_trackDuration = 0;
    qint64 m_mediaTime = 0;
    int m_mediaRate = 0;
};

QDebug operator<<(QDebug debug, const EditListEntry &entry);

// A track's edit list ("edts" holding "elst"), in file order.
class EditList
{
public:
    virtual ~EditList();

    // The first "elst" in an "edts"; null without one or when it cannot be read.
    static std::unique_ptr<EditList> readFromEdts(Binary::Reader reader);
    // Version 0 or 1 by its version byte; null when unreadable, of another version, or with no
    // entries or more than the atom holds.
    static std::unique_ptr<EditList> readFromElst(Binary::Reader reader);

    void add(const EditListEntry &entry) { m_entries.append(entry); }
    int entryCount() const { return m_entries.size(); }
    // The index must be below entryCount().
    const EditListEntry &entryAt(int index) const { return m_entries.at(index); }
    // The first entry that is not an empty edit, or (-1, -1, -1) when there is none.
    EditListEntry getFirstNonEmptyEntry() const;

private:
    QList<EditListEntry> m_entries;
};

} // namespace Mov

/*
 * Keeps log entries in memory, in the order they were added, behind the LogList interface, and
 * records the edits asked of it. Setters go through change(), which notes the call and then edits
 * the entry that rowOf() finds. An id of -1 stands for the current entry, which exists only while
 * exactly one entry is selected. The selection holds ids, not rows, so it survives removals above
 * it.
 */
#include "MemoryLogList.h"

#include "records/logentries/LogEntryData.h"

#include <climits>

namespace Logging {

MemoryLogList::MemoryLogList(QObject *parent)
    : LogList(parent)
{
    LogList::setInstance(this);
}

int MemoryLogList::insert(const LogListEntry &given, int id)
{
    // A taken id is refused, which keeps ids unique for rowOf(). A negative id skips the check, as
    // rowOf(-1) would look up the current entry.
    if (id >= 0 && rowOf(id) >= 0)
        return -1;
    // A fresh entry carrying the given records: the local id is the list's to give.
    LogListEntry stored(
        given.captureIDs(), QImage(), QString(), Media::Timecode(), Media::Timecode(), QString(), 0, id >= 0 ? id : -1);
    for (int captureID : given.captureIDs())
        stored.data(captureID) = given.data(captureID);
    m_entries.append(stored);
    return stored.id();
}

QList<int> MemoryLogList::ids() const
{
    QList<int> result;
    for (const LogListEntry &entry : m_entries)
        result.append(entry.id());
    return result;
}

void MemoryLogList::setSelection(const QList<int> &ids)
{
    m_selection.clear();
    for (int id : ids) {
        // Unknown and repeated ids are dropped: with only entry 5 listed, {5, 5, 9} selects {5}.
        // Negative ids must stay out, because a selected -1 would make currentRow() and rowOf()
        // call each other without end.
        if (id >= 0 && rowOf(id) >= 0 && !m_selection.contains(id))
            m_selection.append(id);
    }
}

QStringList MemoryLogList::operations() const
{
    QStringList result;
    for (const Call &call : m_calls)
        result.append(call.operation);
    return result;
}

int MemoryLogList::count() const
{
    return m_entries.size();
}

LogListEntry MemoryLogList::at(unsigned int row) const
{
    // A negative row passed by a caller turns into a huge unsigned number and so gets the empty
    // entry as well.
    return row < unsigned(m_entries.size()) ? m_entries.at(int(row)) : LogListEntry();
}

LogListEntry MemoryLogList::byID(unsigned int id) const
{
    // Without this check 4294967295 would become -1 in the cast and return the current entry.
    const int row = id > unsigned(INT_MAX) ? -1 : rowOf(int(id));
    return row >= 0 ? m_entries.at(row) : LogListEntry();
}

LogListEntryList MemoryLogList::currentEntryList() const
{
    LogListEntryList result;
    // rowOf() finds a row for each id here, since setSelection() admits listed ids only and
    // removeEntry() takes out the id it removes.
    for (int id : m_selection)
        result.append(m_entries.at(rowOf(id)));
    return result;
}

int MemoryLogList::currentRow() const
{
    return m_selection.size() == 1 ? rowOf(m_selection.first()) : -1;
}

void MemoryLogList::selectEntryByID(int id)
{
    setSelection({id});
}

void MemoryLogList::highlightEntry(int databaseID)
{
    m_highlighted = databaseID;
}

int MemoryLogList::highlightedEntry() const
{
    return m_highlighted;
}

void MemoryLogList::selectEntryByDbID(int databaseID)
{
    for (const LogListEntry &entry : m_entries) {
        // The first match wins; without one the selection stays as it was.
        if (entry.holdsDatabaseID(databaseID)) {
            setSelection({entry.id()});
            return;
        }
    }
}

void MemoryLogList::goToPreviousEntry()
{
    const int row = currentRow();
    // On row 0 nothing moves. With no selection, or several entries selected, the last entry is
    // taken.
    if (row > 0)
        setSelection({m_entries.at(row - 1).id()});
    else if (row < 0 && !m_entries.isEmpty())
        setSelection({m_entries.last().id()});
}

void MemoryLogList::goToNextEntry(LogList::NextOption option)
{
    const int row = currentRow();
    // With three entries, row 2 fails this test (3 < 3), as does having no current row; both go on
    // to the create option.
    if (row >= 0 && row + 1 < m_entries.size()) {
        setSelection({m_entries.at(row + 1).id()});
        return;
    }
    if (option == NextOrCreate) {
        const int id = addEntry(LogListEntry(), -1);
        if (id >= 0)
            setSelection({id});
    }
}

int MemoryLogList::addEntry(const LogListEntry &entry, int id)
{
    // Only this way in is closed by the flag; a direct insert() still adds.
    if (m_refuseAdds)
        return -1;
    return insert(entry, id);
}

int MemoryLogList::removeEntry()
{
    const int row = currentRow();
    if (row < 0)
        return -1;
    // Read before the removal, after which the row holds another entry or none.
    const int id = m_entries.at(row).id();
    removeEntry(id);
    return id;
}

bool MemoryLogList::removeEntry(int id)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    // Takes the entry's own id, because the argument may be -1, and does so while the row still
    // exists.
    m_selection.removeAll(m_entries.at(row).id());
    m_entries.removeAt(row);
    return true;
}

void MemoryLogList::setInPoint(const Media::Timecode &time, int id, LogList::ThumbnailOption option)
{
    change(
        "setInPoint", id, QVariant::fromValue(time), [&](LogListEntry &entry) { entry.setIn(time); }, int(option));
}

void MemoryLogList::setMarkPoint(const Media::Timecode &time, int id)
{
    change("setMarkPoint", id, QVariant::fromValue(time), [&](LogListEntry &entry) { entry.setMark(time); });
}

void MemoryLogList::setOutPoint(const Media::Timecode &time, int id, LogList::ThumbnailOption option)
{
    change(
        "setOutPoint", id, QVariant::fromValue(time), [&](LogListEntry &entry) { entry.setOut(time); }, int(option));
}

void MemoryLogList::setName(const QString &name, int id)
{
    change("setName", id, name, [&](LogListEntry &entry) { entry.setName(name); });
}

void MemoryLogList::setComment(const QString &comment, int id)
{
    change("setComment", id, comment, [&](LogListEntry &entry) { entry.setComments(comment); });
}

void MemoryLogList::setRating(unsigned int rating, int id)
{
    change("setRating", id, rating, [&](LogListEntry &entry) { entry.setRating(int(rating)); });
}

void MemoryLogList::setThumbnail(const QImage &thumbnail, int id)
{
    change("setThumbnail", id, thumbnail, [&](LogListEntry &entry) { entry.setThumbnail(thumbnail); });
}

void MemoryLogList::setEventName(const QString &event, int id)
{
    change("setEventName", id, event, [&](LogListEntry &entry) { entry.setEvent(event); });
}

void MemoryLogList::setColor(const QColor &color, int id)
{
    change("setColor", id, color, [&](LogListEntry &entry) { entry.setColor(color); });
}

void MemoryLogList::setCurrentTemplate(int templateID)
{
    note("setCurrentTemplate", -1, templateID);
    m_template = templateID;
}

void MemoryLogList::setCustomData(const QString &field, const QVariant &value, int id)
{
    change(
        "setCustomData", id, value, [&](LogListEntry &entry) { entry.setCustomData(field, value); }, field);
}

QVariant MemoryLogList::customData(const QString &field, int id) const
{
    // Reading a value leaves no record among the calls, unlike setting one.
    const int row = rowOf(id);
    return row >= 0 ? m_entries.at(row).customData().value(field) : QVariant();
}

void MemoryLogList::lockField(const QString &field, bool locked)
{
    if (locked)
        m_locked.insert(field);
    else
        m_locked.remove(field);
}

bool MemoryLogList::fieldIsLocked(const QString &field) const
{
    return m_locked.contains(field);
}

void MemoryLogList::editComment()
{
    note("editComment", -1, QVariant());
}

int MemoryLogList::rowOf(int id) const
{
    // currentRow() comes back here with the selected id, which is never negative, so the recursion
    // ends after one step.
    if (id == -1)
        return currentRow();
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).id() == id)
            return row;
    }
    return -1;
}

void MemoryLogList::note(const QString &operation, int id, const QVariant &value, const QVariant &detail)
{
    m_calls.append({operation, id, value, detail});
}

template<typename Change>
void MemoryLogList::change(
    const QString &operation, int id, const QVariant &value, Change &&apply, const QVariant &detail)
{
    // Noted before the lookup, so a call for an unknown id is recorded though it changes nothing.
    // The id is kept as given: -1 stays -1 and is not replaced by the current entry's.
    note(operation, id, value, detail);
    const int row = rowOf(id);
    if (row >= 0)
        apply(m_entries[row]);
}

} // namespace Logging

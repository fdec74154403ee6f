/*
 * Keeps markers in a plain list, in insertion order, beside a selection of local ids, and runs
 * marker commands against both. Setters and removals resolve their id through rowOf(), where -1
 * stands for the current marker, which exists only while exactly one is selected. The call is
 * recorded before a marker is looked up, so a setter aimed at nothing still shows in calls().
 * Adding, removing and selecting leave no record.
 */
#include "MemoryMarkerList.h"

#include <climits>

namespace Markers {

MemoryMarkerList::MemoryMarkerList(QObject *parent)
    : MarkerList(parent)
{
    MarkerList::setInstance(this);
}

int MemoryMarkerList::insert(const MarkerListEntry &given, int id)
{
    // A negative id asks for a fresh one, so only a given id can clash; a clash changes nothing.
    if (id >= 0 && rowOf(id) >= 0)
        return -1;
    // A fresh entry carrying what the given one holds: the local id is the list's to give.
    MarkerListEntry stored(id >= 0 ? id : -1);
    if (id < 0)
        stored.init();
    stored.name = given.name;
    stored.comment = given.comment;
    stored.time = given.time;
    stored.color = given.color;
    stored.thumbnail = given.thumbnail;
    stored.dbID = given.dbID;
    stored.setCustomData(given.customData());
    m_entries.append(stored);
    return stored.id();
}

QList<int> MemoryMarkerList::ids() const
{
    QList<int> result;
    for (const MarkerListEntry &entry : m_entries)
        result.append(entry.id());
    return result;
}

void MemoryMarkerList::setSelection(const QList<int> &ids)
{
    m_selection.clear();
    for (int id : ids) {
        // The sign test must come first: with {3, -1}, rowOf(-1) would resolve to the just added 3
        // and let -1 into the selection, where currentRow() and rowOf() could later call each
        // other without end.
        if (id >= 0 && rowOf(id) >= 0 && !m_selection.contains(id))
            m_selection.append(id);
    }
}

QStringList MemoryMarkerList::operations() const
{
    QStringList result;
    for (const Call &call : m_calls)
        result.append(call.operation);
    return result;
}

int MemoryMarkerList::addEntry(const MarkerListEntry &entry, int id)
{
    if (m_refuseAdds)
        return -1;
    return insert(entry, id);
}

int MemoryMarkerList::removeEntry()
{
    const int row = currentRow();
    if (row < 0)
        return -1;
    const int id = m_entries.at(row).id();
    removeEntry(id);
    return id;
}

bool MemoryMarkerList::removeEntry(int id)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    // The id is read from the entry because the argument may be -1, and before removeAt() while
    // the row is still valid. currentEntryList() relies on every selected id having a row.
    m_selection.removeAll(m_entries.at(row).id());
    m_entries.removeAt(row);
    return true;
}

MarkerListEntryList MemoryMarkerList::currentEntryList() const
{
    MarkerListEntryList result;
    for (int id : m_selection)
        result.append(m_entries.at(rowOf(id)));
    return result;
}

void MemoryMarkerList::selectEntryByID(int id)
{
    setSelection({id});
}

// An unknown or negative database id leaves the selection as it was, whereas selectEntryByID()
// clears it for an unknown id.
void MemoryMarkerList::selectEntryByDbID(int dbID)
{
    for (const MarkerListEntry &entry : qAsConst(m_entries)) {
        if (entry.dbID == dbID && dbID >= 0) {
            setSelection({entry.id()});
            return;
        }
    }
}

void MemoryMarkerList::goToPreviousEntry()
{
    const int row = currentRow();
    // The first marker stays selected. With none or several selected there is no current row, and
    // the step lands on the last marker; goToNextEntry() mirrors this with the first.
    if (row > 0)
        setSelection({m_entries.at(row - 1).id()});
    else if (row < 0 && !m_entries.isEmpty())
        setSelection({m_entries.last().id()});
}

void MemoryMarkerList::goToNextEntry()
{
    const int row = currentRow();
    if (row >= 0 && row + 1 < m_entries.size())
        setSelection({m_entries.at(row + 1).id()});
    else if (row < 0 && !m_entries.isEmpty())
        setSelection({m_entries.first().id()});
}

int MemoryMarkerList::count() const
{
    return m_entries.size();
}

MarkerListEntry MemoryMarkerList::at(unsigned int row) const
{
    return row < unsigned(m_entries.size()) ? m_entries.at(int(row)) : MarkerListEntry();
}

MarkerListEntry MemoryMarkerList::byID(unsigned int id) const
{
    // Without the range check, unsigned(-1) would turn back into -1 and answer the current marker
    // instead of an empty entry.
    const int row = id > unsigned(INT_MAX) ? -1 : rowOf(int(id));
    return row >= 0 ? m_entries.at(row) : MarkerListEntry();
}

void MemoryMarkerList::setTimecode(const Media::Timecode &time, int id)
{
    change("setTimecode", id, QVariant::fromValue(time), [&](MarkerListEntry &entry) { entry.time = time; });
}

void MemoryMarkerList::setComments(const QString &comment, int id)
{
    change("setComments", id, comment, [&](MarkerListEntry &entry) { entry.comment = comment; });
}

void MemoryMarkerList::setColor(const QColor &color, int id)
{
    change("setColor", id, color, [&](MarkerListEntry &entry) { entry.color = color; });
}

void MemoryMarkerList::setCurrentTemplate(int templateId)
{
    note("setCurrentTemplate", -1, templateId);
    m_template = templateId;
}

void MemoryMarkerList::editComment()
{
    note("editComment", -1, QVariant());
}

int MemoryMarkerList::rowOf(int id) const
{
    if (id == -1)
        return currentRow();
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).id() == id)
            return row;
    }
    return -1;
}

int MemoryMarkerList::currentRow() const
{
    // The selection holds no negative ids, so this call back into rowOf() goes to its search and
    // cannot recurse again.
    return m_selection.size() == 1 ? rowOf(m_selection.first()) : -1;
}

void MemoryMarkerList::note(const QString &operation, int id, const QVariant &value)
{
    m_calls.append({operation, id, value});
}

template<typename Change>
void MemoryMarkerList::change(const QString &operation, int id, const QVariant &value, Change &&apply)
{
    note(operation, id, value);
    const int row = rowOf(id);
    if (row >= 0)
        apply(m_entries[row]);
}

} // namespace Markers

#pragma once

#include "model/markers/MarkerList.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Markers {

// A marker list held in memory, in the order markers were added, that becomes the process's
// marker list when made. It does what each operation says and nothing more, and notes every
// setter it runs so tests can tell what a command asked.
class MemoryMarkerList : public MarkerList
{
    Q_OBJECT

public:
    struct Call
    {
        QString operation;
        // The id as given: -1 for the current marker.
        int id = -1;
        QVariant value;
    };

    explicit MemoryMarkerList(QObject *parent = nullptr);

    // Adds a marker directly (no call noted), under a fresh id or the given one; the new id, or
    // -1 when the id is taken.
    int insert(const MarkerListEntry &entry, int id = -1);
    QList<int> ids() const;

    // Later adds answer -1 and change nothing.
    void setRefuseAdds(bool refuse) { m_refuseAdds = refuse; }
    // The selected markers by local id; ids the list does not hold are dropped.
    void setSelection(const QList<int> &ids);
    QList<int> selection() const { return m_selection; }
    void setVisible(bool visible) { m_visible = visible; }
    int currentTemplate() const { return m_template; }

    QList<Call> calls() const { return m_calls; }
    // The operations noted so far, in order.
    QStringList operations() const;
    void clearCalls() { m_calls.clear(); }

    int addEntry(const MarkerListEntry &entry, int id) override;
    int removeEntry() override;
    bool removeEntry(int id) override;
    MarkerListEntryList currentEntryList() const override;
    void selectEntryByID(int id) override;
    void selectEntryByDbID(int dbID) override;
    void goToPreviousEntry() override;
    void goToNextEntry() override;
    int count() const override;
    MarkerListEntry at(unsigned int row) const override;
    MarkerListEntry byID(unsigned int id) const override;
    void setTimecode(const Media::Timecode &time, int id) override;
    void setComments(const QString &comment, int id) override;
    void setColor(const QColor &color, int id) override;
    void setCurrentTemplate(int templateId) override;
    void editComment() override;
    bool isVisible() const override { return m_visible; }

private:
    // The row of that id, -1 meaning the current marker; -1 when none.
    int rowOf(int id) const;
    int currentRow() const;
    void note(const QString &operation, int id, const QVariant &value);
    // Notes the call and runs the change on the marker, when there is one.
    template<typename Change>
    void change(const QString &operation, int id, const QVariant &value, Change &&apply);

    QList<MarkerListEntry> m_entries;
    QList<int> m_selection;
    QList<Call> m_calls;
    int m_template = -1;
    bool m_refuseAdds = false;
    bool m_visible = true;
};

} // namespace Markers

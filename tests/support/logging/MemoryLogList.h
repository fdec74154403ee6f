#pragma once

#include "model/logging/LogList.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Logging {

// A log list held in memory, in the order entries were added, that becomes the process's log
// list when made. It does what each operation says and nothing more (no preview: taking a
// picture takes none), and notes every setter it runs so tests can tell what a command asked.
class MemoryLogList : public LogList
{
    Q_OBJECT

public:
    struct Call
    {
        QString operation;
        // The id as given: -1 for the current entry.
        int id = -1;
        QVariant value;
        // The field of setCustomData; the thumbnail option of setInPoint and setOutPoint.
        QVariant detail;
    };

    explicit MemoryLogList(QObject *parent = nullptr);

    // Adds an entry directly (no call noted), under a fresh id or the given one; the new id.
    int insert(const LogListEntry &entry, int id = -1);
    QList<int> ids() const;

    // Later adds answer -1 and change nothing.
    void setRefuseAdds(bool refuse) { m_refuseAdds = refuse; }
    // The selected entries by local id; ids the list does not hold are dropped.
    void setSelection(const QList<int> &ids);
    QList<int> selection() const { return m_selection; }
    void setVisible(bool visible) { m_visible = visible; }
    int currentTemplate() const { return m_template; }

    QList<Call> calls() const { return m_calls; }
    // The operations noted so far, in order.
    QStringList operations() const;
    void clearCalls() { m_calls.clear(); }

    int count() const override;
    LogListEntry at(unsigned int row) const override;
    LogListEntry byID(unsigned int id) const override;
    LogListEntryList currentEntryList() const override;
    int currentRow() const override;
    void selectEntryByID(int id) override;
    void highlightEntry(int databaseID) override;
    int highlightedEntry() const override;
    void selectEntryByDbID(int databaseID) override;
    void goToPreviousEntry() override;
    void goToNextEntry(LogList::NextOption option) override;
    int addEntry(const LogListEntry &entry, int id) override;
    int removeEntry() override;
    bool removeEntry(int id) override;
    void setInPoint(const Media::Timecode &time, int id, LogList::ThumbnailOption option) override;
    void setMarkPoint(const Media::Timecode &time, int id) override;
    void setOutPoint(const Media::Timecode &time, int id, LogList::ThumbnailOption option) override;
    void setName(const QString &name, int id) override;
    void setComment(const QString &comment, int id) override;
    void setRating(unsigned int rating, int id) override;
    void setThumbnail(const QImage &thumbnail, int id) override;
    void setEventName(const QString &event, int id) override;
    void setColor(const QColor &color, int id) override;
    void setCurrentTemplate(int templateID) override;
    void setCustomData(const QString &field, const QVariant &value, int id) override;
    QVariant customData(const QString &field, int id) const override;
    void lockField(const QString &field, bool locked) override;
    bool fieldIsLocked(const QString &field) const override;
    void editComment() override;
    bool isVisible() const override { return m_visible; }

private:
    // The row of that id, -1 meaning the current entry; -1 when none.
    int rowOf(int id) const;
    void note(const QString &operation, int id, const QVariant &value, const QVariant &detail = QVariant());
    // Notes the call and runs the change on the entry, when there is one.
    template<typename Change>
    void change(
        const QString &operation, int id, const QVariant &value, Change &&apply, const QVariant &detail = QVariant());

    QList<LogListEntry> m_entries;
    QList<int> m_selection;
    QSet<QString> m_locked;
    QList<Call> m_calls;
    int m_highlighted = -1;
    int m_template = -1;
    bool m_refuseAdds = false;
    bool m_visible = true;
};

} // namespace Logging

#include "model/logging/QormCmdUpdateLog.h"
#include "LibraryLogging.h"
#include "model/assets/ThumbnailFetcher.h"
#include "model/logging/LogList.h"
#include "model/undo/QormSignals.h"

#include <QObject>

QormCmdUpdateLog::QormCmdUpdateLog(
    int id, const Media::Timecode &in, const Media::Timecode &out, const QImage &thumbnail)
    : QormCmd(QObject::tr("Update Log"), UpdateLog, id)
{
    if (!load(id))
        return;
    if (in == m_before.in() && out == m_before.out()) {
        setValid(false);
        return;
    }
    m_after.setIn(in);
    m_after.setOut(out);
    if (thumbnail != m_after.thumbnail())
        m_after.setThumbnail(thumbnail);
}

QormCmdUpdateLog::QormCmdUpdateLog(int id, const QString &name, const QString &event, const QString &comment)
    : QormCmd(QObject::tr("Update Log"), UpdateLog, id)
{
    if (!load(id))
        return;
    if (name == m_before.name() && event == m_before.event() && comment == m_before.comments()) {
        setValid(false);
        return;
    }
    m_after.setName(name);
    m_after.setEvent(event);
    m_after.setComments(comment);
}

QormCmdUpdateLog::QormCmdUpdateLog(int id, int rating, const QColor &color)
    : QormCmd(QObject::tr("Update Log"), UpdateLog, id)
{
    if (!load(id))
        return;
    if (rating == m_before.rating() && color == m_before.color()) {
        setValid(false);
        return;
    }
    // A record stores a rating of 0 as 1; 0 leaves the entry's rating as it is, so that a colour
    // change of an unrated entry does not rate it.
    if (rating > 0)
        m_after.setRating(rating);
    m_after.setColor(color);
}

QormCmdUpdateLog::QormCmdUpdateLog(int id, const QString &comment)
    : QormCmd(QObject::tr("Update Log"), UpdateLog, id)
{
    if (!load(id))
        return;
    if (comment == m_before.comments()) {
        setValid(false);
        return;
    }
    m_after.setComments(comment);
}

QormCmdUpdateLog::QormCmdUpdateLog(int id, const QString &fieldName, const QVariant &value)
    : QormCmd(QObject::tr("Update Log"), UpdateLog, id)
{
    if (!load(id))
        return;
    const QMap<QString, QVariant> values = m_before.customData();
    m_oldValue = values.value(fieldName);
    if (value == m_oldValue) {
        setValid(false);
        return;
    }
    m_fieldName = fieldName;
    m_newValue = value;
}

bool QormCmdUpdateLog::load(int id)
{
    Logging::LogList *list = Logging::LogList::instance();
    // The list reads -1 as the current entry: a command acts on the entry it names or not at all.
    if (id >= 0 && list)
        m_before = list->byID(unsigned(id));
    if (!m_before.valid()) {
        qCWarning(lcLibrary) << "Update Log: no entry" << id;
        setValid(false);
        return false;
    }
    m_after = m_before;
    // Undo puts the picture back: it is asked for now if the entry shows none yet.
    const QString missing = m_before.thumbnailToFetch();
    if (!missing.isEmpty())
        MediaMetaData::ThumbnailFetcher::instance()->request(missing);
    return true;
}

bool QormCmdUpdateLog::mergeWith(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const QormCmdUpdateLog *>(other);
    // An inactive command does nothing on undo: a change merged into it could never be undone.
    if (!newer || !isValid() || !newer->isValid() || newer->m_after.id() != m_after.id())
        return false;
    const auto changes = [](const QormCmdUpdateLog &command, auto item) {
        return (command.m_after.*item)(-1) != (command.m_before.*item)(-1);
    };
    using Entry = Logging::LogListEntry;
    if (m_typing == TypingGoesOn && newer->m_typing != NotTyping && newer->m_fieldName.isEmpty()
        && !changes(*newer, &Entry::name) && !changes(*newer, &Entry::event) && !changes(*newer, &Entry::in)
        && !changes(*newer, &Entry::out) && !changes(*newer, &Entry::mark)) {
        m_after = newer->m_after;
        m_typing = newer->m_typing;
        return true;
    }
    const bool sameItem = (changes(*this, &Logging::LogListEntry::in) && changes(*newer, &Logging::LogListEntry::in))
        || (changes(*this, &Logging::LogListEntry::out) && changes(*newer, &Logging::LogListEntry::out))
        || (changes(*this, &Logging::LogListEntry::mark) && changes(*newer, &Logging::LogListEntry::mark));
    if (!sameItem)
        return false;
    m_after = newer->m_after;
    return true;
}

void QormCmdUpdateLog::redoImpl()
{
    const int id = m_after.id();
    if (!present(id))
        return;
    if (!m_fieldName.isEmpty())
        Logging::LogList::instance()->setCustomData(m_fieldName, m_newValue, id);
    else
        write(m_after, &m_before);
    QormSignals::instance()->emitSignalLogUpdated(id);
}

void QormCmdUpdateLog::undoImpl()
{
    const int id = m_before.id();
    if (!present(id))
        return;
    if (!m_fieldName.isEmpty())
        Logging::LogList::instance()->setCustomData(m_fieldName, m_oldValue, id);
    else
        write(m_before, nullptr);
    QormSignals::instance()->emitSignalLogUpdated(id);
}

bool QormCmdUpdateLog::present(int id)
{
    Logging::LogList *list = Logging::LogList::instance();
    if (list && list->byID(unsigned(id)).valid())
        return true;
    // Removed meanwhile, and the list would read the change as one of the current entry.
    qCWarning(lcLibrary) << "Update Log: entry" << id << "is gone";
    return false;
}

void QormCmdUpdateLog::write(const Logging::LogListEntry &entry, const Logging::LogListEntry *reference)
{
    Logging::LogList *list = Logging::LogList::instance();
    const int id = entry.id();
    const auto differs
        = [reference](const auto &value, auto item) { return !reference || value != (reference->*item)(-1); };
    using Entry = Logging::LogListEntry;
    if (differs(entry.in(), &Entry::in))
        list->setInPoint(entry.in(), id, Logging::LogList::KeepThumbnail);
    if (differs(entry.out(), &Entry::out))
        list->setOutPoint(entry.out(), id, Logging::LogList::KeepThumbnail);
    if (differs(entry.mark(), &Entry::mark))
        list->setMarkPoint(entry.mark(), id);
    if (differs(entry.name(), &Entry::name))
        list->setName(entry.name(), id);
    if (differs(entry.event(), &Entry::event))
        list->setEventName(entry.event(), id);
    if (differs(entry.comments(), &Entry::comments))
        list->setComment(entry.comments(), id);
    if (differs(entry.color(), &Entry::color))
        list->setColor(entry.color(), id);
    // A rating of 0 is never written: a record would store it as 1.
    if (entry.rating() > 0 && differs(entry.rating(), &Entry::rating))
        list->setRating(unsigned(entry.rating()), id);
    // Undo writes the picture back whatever it is, unless it has not come yet (a null one would
    // wipe the entry's); redo only a new, non-null one.
    const QImage picture = entry.thumbnail();
    if (!reference) {
        if (!picture.isNull() || entry.thumbnailToFetch().isEmpty())
            list->setThumbnail(picture, id);
    } else if (!picture.isNull() && picture != reference->thumbnail()) {
        list->setThumbnail(picture, id);
    }
}

#include "util/thread/WaitNotes.h"

#include <QThread>

#include <map>
#include <mutex>

namespace Thread {

namespace {

struct Note
{
    const QThread *thread;
    std::string what;
};

struct Notes
{
    std::mutex mutex;
    quint64 next = 0;
    std::map<quint64, Note> notes; // by id: oldest first
};

// Never destroyed: the end of the program reads it while the statics go.
Notes &notes()
{
    static Notes *const all = new Notes;
    return *all;
}

} // namespace

WaitNote::WaitNote(const QString &what)
{
    Notes &all = notes();
    const std::string text = what.toStdString();
    const QThread *thread = QThread::currentThread();
    std::lock_guard<std::mutex> lock(all.mutex);
    m_id = ++all.next;
    all.notes.emplace(m_id, Note {thread, text});
}

WaitNote::~WaitNote()
{
    Notes &all = notes();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.notes.erase(m_id);
}

QStringList waitsUnderWay()
{
    return waitsUnderWay(nullptr);
}

QStringList waitsUnderWay(const QThread *thread)
{
    Notes &all = notes();
    QStringList found;
    std::lock_guard<std::mutex> lock(all.mutex);
    for (const auto &[id, note] : all.notes) {
        if (!thread || note.thread == thread)
            found << QString::fromStdString(note.what);
    }
    return found;
}

std::string waitsUnderWayText()
{
    Notes &all = notes();
    std::string text;
    std::lock_guard<std::mutex> lock(all.mutex);
    for (const auto &[id, note] : all.notes) {
        if (!text.empty())
            text += "; ";
        text += note.what;
    }
    return text;
}

} // namespace Thread

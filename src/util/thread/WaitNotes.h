#pragma once

#include <QString>
#include <QStringList>

#include <string>

class QThread;

namespace Thread {

// What a thread waits on while it blocks on something outside the program (a lock another process
// holds, a disk that has not finished a sync), in the user's words, for as long as the note
// lives: whoever waits for that thread in turn (the start's box, the end of the program) can say
// what it waits on.
class WaitNote
{
public:
    explicit WaitNote(const QString &what);
    ~WaitNote();
    WaitNote(const WaitNote &) = delete;
    WaitNote &operator=(const WaitNote &) = delete;

private:
    quint64 m_id;
};

// The waits under way, oldest first: of every thread, or of that thread.
QStringList waitsUnderWay();
QStringList waitsUnderWay(const QThread *thread);
// The same, in UTF-8 and joined by "; ", built without Qt: for the program's last moments, when
// Qt's statics may be gone.
std::string waitsUnderWayText();

} // namespace Thread

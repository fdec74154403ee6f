#pragma once

#include <mutex>

class QProgressBar;

namespace AafImport {

// The import's progress on its way from the worker to the dialog's bar. The worker and the
// dialog share it; the dialog lets go before its widgets go (a dialog may go while the writes
// run, as when quitting ends its exec()), and what the worker reports after that reaches
// nothing. The worker never looks at the bar: it posts each value to the bar's thread under the
// lock that letting go takes, so the bar is there for every post.
class ImportProgress
{
public:
    explicit ImportProgress(QProgressBar *bar);

    // From any thread: the value goes to the bar through its thread's event loop, unless let go.
    void report(int value);
    // On the bar's thread, before the bar goes. A report under way (one post) ends first.
    void letGo();

private:
    std::mutex m_lock;
    QProgressBar *m_bar;
};

} // namespace AafImport

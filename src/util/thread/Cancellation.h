#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Thread {

// Lets one thread end the blocking calls another makes, however deep in a call chain they are
// (a reader opening a proxy over the block cache's HTTP requests). While a Scope holds a
// cancellation on a thread, each blocking call made there that knows how to end itself (the
// HTTP client's) registers with it; cancel() ends those under way at once, and later ones end
// before they start.
class Cancellation
{
public:
    // Any thread.
    void cancel();
    bool cancelled() const;

    // Makes the cancellation the calling thread's until the scope ends (scopes nest).
    class Scope
    {
    public:
        explicit Scope(std::shared_ptr<Cancellation> cancellation);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        std::shared_ptr<Cancellation> m_cancellation;
        Cancellation *m_outer;
    };

    // The calling thread's, or null.
    static Cancellation *current();

    // While one lives on a thread, what the thread's blocking calls ask (a service, named as the
    // notices of the work they are for name it: "the metadata service") is noted on the thread's
    // cancellation, so that whoever gives the work up can tell what it was waiting on. Nothing
    // is noted for an empty text or on a thread without a cancellation. Scopes nest.
    class Asking
    {
    public:
        explicit Asking(const QString &what);
        ~Asking();
        Asking(const Asking &) = delete;
        Asking &operator=(const Asking &) = delete;

    private:
        Cancellation *m_cancellation = nullptr;
        unsigned long long m_id = 0;
    };
    // What the threads under the cancellation are asking now, each once, in the order asked.
    QStringList asking() const;

    // A blocking call registers how another thread ends it, for the length of the call, which
    // leave() ends (end may still run until leave() returns, never after). 0, and nothing
    // registered, once cancelled.
    unsigned long long enter(std::function<void()> end);
    void leave(unsigned long long call);

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    unsigned long long m_next = 1;
    std::vector<std::pair<unsigned long long, std::function<void()>>> m_calls;
    std::vector<std::pair<unsigned long long, QString>> m_asking;
};

} // namespace Thread

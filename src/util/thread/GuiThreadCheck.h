#pragma once

#include <QString>
#include <QStringList>

#include <utility>

namespace Thread {

// Where a call was made. As the defaulted last parameter of a function (Thread::CallSite site =
// {}) it names the line that called that function, not a line inside it.
struct CallSite
{
    // Only the defaults are meant to be given: with a text as its first parameter, the
    // constructor would turn a stray string argument into a call site.
    enum class Here {};
    constexpr CallSite(Here = Here(), const char *file = __builtin_FILE(), int line = __builtin_LINE(),
        const char *function = __builtin_FUNCTION())
        : file(file)
        , line(line)
        , function(function)
    {
    }
    // No caller to name: the call's detail tells one call from another (a remote method).
    static constexpr CallSite unnamed() { return CallSite(Here(), nullptr, 0, nullptr); }

    const char *file;
    int line;
    const char *function;
};

// The GUI thread must never wait on a server, the database or a decoder. Every blocking entry
// point (the HTTP verbs, the RPC calls, the SQL statements) holds a BlockingCall while it runs.
// Made on the GUI thread of a GUI application, the first one from a calling line warns, naming
// the call and that line; later ones from the same line are only counted. A blocking call made
// inside another (a REST verb's HTTP request) is the outer one's: only the outermost checks, so
// the line named is the one outside the blocking layers.
//
// On in debug builds, off in others; ZUREDI_GUI_THREAD_CHECK=1 or 0 switches it on or off in
// any build, and tests switch it with GuiThreadCheck::setEnabled.
class BlockingCall
{
public:
    // what: a short fixed label ("HTTP GET"); with the site it tells one calling line from
    // another.
    BlockingCall(const char *what, const CallSite &site)
        : m_outermost(enter())
    {
        if (m_outermost && onGuiThread() && firstFrom(what, site, QString()))
            warn(what, site, QString());
    }
    // detail() gives the text that the warning shows after the label (a path, a statement); it
    // is only asked for the warning, or for an unnamed site, whose calls it tells apart.
    template<typename Detail>
    BlockingCall(const char *what, const CallSite &site, Detail &&detail)
        : m_outermost(enter())
    {
        if (!m_outermost || !onGuiThread())
            return;
        if (site.file) {
            if (firstFrom(what, site, QString()))
                warn(what, site, std::forward<Detail>(detail)());
        } else {
            const QString text = std::forward<Detail>(detail)();
            if (firstFrom(what, site, text))
                warn(what, site, text);
        }
    }
    ~BlockingCall() { leave(); }
    BlockingCall(const BlockingCall &) = delete;
    BlockingCall &operator=(const BlockingCall &) = delete;

private:
    static bool enter();
    static void leave();
    // Whether the check is on and the calling thread is a GUI application's main thread.
    static bool onGuiThread();
    // Counts the call; true the first time the label (and for an unnamed site the detail) comes
    // from the line.
    static bool firstFrom(const char *what, const CallSite &site, const QString &detail);
    static void warn(const char *what, const CallSite &site, const QString &detail);

    bool m_outermost;
};

namespace GuiThreadCheck {

bool enabled();
void setEnabled(bool enabled);

// For tests: the warnings given since the last reset, in order; the blocking calls made on the
// GUI thread since then, repeats from one line included; reset() also forgets which lines have
// warned.
QStringList warnings();
int blockingCalls();
void reset();

} // namespace GuiThreadCheck

} // namespace Thread

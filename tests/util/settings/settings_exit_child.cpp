// Ends the program while a thread still builds and reads settings keys, as a background call
// waiting on a server does when the user quits: the keys must stay readable through the static
// destructors. Exit code 0 when main returned; the sanitizers end it otherwise.

#include "util/settings/Settings.h"

#include <atomic>
#include <thread>

int main()
{
    static std::atomic<int> reads {0};
    std::thread reader([] {
        for (int i = 0;; ++i) {
            const Settings::Key key(i % 2 ? "exit/reader" : "exit/other");
            if (key.toString().isEmpty())
                std::abort();
            reads.fetch_add(1, std::memory_order_relaxed);
        }
    });
    reader.detach();
    while (reads.load(std::memory_order_relaxed) < 1000)
        std::this_thread::yield();
    return 0;
}

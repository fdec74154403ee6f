#pragma once
// The template provider fetches on a worker: tests wait for what they asked to be applied.

#include "model/customui/CustomUI.h"
#include "model/undo/QormSignals.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace CustomUIWait {

// The first load and every fetch asked since have been applied. Runs the event loop meanwhile
// (without Qt Test, for the benchmarks too).
inline bool settled(const CustomUI *provider = CustomUI::instance(), int timeoutMs = 10000)
{
    const auto done = [provider] { return provider->isLoaded() && !provider->isFetching(); };
    if (done())
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
    return done();
}

// Makes the template current and waits for it; announced on the hub when asked, as the
// template command does.
inline bool use(int id, bool announce, CustomUI *provider = CustomUI::instance())
{
    provider->setCurrentTemplate(id, [id, announce] {
        if (announce)
            QormSignals::instance()->emitSignalTemplateChanged(id);
    });
    return settled(provider);
}

} // namespace CustomUIWait

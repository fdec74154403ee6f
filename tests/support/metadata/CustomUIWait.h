#pragma once
// The template provider fetches on a worker: tests wait for what they asked to be applied.

#include "model/undo/QormSignals.h"
#include "ui/customui/CustomUI.h"

#include <QtTest>

namespace CustomUIWait {

// The first load and every fetch asked since have been applied.
inline bool settled(const CustomUI *provider = CustomUI::instance(), int timeoutMs = 10000)
{
    return QTest::qWaitFor([provider] { return provider->isLoaded() && !provider->isFetching(); }, timeoutMs);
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

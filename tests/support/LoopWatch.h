#pragma once

// Whether anything posted to the event loop has run since it was made: whoever spins a loop runs
// what it posted. A reader that must not turn the event loop is called between the two.
//
//     const LoopWatch watch;
//     read(data);
//     QVERIFY(!watch.ranMeanwhile());

#include <QObject>

#include <memory>

struct LoopWatch
{
    LoopWatch()
    {
        QMetaObject::invokeMethod(
            &context, [ran = ran] { *ran = true; }, Qt::QueuedConnection);
    }
    bool ranMeanwhile() const { return *ran; }

    QObject context;
    std::shared_ptr<bool> ran = std::make_shared<bool>(false);
};

#pragma once

// Counts the pictures that drag payloads encode (DragPayload), on the GUI thread and on other
// threads, while it lives; with holdWorkers(), the encodes of other threads wait at a gate until
// releaseWorkers() (or the end of the counter), so that a test decides who comes first.
//
//     PictureEncodes encodes;
//     std::unique_ptr<QMimeData> data(model.mimeData(rows));
//     QCOMPARE(encodes.onGuiThread(), 0);

#include "ReleaseGate.h"

#include "model/dragexport/DragPayload.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>

class PictureEncodes
{
public:
    PictureEncodes()
    {
        DragPayload::setEncodeHookForTesting([state = m_state] {
            const bool gui
                = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
            if (gui) {
                ++state->gui;
                return;
            }
            state->gate.pass();
            ++state->elsewhere;
        });
    }
    ~PictureEncodes()
    {
        DragPayload::setEncodeHookForTesting({});
        m_state->gate.release();
    }
    PictureEncodes(const PictureEncodes &) = delete;
    PictureEncodes &operator=(const PictureEncodes &) = delete;

    int onGuiThread() const { return m_state->gui.load(); }
    // Those past the gate.
    int elsewhere() const { return m_state->elsewhere.load(); }
    // Threads waiting at the gate now.
    int waiting() const { return m_state->gate.waiting(); }
    void holdWorkers() { m_state->gate.hold(); }
    void releaseWorkers() { m_state->gate.release(); }

private:
    struct State
    {
        std::atomic<int> gui {0};
        std::atomic<int> elsewhere {0};
        ReleaseGate gate;
    };
    const std::shared_ptr<State> m_state = std::make_shared<State>();
};

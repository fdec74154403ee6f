#pragma once

// Counts the pictures that the readers of drag payloads decode from their bytes, on the GUI
// thread and on other threads, while it lives.
//
//     PictureDecodes decodes;
//     model.dropMimeData(data.get(), Qt::CopyAction, -1, 0, QModelIndex());
//     QCOMPARE(decodes.onGuiThread(), 0);

#include "model/logging/LogDragPayloads.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>

class PictureDecodes
{
public:
    PictureDecodes()
    {
        Logging::setPictureDecodeHookForTesting([state = m_state] {
            const bool gui
                = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
            ++(gui ? state->gui : state->elsewhere);
        });
    }
    ~PictureDecodes() { Logging::setPictureDecodeHookForTesting({}); }
    PictureDecodes(const PictureDecodes &) = delete;
    PictureDecodes &operator=(const PictureDecodes &) = delete;

    int onGuiThread() const { return m_state->gui.load(); }
    int elsewhere() const { return m_state->elsewhere.load(); }

private:
    struct State
    {
        std::atomic<int> gui {0};
        std::atomic<int> elsewhere {0};
    };
    const std::shared_ptr<State> m_state = std::make_shared<State>();
};

#pragma once

#include "model/sequences/Sequence.h"
#include "ui/textzoom/TextZoom.h"

#include <QFrame>

class SequenceModel;
class SequenceView;

// A page listing one sequence's entries: entries open in the player or as clips, and the
// selection follows the other views of the sequence.
class SequenceBrowser : public QFrame, public AbstractTextZoomInterface
{
    Q_OBJECT

public:
    explicit SequenceBrowser(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SequenceBrowser() override;

    void setSequence(Qorm::SequencePtr sequence);
    Qorm::SequencePtr sequence() const;
    SequenceView *view() const;
    SequenceModel *model() const;

    // The keyboard modifiers of an activation; the offscreen platform has none to give.
    static void setModifiersForTesting(std::function<Qt::KeyboardModifiers()> modifiers);

signals:
    void sequenceEntryActivated(Qorm::SequencePtr sequence, Qorm::SequenceEntry entry);
    void clipActivated(Qorm::ClipPtr clip);
    void error(const QString &message);

private:
    class SequenceBrowserPrivate;
    SequenceBrowserPrivate *d;
};

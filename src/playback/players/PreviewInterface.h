#pragma once

#include "media/core/Timecode.h"

#include <QImage>
#include <QObject>

// What the panels ask of a preview player: the picture it shows, where it plays and its play
// state. Panels hold it without owning it.
class PreviewInterface : public QObject
{
    Q_OBJECT

public:
    // State 0: nothing to play.
    enum State : int { Invalid = 0, Stopped = 1, Playing = 2, Rewinding = 3, FastForwarding = 4, Recording = 5 };
    Q_ENUM(State)

    explicit PreviewInterface(QObject *parent = nullptr);
    ~PreviewInterface() override;

    // The picture shown now; null when there is none.
    virtual QImage getImage() const = 0;
    virtual Media::Timecode currentTime() const = 0;
    // Invalid until the player has something to play.
    virtual State state() const;

public slots:
    // To the in point, else the first frame.
    virtual void toStart();
};

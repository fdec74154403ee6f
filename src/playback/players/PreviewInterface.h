#pragma once

#include "media/core/Timecode.h"

#include <QImage>
#include <QObject>

// What the panels ask of a preview player: the picture it shows and where it plays. Panels hold
// it without owning it.
class PreviewInterface : public QObject
{
    Q_OBJECT

public:
    explicit PreviewInterface(QObject *parent = nullptr);
    ~PreviewInterface() override;

    // The picture shown now; null when there is none.
    virtual QImage getImage() const = 0;
    virtual Media::Timecode currentTime() const = 0;
};

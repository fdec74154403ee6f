#pragma once

#include "media/core/AspectRatio.h"
#include "media/pictures/Picture.h"

#include <QColor>
#include <QImage>
#include <QPointF>

#include <functional>

class QPoint;

// What shows decoded pictures: the player thread hands every picture to one. push(Picture) is
// called on the player thread, everything else on the GUI thread.
class Player
{
public:
    Player() = default;
    virtual ~Player();

    virtual void push(Media::Picture picture) = 0;
    // Player thread: whether a push now would be shown. A display whose GUI thread is so far
    // behind that pictures would pile up drops them; the player gives it none until there is
    // room, nor the picture's time, so that a time shown is always its picture's.
    virtual bool hasRoomForPicture() const;
    virtual void push(QImage image);
    // Forgets what is shown.
    virtual void reset();
    // A valid ratio other than 1:1 replaces the pictures' own.
    virtual void setAspectRatio(const Media::AspectRatio &ratio) = 0;
    // The picture as shown; null when nothing is.
    virtual QImage getImage() const;
    // True scales every picture to the display; false shows pictures that fit unscaled.
    virtual void setImageScaling(bool scaling);
    // Where a display point lies in the shown picture, 0 to 1 in each direction; (0, 0) for a
    // point off the picture.
    virtual QPointF getImagePos(const QPoint &point);
    // The colour of a frame around the picture; an invalid colour draws none.
    virtual void setBorderColor(const QColor &colour);

    // The size a picture of this natural size takes in the box: its own when it fits and scaling
    // is off, else the largest of its shape within the box (never beyond it). The width comes
    // from a media's ratio and may lie far beyond an int, so it is given and fitted in doubles;
    // a height of 0 or less takes nothing.
    static QSize fitInBox(double naturalWidth, int naturalHeight, const QSize &box, bool scaling);
    // Called on the GUI thread, from the event loop (no lock of the display's held), each time a
    // new picture is what getImage() gives.
    void setPictureShown(std::function<void()> shown);

protected:
    void tellShown() const;

private:
    std::function<void()> m_pictureShown;
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;
};

// The relative position of a widget point in a picture of the given size centred in a widget
// of the given size: (0, 0) when the point lies outside it.
QPointF relativePositionInCentredPicture(const QPoint &point, const QSize &widget, const QSize &picture);

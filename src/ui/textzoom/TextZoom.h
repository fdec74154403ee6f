#pragma once

#include <QPointer>
#include <QWidget>

// One step of text zoom on a widget: its font's pixel size up or down by one, through the style
// sheet "font-size: Npx;", kept between 6 and 16 pixels (a size of 18 or more steps down to 16).
// Nothing happens for a null widget or when the size would stay the same.
void increaseWidgetFontSize(QWidget *widget);
void decreaseWidgetFontSize(QWidget *widget);

// The interface of panels whose text the user can make larger or smaller. The application's
// zoom commands walk from the focused widget up through its parents and call the first
// implementer whose skip flag is clear.
class AbstractTextZoomInterface
{
public:
    explicit AbstractTextZoomInterface(QWidget *target = nullptr);
    virtual ~AbstractTextZoomInterface();

    // Apply one step to the target widget; true when the request was handled.
    virtual bool increaseFontSize();
    virtual bool decreaseFontSize();

    QWidget *textZoomTarget() const;
    void setTextZoomTarget(QWidget *target);
    bool skipsTextZoom() const;
    void setSkipTextZoom(bool skip);

private:
    QPointer<QWidget> m_target;
    bool m_skip = false;
};

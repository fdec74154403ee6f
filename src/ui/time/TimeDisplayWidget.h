#pragma once

#include "media/core/Timecode.h"

#include <QWidget>

class QPainter;

// Shows the times of a clip being played or recorded: in point, duration, out point and current
// timecode on a bar, or the current timecode alone. The digits are copied from glyph pictures
// cached per font and pen, so a timecode that changes every frame costs no text layout, and
// every digit sits in a cell of the same width. A click on the current timecode can open an
// inline editor through which the user types a timecode to go to.
class TimeDisplayWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode WRITE setMode)
public:
    enum Mode {
        DISPLAY = 0, // the current timecode alone, centred, over the parent's background
        INGEST = 1, // the bar; the duration runs from the in point to the current timecode
        PLAYBACK = 2 // the bar; the duration runs from the in point to the out point
    };
    Q_ENUM(Mode)

    explicit TimeDisplayWidget(QWidget *parent = nullptr, Mode mode = PLAYBACK);
    ~TimeDisplayWidget() override;

    void setMode(Mode mode);
    Mode mode() const;

    Media::Timecode trimInPoint() const;
    Media::Timecode trimOutPoint() const;
    Media::Timecode currentTimecode() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Draws the text from the rectangle's left and top, one cached glyph per character in the
    // painter's font and pen; characters other than digits, '-' and ":;.," draw nothing.
    static void drawTimeCodeText(QPainter *painter, const QRect &rect, const QString &text);

public slots:
    void setInTime(const Media::Timecode &tc);
    void setOutTime(const Media::Timecode &tc);
    void setCurrentTimecode(const Media::Timecode &tc);
    void setCurrentTimecodeEditorEnabled(bool enable);

signals:
    // The user entered a timecode in the inline editor.
    void currentTimecodeEdited(const Media::Timecode &tc);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    class TimeDisplayWidgetPrivate;
    TimeDisplayWidgetPrivate *d;
};

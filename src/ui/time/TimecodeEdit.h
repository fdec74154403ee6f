#pragma once

#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"

#include <QTimeEdit>

// The field in which a timecode is typed and stepped. It is a time edit whose milliseconds
// section holds the frame number: Qt's sections do the typing, stepping and checking, and the
// field converts to and from timecodes, keeps the frames within the rate and skips the frame
// numbers drop-frame counting leaves out. In DURATION mode it counts up to a whole day, shown
// as "24:00:00:00".
class TimecodeEdit : public QTimeEdit
{
    Q_OBJECT
public:
    enum Mode { TIMECODE = 0, DURATION = 1 };
    Q_ENUM(Mode)

    explicit TimecodeEdit(QWidget *parent = nullptr);
    ~TimecodeEdit() override;

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }

    // Makes the line edit wide enough for a whole timecode in the field's font.
    void adjustSize();

    // Null when the rate is null.
    Media::Timecode timecode() const;
    // DURATION mode only: the offset of the last frame of the range shown (the frames shown
    // minus one); null for an empty range.
    Media::Timecode duration() const;

    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &text) const override;
    void stepBy(int steps) override;

public slots:
    void setFrameRate(const Media::FrameRate &rate);
    void setTimecode(const Media::Timecode &tc);
    void setDuration(const Media::Timecode &tc);

signals:
    // The value changed, whatever changed it.
    void timecodeChanged(const Media::Timecode &tc);
    // The user finished an entry: Return or Enter, or Tab out of the field.
    void timecodeEdited(const Media::Timecode &tc);

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private slots:
    void onTimeChanged(const QTime &time);

private:
    void setFullDay();
    bool showsFullDay() const;
    void setFields(int hours, int minutes, int seconds, int frames);
    // The time in the field; in DURATION mode around the full day's special text.
    void showTime(const QTime &value);

    Media::FrameRate m_rate;
    Mode m_mode = TIMECODE;
    int m_digitCount = 0;
};

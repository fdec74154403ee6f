#pragma once

#include <QSplashScreen>

#include <functional>

class SplashScreenPrivate;

// The window shown while the program starts: over its picture the version, the build, a
// watermark for builds that are no release, the latest start-up message, the start-up warnings,
// and a bar that fills as the time since start() nears the time the previous start took. One per
// run, through instance(); once finished it is gone and instance() gives null.
class SplashScreen : public QSplashScreen
{
    Q_OBJECT
public:
    // Milliseconds of a clock that never steps back; tests give their own.
    using Clock = std::function<qint64()>;

    // Null once finish() has run; else the one splash screen, made hidden on the first call.
    static SplashScreen *instance();
    // What finish() recorded: the modifiers held then (Control switches logging to a file on)
    // and the milliseconds since start().
    static Qt::KeyboardModifiers modifiers();
    static int launchTime();

    explicit SplashScreen(QWidget *parent = nullptr);
    ~SplashScreen() override;

    void setVersion(const QString &version);
    void setBuild(int build);
    // Empty takes the build line away.
    void setBuild(const QString &build);
    // Only the latest message is drawn.
    void setMessage(const QString &message);
    // All warnings are drawn, on one line.
    void setWarning(const QString &warning);
    // "release" (also in double quotes) means none; "Development Build" gets the build number.
    void setWaterMark(const QString &text);
    void setUpperTextColor(const QColor &colour);
    void setLowerTextColor(const QColor &colour);
    void setProgressColors(const QColor &remaining, const QColor &done);
    // The expected length of the start-up; 0 leaves the bar empty.
    void setTimeToLaunch(int milliseconds);
    // Replaces the launch timer's clock (null: the steady clock); the timer waits for start().
    void setClock(Clock clock);

    // Starts the launch timer and shows the window.
    void start();
    // Records the launch time and the modifiers, and takes the splash screen away for good.
    void finish();
    void refresh();

protected:
    void drawContents(QPainter *painter) override;

private:
    SplashScreenPrivate *d;
};

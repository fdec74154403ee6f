#pragma once

#include "ui/style/SplashScreen.h"

#include <QColor>
#include <QObject>
#include <QStringList>

class SplashScreenPrivate : public QObject
{
    Q_OBJECT
public:
    explicit SplashScreenPrivate(SplashScreen *owner);

    qint64 elapsed() const;
    // 0 to 100, as wide as the bar shows it.
    int progress() const;

    QString versionText;
    int buildNumber = -1;
    QString buildText;
    QStringList messages;
    QStringList warnings;
    QString waterMark;
    double waterMarkAngle = -30.0;
    QColor upperTextColour {0x4e, 0x37, 0x31};
    QColor lowerTextColour {0x4e, 0x37, 0x31};
    const QColor warningColour {0xeb, 0x1d, 0x13};
    QColor progressDoneColour {0xf7, 0x70, 0x00};
    QColor progressRemainingColour {0xd7, 0x4a, 0x00};
    SplashScreen::Clock clock;
    // The launch timer: its start on the clock, once start() ran.
    qint64 launchStart = 0;
    bool launchStarted = false;
    int timeToLaunch = 10000;
    SplashScreen *owner;

private slots:
    // Saves the window as "splash.png" in the current folder; reached by name only.
    void getScreenShot();
};

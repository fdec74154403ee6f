#include "ui/style/SplashScreen.h"
#include "LibraryLogging.h"
#include "ui/style/SplashScreenPrivate.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QTime>

#include <chrono>

namespace {

SplashScreen *s_instance = nullptr;
bool s_finished = false;
int s_launchTime = 0;
Qt::KeyboardModifiers s_modifiers = Qt::NoModifier;

const int tickCount = 100;

qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The text itself or the same in double quotes.
bool isWord(const QString &text, const QString &word)
{
    return text == word || text == QLatin1Char('"') + word + QLatin1Char('"');
}

QPen solidPen(const QColor &colour, int width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

SplashScreenPrivate::SplashScreenPrivate(SplashScreen *owner)
    : QObject(owner)
    , clock(steadyMilliseconds)
    , owner(owner)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(uint(QTime::currentTime().second()));
    QT_WARNING_POP
}

qint64 SplashScreenPrivate::elapsed() const
{
    return launchStarted ? clock() - launchStart : 0;
}

int SplashScreenPrivate::progress() const
{
    if (timeToLaunch == 0)
        return 0;
    const double value = double(elapsed()) / timeToLaunch * 100.0;
    return int(qBound(0.0, value, 100.0));
}

void SplashScreenPrivate::getScreenShot()
{
    QPixmap shot(owner->size());
    owner->render(&shot, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    shot.save(QStringLiteral("splash.png"));
}

SplashScreen *SplashScreen::instance()
{
    if (s_finished)
        return nullptr;
    if (!s_instance)
        s_instance = new SplashScreen;
    return s_instance;
}

Qt::KeyboardModifiers SplashScreen::modifiers()
{
    return s_modifiers;
}

int SplashScreen::launchTime()
{
    return s_launchTime;
}

SplashScreen::SplashScreen(QWidget *parent)
    : QSplashScreen(QPixmap(QStringLiteral(":/splash/splashscreen")), Qt::WindowFlags())
    , d(new SplashScreenPrivate(this))
{
    if (parent)
        setParent(parent, windowFlags());
}

SplashScreen::~SplashScreen()
{
    // Deleted some other way than by finish(): instance() must not hand out the dead window.
    if (s_instance == this)
        s_instance = nullptr;
}

void SplashScreen::setVersion(const QString &version)
{
    d->versionText = tr("Version: %1").arg(version);
    repaint();
}

void SplashScreen::setBuild(int build)
{
    d->buildNumber = build;
    setBuild(QString::number(build));
}

void SplashScreen::setBuild(const QString &build)
{
    d->buildText = build.isEmpty() ? QString() : tr("build: %1").arg(build);
    repaint();
}

void SplashScreen::setMessage(const QString &message)
{
    qCDebug(lcLibrary) << "SplashScreen::setMessage:" << message << d->progress();
    d->messages << message;
    repaint();
}

void SplashScreen::setWarning(const QString &warning)
{
    d->warnings << warning;
    repaint();
}

void SplashScreen::setWaterMark(const QString &text)
{
    d->waterMark = text;
    if (isWord(text, QStringLiteral("release")))
        d->waterMark.clear();
    if (d->buildNumber != -1 && isWord(text, QStringLiteral("Development Build")))
        d->waterMark += QStringLiteral(" (r%1)").arg(d->buildNumber);
    repaint();
}

void SplashScreen::setUpperTextColor(const QColor &colour)
{
    d->upperTextColour = colour;
    repaint();
}

void SplashScreen::setLowerTextColor(const QColor &colour)
{
    d->lowerTextColour = colour;
    repaint();
}

void SplashScreen::setProgressColors(const QColor &remaining, const QColor &done)
{
    d->progressRemainingColour = remaining;
    d->progressDoneColour = done;
    repaint();
}

void SplashScreen::setTimeToLaunch(int milliseconds)
{
    d->timeToLaunch = milliseconds;
}

void SplashScreen::setClock(Clock clock)
{
    d->clock = clock ? std::move(clock) : Clock(steadyMilliseconds);
    d->launchStarted = false;
}

void SplashScreen::start()
{
    d->launchStart = d->clock();
    d->launchStarted = true;
    show();
}

void SplashScreen::finish()
{
    const qint64 elapsed = d->elapsed();
    qCDebug(lcLibrary) << "SplashScreen::finish: launch time was:" << elapsed;
    s_launchTime = int(qBound<qint64>(0, elapsed, std::numeric_limits<int>::max()));
    QCoreApplication::processEvents();
    s_modifiers = QGuiApplication::keyboardModifiers();
    s_finished = true;
    deleteLater();
    s_instance = nullptr;
}

void SplashScreen::refresh()
{
    repaint();
}

void SplashScreen::drawContents(QPainter *painter)
{
    if (!d->waterMark.isEmpty()) {
        painter->save();
        QFont font = painter->font();
        font.setItalic(true);
        font.setPixelSize(30);
        painter->setFont(font);
        painter->setPen(QPen(QBrush(QColor(255, 0, 0, 150)), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        const QFontMetrics metrics(font);
        const int w = metrics.horizontalAdvance(d->waterMark) + 40;
        const int h = metrics.height() + 40;
        const QRect box(-w / 2, -h / 2, w, h);
        painter->translate(width() / 2, height() / 2);
        painter->rotate(d->waterMarkAngle);
        painter->drawText(box, Qt::AlignCenter, d->waterMark);
        painter->drawRect(box);
        painter->drawRect(box.adjusted(-4, -4, 4, 4));
        painter->restore();
    }
    if (!d->versionText.isEmpty()) {
        QFont font = painter->font();
        font.setPixelSize(12);
        painter->setFont(font);
        painter->setPen(d->upperTextColour);
        painter->drawText(QRect(25, 5, 100, 30), Qt::AlignLeft | Qt::AlignBottom, d->versionText);
    }
    if (!d->buildText.isEmpty()) {
        QFont font = painter->font();
        font.setItalic(true);
        font.setPixelSize(10);
        painter->setFont(font);
        painter->setPen(d->upperTextColour);
        painter->drawText(QRect(25, 35, 100, 30), Qt::AlignLeft | Qt::AlignTop, d->buildText);
    }
    if (!d->messages.isEmpty()) {
        painter->setPen(d->lowerTextColour);
        painter->drawText(QRect(20, 340, 260, 30), Qt::AlignLeft | Qt::AlignVCenter, d->messages.last());
    }
    if (!d->warnings.isEmpty()) {
        QFont font = painter->font();
        font.setItalic(true);
        font.setPixelSize(10);
        painter->setFont(font);
        painter->setPen(d->warningColour);
        painter->drawText(QRect(QPoint(20, 366), QPoint(width() - 1, 395)), Qt::AlignLeft | Qt::AlignTop,
            d->warnings.join(QStringLiteral(", ")));
    }
    const int progress = d->progress();
    const QPen done = solidPen(d->progressDoneColour, 1);
    const QPen remaining = solidPen(d->progressRemainingColour, 1);
    for (int tick = 0; tick < tickCount; ++tick) {
        painter->setPen(tick <= progress ? done : remaining);
        const int x = 20 + 2 * tick;
        painter->drawLine(x, 335, x, 340);
    }
}

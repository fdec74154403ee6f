// A window of another application for drags out of the program: it takes any drag over it and
// says on standard output, a line at a time, what the drag offers when it enters and what the
// drop carries, as another program learns it from the X server (the formats at the drag's
// start, the bytes only at the drop). Files dropped are read as an editing application would.
//
//     zuredi-drop-target [x y width height]
//
// "ready <x> <y> <width> <height>" once the window shows (its place on the screen), then for
// each drag "enter: <formats>", and for each drop "drop: <formats>", "uri-list: <n> bytes",
// "file: <size> <path>" for each local file (-1 for one that cannot be read), "bytes: <format>
// <n>" for each format it carries, and "dropped". With ZUREDI_DROP_TARGET_KEEP naming a folder,
// each format's bytes are kept there too, in "<drop>-<format>" (its slashes as underscores).
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString formatsOf(const QMimeData *data)
{
    return data ? data->formats().join(QLatin1Char(',')) : QString();
}

class DropTarget : public QWidget
{
public:
    DropTarget()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setWindowTitle(QStringLiteral("Drop target"));
        setAcceptDrops(true);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Qt::darkCyan);
        setPalette(colours);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        say(QStringLiteral("enter: ") + formatsOf(event->mimeData()));
        event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override
    {
        const QMimeData *data = event->mimeData();
        say(QStringLiteral("drop: ") + formatsOf(data));
        say(QStringLiteral("uri-list: %1 bytes").arg(data ? data->data(QStringLiteral("text/uri-list")).size() : 0));
        if (data) {
            for (const QUrl &url : data->urls()) {
                if (!url.isLocalFile())
                    continue;
                QFile file(url.toLocalFile());
                const qint64 size = file.open(QIODevice::ReadOnly) ? file.readAll().size() : -1;
                say(QStringLiteral("file: %1 %2").arg(size).arg(url.toLocalFile()));
            }
        }
        if (data) {
            const QString keep = qEnvironmentVariable("ZUREDI_DROP_TARGET_KEEP");
            for (const QString &format : data->formats()) {
                const QByteArray bytes = data->data(format);
                say(QStringLiteral("bytes: %1 %2").arg(format).arg(bytes.size()));
                if (keep.isEmpty())
                    continue;
                QFile kept(QStringLiteral("%1/%2-%3").arg(keep).arg(m_drops).arg(QString(format).replace('/', '_')));
                if (kept.open(QIODevice::WriteOnly))
                    kept.write(bytes);
            }
        }
        ++m_drops;
        event->acceptProposedAction();
        say(QStringLiteral("dropped"));
    }

private:
    int m_drops = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    DropTarget target;
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() >= 5)
        target.setGeometry(
            arguments.at(1).toInt(), arguments.at(2).toInt(), arguments.at(3).toInt(), arguments.at(4).toInt());
    else
        target.resize(240, 180);
    target.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &target, [&] {
        if (!target.windowHandle() || !target.windowHandle()->isExposed())
            return;
        poll.stop();
        const QRect place = target.frameGeometry();
        say(QStringLiteral("ready %1 %2 %3 %4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height()));
    });
    poll.start(20);
    return application.exec();
}

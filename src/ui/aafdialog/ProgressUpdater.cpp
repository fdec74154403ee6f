/*
 * Takes import progress from the system-message handler and shows it in a bar and a label. The
 * object installs itself when made and uninstalls itself when destroyed; being a child of the bar,
 * it goes with the bar at the latest. A message that comes in on another thread is queued to the
 * object's own thread before show() touches the widgets.
 */
#include "ui/aafdialog/ProgressUpdater.h"

#include "services/messages/SystemMessageHandler.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QThread>

ProgressUpdater::ProgressUpdater(QProgressBar *bar, QLabel *textLabel, const QString &fileName)
    : QObject(bar)
    , bar(bar)
    , textLabel(textLabel)
    , fileName(fileName)
{
    SystemMessageHandler::instance()->installMessageHandler(this);
}

ProgressUpdater::~ProgressUpdater()
{
    SystemMessageHandler::instance()->uninstallMessageHandler(this);
}

bool ProgressUpdater::handleMessage(const QString &key, const QVariant &value)
{
    if (key != QLatin1String("aaf:import"))
        return false;
    const QStringList parts = value.toString().split(QLatin1Char(':'));
    // "40:Reading clips" gives 40 and "Reading clips". split() returns at least one part, so at(0)
    // holds for an empty value too.
    const int progress = parts.at(0).toInt();
    const QString text = parts.size() > 1 ? parts.at(1) : QString();
    if (QThread::currentThread() == thread()) {
        show(progress, text);
    } else {
        // A handler dispatching elsewhere must not touch the widgets from its thread.
        QPointer<ProgressUpdater> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, progress, text] {
                if (self)
                    self->show(progress, text);
            },
            Qt::QueuedConnection);
    }
    return true;
}

void ProgressUpdater::show(int progress, const QString &text)
{
    bar->setValue(progress);
    textLabel->setText(text + QLatin1Char(' ') + fileName);
}

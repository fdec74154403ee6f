#pragma once

#include "services/messages/SystemMessageHandlerInterface.h"

#include <QObject>
#include <QString>

class QLabel;
class QProgressBar;

// Shows the metadata service's "aaf:import" progress ("percent:text") in the dialog's bar and
// label while it is installed on the process-wide system-message handler.
class ProgressUpdater : public QObject, public SystemMessageHandlerInterface
{
    Q_OBJECT
    Q_INTERFACES(SystemMessageHandlerInterface)

public:
    ProgressUpdater(QProgressBar *bar, QLabel *textLabel, const QString &fileName);
    ~ProgressUpdater() override;

    bool handleMessage(const QString &key, const QVariant &value) override;

private:
    void show(int progress, const QString &text);

    QProgressBar *bar;
    QLabel *textLabel;
    QString fileName;
};

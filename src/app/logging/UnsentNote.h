#pragma once

#include "model/logging/LoggingModel.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace Logging {

// The line under the log table that says which clips' entries are still being read a moment
// after they were asked for (the table would look empty of entries meanwhile), which could not be
// read from the metadata service and why; how many entries are not stored there yet and what holds them up (a
// slow, unreachable or refusing service, a disk that cannot keep them), naming deletions apart;
// and how many files of unsent entries an earlier run left unreadable and where they are kept.
// Hidden while there is nothing to say, as for the moment every change is on its way.
class UnsentNote : public QLabel
{
    Q_OBJECT

public:
    UnsentNote(LoggingModel *model, QWidget *parent);

    // What the note says of that state; empty when it says nothing.
    static QString text(const LoggingModel::Unsent &unsent);
    static QString text(const LoggingModel::Unread &unread);
    // What it says of clips whose entries are asked for and not come yet.
    static QString readingText(const QStringList &names);
    // Milliseconds a read is out before the line tells of it, 2000 unless a test sets another (0
    // restores it); notes made later take it.
    static void setReadWaitForTesting(int milliseconds);
    // What a close that leaves them says: the line, and the one under it.
    static QString closeText(const LoggingModel::Unsent &unsent);
    static QString closeDetail(const LoggingModel::Unsent &unsent);

private:
    void follow();

    QPointer<LoggingModel> m_model;
    // Started with each read; the line tells of it once this has run out.
    QTimer m_readWait;
};

} // namespace Logging

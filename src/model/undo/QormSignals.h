#pragma once

#include <QList>
#include <QObject>

// The application's hub for changes of log entries, markers, the sequence selection and the
// custom-field template: commands and models announce through the emit functions, and the main
// window, the timeline, the panels and the browser models follow the signals. Ids are local ids
// (log entries, markers), sequence-entry ids or template ids. It holds no state. The program uses
// the one instance() holds; GUI thread only, every connection direct.
class QormSignals : public QObject
{
    Q_OBJECT
public:
    QormSignals();
    ~QormSignals() override;

    // Made on first use and never destroyed.
    static QormSignals *instance();

    void emitSignalMarkerAdded(int id);
    void emitSignalMarkerRemoved(int id);
    void emitSignalMarkerUpdated(int id);
    void emitSignalMarkerInProximity(int id);
    void emitSignalLogAdded(int id);
    void emitSignalLogRemoved(int id);
    void emitSignalLogUpdated(int id);
    void emitSignalSequenceSelectionChanged(const QList<int> &ids);
    void emitSignalTemplateChanged(int id);

signals:
    void signalMarkerAdded(int id);
    void signalMarkerRemoved(int id);
    void signalMarkerUpdated(int id);
    // The marker nearest the play position, or -1.
    void signalMarkerInProximity(int id);
    void signalLogAdded(int id);
    void signalLogRemoved(int id);
    void signalLogUpdated(int id);
    void signalSequenceSelectionChanged(const QList<int> &ids);
    void signalTemplateChanged(int id);

private:
    Q_DISABLE_COPY(QormSignals)
};

#pragma once

#include "app/markers/PredefinedMarkersSettings.h"

#include <QFrame>
#include <QList>

class ModalCalls;
class ShortCutsSandbox;

// The table of predefined markers with its up, down, add and remove buttons: rows are edited in
// place, reordered by the buttons or by dragging, and their shortcuts kept in the sandbox.
class PredefinedMarkersTable : public QFrame
{
    Q_OBJECT
public:
    class PredefinedMarkersTablePrivate;

    explicit PredefinedMarkersTable(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~PredefinedMarkersTable() override;

    void setEditable(bool editable);
    QList<PredefinedMarkerProperties> markerList() const;
    void setMarkerList(const QList<PredefinedMarkerProperties> &list);
    // Must be given before rows are added, removed, moved or edited.
    void setShortCuts(ShortCutsSandbox *sandbox);
    // Removes every row.
    void reset();
    // Warnings and row drags go through these calls; null for real ones.
    void setModalCalls(ModalCalls *calls);

signals:
    void dataChanged();

private:
    PredefinedMarkersTablePrivate *d;
};

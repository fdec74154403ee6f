#pragma once

#include "MarkersModelItemDelegate.h"

#include <QObject>

namespace Markers {

// Carries the delegate's slots; a child of the delegate.
class MarkersModelItemDelegate::MarkersModelItemDelegatePrivate : public QObject
{
    Q_OBJECT

public:
    explicit MarkersModelItemDelegatePrivate(MarkersModelItemDelegate *delegate);

public slots:
    // Commits the sending colour editor, then closes it.
    void commitAndCloseEditor();
    // Commits the editor that sent the change: a custom-field editor commits its widget.
    void emitCommitData();

private:
    MarkersModelItemDelegate *m_delegate;
};

} // namespace Markers

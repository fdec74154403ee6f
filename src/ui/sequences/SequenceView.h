#pragma once

#include "model/sequences/Sequence.h"
#include "ui/widgets/DropIndicatorTableView.h"

class QMenu;

// The table of a sequence's entries, a source and a target of drags, with a context menu to
// remove, open, copy and paste entries.
class SequenceView : public DropIndicatorTableView
{
    Q_OBJECT

public:
    explicit SequenceView(QWidget *parent = nullptr);
    ~SequenceView() override;

    // The menu the context menu would show now; null when it would offer nothing.
    QMenu *buildContextMenu();
    void setMenuCalls(ModalCalls *calls);

    void removeSelectedEntries();
    void openSelectedEntry();
    void copyToClipboard();
    void pasteFromClipboard();

signals:
    void openEntry(const Qorm::SequenceEntry &entry);

private:
    QModelIndexList selectedRows() const;
    void showContextMenu(const QPoint &position);

    ModalCalls *m_menuCalls = nullptr;
};

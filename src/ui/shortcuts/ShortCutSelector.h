#pragma once

#include <QFrame>

class ModalCalls;
class QormToolbar;
class ShortCutsSandbox;
class ShortCutTreeModel;

// Shows one command of a sandbox (picture, name, description and keys), captures a new key,
// adds and removes keys, and marks the command for the toolbar.
class ShortCutSelector : public QFrame
{
    Q_OBJECT
public:
    class ShortCutSelectorPrivate;

    explicit ShortCutSelector(QWidget *parent = nullptr);
    ~ShortCutSelector() override;

    void setCurrentShortCut(const QString &id);
    // Without a toolbar the check box "Show on the toolbar" stays hidden.
    void setToolbar(QormToolbar *toolbar);
    void setShortCutModel(ShortCutTreeModel *model);
    void setShortCuts(ShortCutsSandbox *sandbox);
    // The questions about keys in use go through these calls; null for real message boxes.
    void setModalCalls(ModalCalls *calls);

private:
    ShortCutSelectorPrivate *d;
};

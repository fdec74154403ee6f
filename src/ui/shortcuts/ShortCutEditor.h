#pragma once

#include <QWidget>

class ModalCalls;
class QormToolbar;
class ShortCutsSandbox;

// The settings page of keyboard commands: the tree of commands and the selector of the current
// one, working on a sandbox, so nothing takes effect before the dialog applies it.
class ShortCutEditor : public QWidget
{
    Q_OBJECT
public:
    class ShortCutEditorPrivate;

    explicit ShortCutEditor(QWidget *parent = nullptr);
    ~ShortCutEditor() override;

    // Binds the page to the dialog's sandbox and the application toolbar (null: none) and
    // selects the first command of the first group.
    void initialize(ShortCutsSandbox *sandbox, QormToolbar *toolbar);
    // The questions of the selector go through these calls; null for real message boxes.
    void setModalCalls(ModalCalls *calls);

signals:
    // For the dialog; the page itself never emits it.
    void done();

public slots:
    // Default keys for every command, and none on the toolbar.
    void reset();

private:
    ShortCutEditorPrivate *d;
};

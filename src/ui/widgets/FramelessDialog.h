#pragma once

#include <QDialog>

// A dialog without window frame whose own title widget shows the window title and moves the
// window when dragged. It is always a window of its own: the parent is not passed on.
class FramelessDialog : public QDialog
{
    Q_OBJECT

public:
    class FramelessDialogPrivate;

    explicit FramelessDialog(QWidget *parent = nullptr);
    ~FramelessDialog() override;

    // The caller places the widget in the dialog's layout; a label shows the window title.
    void setTitleUI(QWidget *title);
    QWidget *titleUI() const;

private:
    FramelessDialogPrivate *d;
};

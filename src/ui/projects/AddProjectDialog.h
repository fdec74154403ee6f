#pragma once

#include "ui/widgets/FramelessDialog.h"

// Asks for the name of a new project and checks it against the names of all projects.
class AddProjectDialog : public FramelessDialog
{
    Q_OBJECT

public:
    explicit AddProjectDialog(QWidget *parent = nullptr);

    // The trimmed name when it passes the check, otherwise empty (also while the names of the
    // projects are being read, and when they could not be read: the dialog then says why).
    QString name() const;
    bool isLoading() const;

private slots:
    void onNameEdited(const QString &text);

public:
    class AddProjectDialogPrivate;

private:
    AddProjectDialogPrivate *d;
};

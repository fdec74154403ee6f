#pragma once

#include <QDialog>
#include <QString>

namespace Qorm {
class ProjectData;
}

// The modal dialog that brings an AAF file into a project: the metadata service reads the file,
// the dialog shows what it found, relinked to master clips, with the import's options.
class ModalCalls;

class AafImportDialog : public QDialog
{
public:
    class AafImportDialogPrivate;

    explicit AafImportDialog(QWidget *parent = nullptr);
    ~AafImportDialog() override;

    // Once, before exec(): the reading starts 500 ms later.
    void setAafFile(const QString &path, const Qorm::ProjectData &project);

    // What a drop of an AAF file on a project runs, once the drop has returned: the dialog over
    // the file and the project, run through the calls (the real ones for null), then destroyed.
    static void runImport(const QString &path, const Qorm::ProjectData &project, ModalCalls *calls = nullptr);

    // Escape, the window's close button and Cancel all come here: refused while the import's
    // writes run, so the project is never read back half written.
    void reject() override;

    AafImportDialogPrivate *d;
};

#pragma once

#include <QDialog>
#include <QString>

namespace Qorm {
class ProjectData;
}

// The modal dialog that brings an AAF file into a project: the metadata service reads the file,
// the dialog shows what it found, relinked to master clips, with the import's options.
class AafImportDialog : public QDialog
{
public:
    class AafImportDialogPrivate;

    explicit AafImportDialog(QWidget *parent = nullptr);
    ~AafImportDialog() override;

    // Once, before exec(): the reading starts 500 ms later.
    void setAafFile(const QString &path, const Qorm::ProjectData &project);

    AafImportDialogPrivate *d;
};

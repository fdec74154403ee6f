#pragma once

#include <QString>
#include <QThread>

namespace AafImport {
class AafQormData;
}

// Sends an AAF file's bytes to the metadata service on a thread of its own, so that the
// dialog stays free to show the service's progress while it reads the file.
class AafImportThreadRemote : public QThread
{
public:
    explicit AafImportThreadRemote(const QString &fileName);
    ~AafImportThreadRemote() override;

    // The service's reading, null while none came; owned until taken.
    AafImport::AafQormData *result = nullptr;
    QString fileName;

    // Hands the reading over: the thread no longer owns it. Only after "finished()".
    AafImport::AafQormData *takeResult();

protected:
    void run() override;
};

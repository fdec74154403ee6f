/*
 * Reads the whole AAF file into memory and keeps what the metadata service makes of the bytes in
 * result. With an empty name or a file that does not open, result stays null.
 */
#include "ui/aafdialog/AafImportThreadRemote.h"

#include "LibraryLogging.h"
#include "records/aafimport/AafQormData.h"
#include "services/metadata/QormAPI.h"

#include <QFile>

AafImportThreadRemote::AafImportThreadRemote(const QString &fileName)
    : fileName(fileName)
{
}

AafImportThreadRemote::~AafImportThreadRemote()
{
    delete result;
}

AafImport::AafQormData *AafImportThreadRemote::takeResult()
{
    AafImport::AafQormData *reading = result;
    // Cleared so that the destructor does not delete what the caller now owns.
    result = nullptr;
    return reading;
}

void AafImportThreadRemote::run()
{
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcLibrary) << "Error opening the file";
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    result = QormAPI::readAafData(bytes);
}

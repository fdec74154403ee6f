#pragma once

#include "model/aaf/AafFiles.h"

// The AAF data the servers keep for media files, through the metadata client: stored on the
// metadata service, fetched by resource name from the files service. Installed by the start-up
// beside the drag export, whose stored-AAF files are written from it.
class ServiceAafData : public Qorm::Avid::Aaf::AafDataAccess
{
public:
    QString setAafData(int fileId, const QByteArray &data) override;
    QByteArray getAafData(const QString &resourceName) override;
};

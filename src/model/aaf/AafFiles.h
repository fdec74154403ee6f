#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// The AAF files handed to editing applications on drags: the servers keep AAF data for a
// media file, and these functions fetch it into temporary files and delete those at
// shut-down. The files live in the run's drag folder, which only this user can enter.
namespace Qorm::Avid::Aaf {

// What these functions ask of the metadata service. The service client lives in a library
// above this one and installs an implementation; until then no AAF data is fetched or stored.
class AafDataAccess
{
public:
    virtual ~AafDataAccess();
    // The id of the new AAF data; empty on failure.
    virtual QString setAafData(int fileId, const QByteArray &data) = 0;
    // The bytes of the named AAF resource; empty on failure.
    virtual QByteArray getAafData(const QString &resourceName) = 0;

    // Replaces the installed access (null removes it).
    static void install(std::shared_ptr<AafDataAccess> access);
    static std::shared_ptr<AafDataAccess> installed();
};

// Stores AAF bytes for a media file (its database file id) on the metadata service.
void addFileData(int fileId, const QByteArray &data);
// The AAF bytes of a media file; empty when there are none.
QByteArray getAafData(int fileId);
// Writes the file's AAF bytes to "<name>.ziz.aaf" (the name made safe; "untitled" for an empty
// one) in the private temporary folder and returns its path; empty when no file could be made.
// Each call makes a new file: when the name is taken, "<name>-2.ziz.aaf" and so on. A file is
// made, empty, also when the server has no AAF data for the media file.
QString createAafFile(const QString &name, int fileId);
// The same with the bytes fetched already (getAafData, off the GUI thread): writes only.
QString createAafFile(const QString &name, const QByteArray &data);
// Deletes every file written so far, and the drag folder once nothing else is left in it.
void cleanup();
// The paths written so far, in creation order.
QStringList temporaryFiles();

} // namespace Qorm::Avid::Aaf

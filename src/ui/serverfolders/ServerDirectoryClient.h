#pragma once

#include "util/app/Version.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// How the server directory tree reaches one ingest server: its version, the folders below a path
// of a media space, and making a folder. The ingest server's RPC stub provides the client and
// installs its maker; tests install one over a tree in memory. Every call blocks the caller; a
// failure is thrown as a Failure, which the tree catches and logs.
class ServerDirectoryClient
{
public:
    // One entry of a listing: a folder's name, whether it has sub-folders, and the server's
    // second flag, which the tree keeps and never reads.
    struct Entry
    {
        QString name;
        bool hasSubdirectories = false;
        bool secondFlag = false;
    };

    // What a call threw: the type and the reason of the client's exception.
    class Failure
    {
    public:
        Failure(const QString &type, const QString &reason)
            : m_type(type)
            , m_reason(reason)
        {
        }
        QString type() const { return m_type; }
        QString reason() const { return m_reason; }

    private:
        QString m_type;
        QString m_reason;
    };

    using Maker = std::function<std::unique_ptr<ServerDirectoryClient>()>;

    virtual ~ServerDirectoryClient();

    // Connects to the server and asks its version.
    virtual Version connectToServer(const QString &host, quint16 port) = 0;
    // The folders directly below the path; the mount-point key names the media space.
    virtual QList<Entry> getDirectoryListing(const QString &path, const QString &mountPointKey) = 0;
    // Makes the folder at the path relative to the media space.
    virtual bool makeDirectory(const QString &path, const QString &mountPointKey) = 0;

    // Replaces the installed maker; an empty one removes it.
    static void installMaker(Maker maker);
    // A new client from the installed maker; null without one.
    static std::unique_ptr<ServerDirectoryClient> make();
};

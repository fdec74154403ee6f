#pragma once

// Ingest servers' folders in memory for the server directory tree: each server keeps its folders
// per mount-point key, answers listings and makes folders as the ingest server's remote calls do
// (listing paths arrive with doubled separators, "//a//b/"), and records every call. Installed
// as the directory client maker for as long as it lives.

#include "ui/serverfolders/ServerDirectoryClient.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class MemoryDirectoryServers
{
public:
    struct Server
    {
        // Folder paths relative to the media space ("a", "a/b"), in the order they were made.
        QMap<QString, QStringList> folders; // by mount-point key
        // Folders whose listing entry claims no sub-folders.
        QSet<QString> quiet;
        bool unreachable = false;
        bool listingFails = false;
        bool makingFails = false; // throws
        bool makingRefused = false; // answers false
        Version version = Version(5, 2, 1);
    };

    MemoryDirectoryServers()
    {
        ServerDirectoryClient::installMaker([this] { return std::make_unique<Client>(this); });
    }
    ~MemoryDirectoryServers() { ServerDirectoryClient::installMaker({}); }
    MemoryDirectoryServers(const MemoryDirectoryServers &) = delete;
    MemoryDirectoryServers &operator=(const MemoryDirectoryServers &) = delete;

    Server &server(const QString &host) { return m_servers[host]; }
    // Adds the folder and every folder above it.
    void add(const QString &host, const QString &key, const QString &path)
    {
        QStringList &folders = m_servers[host].folders[key];
        QString sofar;
        for (const QString &part : path.split('/', Qt::SkipEmptyParts)) {
            sofar = sofar.isEmpty() ? part : sofar + '/' + part;
            if (!folders.contains(sofar))
                folders << sofar;
        }
    }

    // "<host> list <path> <key>", "<host> make <path> <key>", "<host> connect <port>".
    QStringList calls;
    int listings() const { return calls.filter(" list ").size(); }

private:
    class Client : public ServerDirectoryClient
    {
    public:
        explicit Client(MemoryDirectoryServers *servers)
            : m_servers(servers)
        {
        }

        Version connectToServer(const QString &host, quint16 port) override
        {
            m_host = host;
            m_servers->calls << QStringLiteral("%1 connect %2").arg(host).arg(port);
            if (m_servers->server(host).unreachable)
                throw Failure(QStringLiteral("QRPC::ConnectFailedException"), QStringLiteral("Connection refused"));
            return m_servers->server(host).version;
        }

        QList<Entry> getDirectoryListing(const QString &path, const QString &key) override
        {
            m_servers->calls << QStringLiteral("%1 list %2 %3").arg(m_host, path, key);
            const Server &server = m_servers->server(m_host);
            if (server.unreachable)
                throw Failure(QStringLiteral("QRPC::NotConnectedException"), QStringLiteral("Not connected"));
            if (server.listingFails)
                throw Failure(QStringLiteral("DirectoryListingException"), QStringLiteral("No such folder"));
            const QString parent = path.split('/', Qt::SkipEmptyParts).join('/');
            const QStringList folders = server.folders.value(key);
            QList<Entry> entries;
            for (const QString &folder : folders) {
                const int slash = folder.lastIndexOf('/');
                if ((slash < 0 ? QString() : folder.left(slash)) != parent)
                    continue;
                Entry entry;
                entry.name = folder.mid(slash + 1);
                bool below = false;
                for (const QString &other : folders)
                    below = below || other.startsWith(folder + '/');
                entry.hasSubdirectories = below && !server.quiet.contains(folder);
                entries << entry;
            }
            return entries;
        }

        bool makeDirectory(const QString &path, const QString &key) override
        {
            m_servers->calls << QStringLiteral("%1 make %2 %3").arg(m_host, path, key);
            Server &server = m_servers->server(m_host);
            if (server.makingFails)
                throw Failure(QStringLiteral("DirectoryCreationException"), QStringLiteral("Permission denied"));
            if (server.makingRefused)
                return false;
            m_servers->add(m_host, key, path);
            return true;
        }

    private:
        MemoryDirectoryServers *m_servers;
        QString m_host;
    };

    QMap<QString, Server> m_servers;
};

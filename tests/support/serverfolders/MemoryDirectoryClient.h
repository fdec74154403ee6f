#pragma once

// Ingest servers' folders in memory for the server directory tree: each server keeps its folders
// per mount-point key, answers listings and makes folders as the ingest server's remote calls do
// (listing paths arrive with doubled separators, "//a//b/"), and records every call when it is
// asked. Answers come from the event loop, after the server's delay; a silent server answers
// nothing and its calls fail after the time-out, as the RPC client's do. Installed as the
// directory client maker for as long as it lives.

#include "services/serverfolders/ServerDirectoryClient.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QPointer>
#include <QTimer>

#include <functional>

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
        int delayMs = 0; // before each answer
        bool silent = false; // every call fails after timeoutMs
        bool held = false; // answers (and a silent server's failures) wait for release()
    };

    // The clients' time-out for a silent server.
    int timeoutMs = 300;

    MemoryDirectoryServers()
    {
        ServerDirectoryClient::installMaker([this] { return std::make_unique<Client>(this); });
    }
    ~MemoryDirectoryServers() { ServerDirectoryClient::installMaker({}); }
    MemoryDirectoryServers(const MemoryDirectoryServers &) = delete;
    MemoryDirectoryServers &operator=(const MemoryDirectoryServers &) = delete;

    Server &server(const QString &host) { return m_servers[host]; }
    // Gives the answers the server holds, from the event loop; it goes on holding later ones
    // while held stays set.
    void release(const QString &host)
    {
        const QList<std::function<void()>> held = m_held.take(host);
        for (const auto &give : held)
            give();
    }
    int heldAnswers(const QString &host) const { return m_held.value(host).size(); }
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

        void connectToServer(const QString &host, quint16 port, const Done<Version> &done) override
        {
            m_host = host;
            m_servers->calls << QStringLiteral("%1 connect %2").arg(host).arg(port);
            const Server &server = m_servers->server(host);
            if (server.unreachable)
                answer(done,
                    Answer<Version>::failed(
                        {QStringLiteral("QRPC::ConnectFailedException"), QStringLiteral("Connection refused")}));
            else
                answer(done, Answer<Version>::of(server.version));
        }

        void getDirectoryListing(const QString &path, const QString &key, const Done<QList<Entry>> &done) override
        {
            m_servers->calls << QStringLiteral("%1 list %2 %3").arg(m_host, path, key);
            const Server &server = m_servers->server(m_host);
            if (server.unreachable) {
                answer(done,
                    Answer<QList<Entry>>::failed(
                        {QStringLiteral("QRPC::NotConnectedException"), QStringLiteral("Not connected")}));
                return;
            }
            if (server.listingFails) {
                answer(done,
                    Answer<QList<Entry>>::failed(
                        {QStringLiteral("DirectoryListingException"), QStringLiteral("No such folder")}));
                return;
            }
            // Read when asked, as the server would.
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
            answer(done, Answer<QList<Entry>>::of(entries));
        }

        void makeDirectory(const QString &path, const QString &key, const Done<bool> &done) override
        {
            m_servers->calls << QStringLiteral("%1 make %2 %3").arg(m_host, path, key);
            Server &server = m_servers->server(m_host);
            if (server.makingFails) {
                answer(done,
                    Answer<bool>::failed(
                        {QStringLiteral("DirectoryCreationException"), QStringLiteral("Permission denied")}));
                return;
            }
            if (server.makingRefused) {
                answer(done, Answer<bool>::of(false));
                return;
            }
            if (!server.silent)
                m_servers->add(m_host, key, path);
            answer(done, Answer<bool>::of(true));
        }

    private:
        // Later, from the event loop; a silent server's call fails after the time-out instead.
        template<typename Value>
        void answer(const Done<Value> &done, const Answer<Value> &value)
        {
            const Server &server = m_servers->server(m_host);
            if (server.held) {
                QPointer<QObject> context(&m_context);
                const bool silent = server.silent;
                m_servers->m_held[m_host] << [context, done, value, silent] {
                    if (!context)
                        return;
                    QTimer::singleShot(0, context, [done, value, silent] {
                        done(silent ? Answer<Value>::failed(
                                 {QStringLiteral("QRPC::TimeoutException"), QStringLiteral("timed out")})
                                    : value);
                    });
                };
                return;
            }
            if (server.silent) {
                QTimer::singleShot(m_servers->timeoutMs, &m_context, [done] {
                    done(
                        Answer<Value>::failed({QStringLiteral("QRPC::TimeoutException"), QStringLiteral("timed out")}));
                });
                return;
            }
            QTimer::singleShot(server.delayMs, &m_context, [done, value] { done(value); });
        }

        MemoryDirectoryServers *m_servers;
        QString m_host;
        // Answers not given when the client goes are dropped with it.
        QObject m_context;
    };

    QMap<QString, Server> m_servers;
    QMap<QString, QList<std::function<void()>>> m_held;
};

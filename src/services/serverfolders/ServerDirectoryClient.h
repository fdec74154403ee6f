#pragma once

#include "util/app/Version.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// How the server directory tree reaches one ingest server: its version, the folders below a path
// of a media space, and making a folder. The ingest server's RPC stub provides the client and
// installs its maker; tests install one over a tree in memory. No call waits: each returns at
// once and its answer comes later from the calling thread's event loop, never inside the call,
// and never after the client is deleted. A failure comes as a Failure, which the tree logs.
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

    // What a call failed with: the type and the reason of the client's exception.
    class Failure
    {
    public:
        Failure() = default;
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

    // A call's answer: its value, or the failure.
    template<typename Value>
    struct Answer
    {
        static Answer of(Value value) { return Answer {std::move(value), false, Failure()}; }
        static Answer failed(Failure failure) { return Answer {Value {}, true, std::move(failure)}; }
        bool ok() const { return !hasFailed; }

        Value value {};
        bool hasFailed = false;
        Failure failure;
    };
    template<typename Value>
    using Done = std::function<void(const Answer<Value> &answer)>;

    using Maker = std::function<std::unique_ptr<ServerDirectoryClient>()>;

    virtual ~ServerDirectoryClient();

    // Connects to the server and asks its version.
    virtual void connectToServer(const QString &host, quint16 port, const Done<Version> &done) = 0;
    // The folders directly below the path; the mount-point key names the media space.
    virtual void getDirectoryListing(const QString &path, const QString &mountPointKey, const Done<QList<Entry>> &done)
        = 0;
    // Makes the folder at the path relative to the media space.
    virtual void makeDirectory(const QString &path, const QString &mountPointKey, const Done<bool> &done) = 0;

    // Replaces the installed maker; an empty one removes it.
    static void installMaker(Maker maker);
    // A new client from the installed maker; null without one.
    static std::unique_ptr<ServerDirectoryClient> make();
};

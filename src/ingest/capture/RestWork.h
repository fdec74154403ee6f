#pragma once

// The capture's REST requests made on the thread pool, their answers taken on the GUI thread.

#include "ingest/client/JSONClient.h"
#include "ingest/servers/Server.h"
#include "model/users/User.h"
#include "records/users/UserAndGroupData.h"

#include <QFutureWatcher>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QtConcurrent>

#include <functional>
#include <memory>

namespace Ingest {

// What a worker needs to reach the server as the user: read on the GUI thread.
struct RestTarget
{
    QHostAddress host;
    QString userName;
    QString password;

    explicit RestTarget(Server *server)
        : host(server->host())
        , userName(User::current().userName())
        , password(User::current().password())
    {
    }
    std::unique_ptr<JSONClient> client() const
    {
        return std::make_unique<JSONClient>(host, userName, password, IngestServer);
    }
};

// Runs work on the thread pool and hands its result to then on context's thread; nothing is
// handed once context is gone (the work runs to its end on copies of its data).
template<typename Result>
void offThread(QObject *context, std::function<Result()> work, std::function<void(const Result &)> then)
{
    auto *watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, then] {
        watcher->deleteLater();
        then(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace Ingest

#pragma once

// A stand-in of the scan service, routed on a TestHttp::Server under "/scan" (127.0.0.1 only):
// "POST /scan/asset" and "POST /scan/mediaspace" answer {"scan_id": <new id>} for a JSON map
// naming its files or spaces, and "POST /scan/mediaspace/stop" answers {} for one naming its
// spaces; a body of another shape gets 400. It records every POST (path and JSON body) and can
// answer a status of the test's choosing instead.
//
//     TestScan::Service scan; // first: the server's thread answers through it until it stops
//     TestHttp::Server server;
//     scan.attach(server);
//     QVERIFY(server.start());

#include "TestHttpServer.h"

#include <QList>
#include <QMutex>
#include <QUuid>
#include <QVariantMap>

namespace TestScan {

struct Post
{
    QString path;
    QVariantMap body;
};

class Service
{
public:
    // Call before start().
    void attach(TestHttp::Server &server);

    // Every request answers this status when not 0.
    void setStatus(int status);
    QList<Post> posts() const;
    QList<QUuid> scanIDs() const;

private:
    TestHttp::Reply answer(const TestHttp::Request &request, const char *listKey, bool withID);

    mutable QMutex m_mutex;
    QList<Post> m_posts;
    QList<QUuid> m_ids;
    int m_status = 0;
};

} // namespace TestScan

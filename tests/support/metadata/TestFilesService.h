#pragma once

// The files HTTP service for the metadata client's tests: plain HTTP on 127.0.0.1, resource
// files at their relative paths ("/images/images-ef/<name>"). With a metadata service to
// serve, the pictures and AAF files uploaded there can be fetched here.

#include "TestHttpServer.h"

#include "util/resourcefiles/ResourceLocation.h"

#include <QMap>
#include <QMutex>

#include <atomic>

class TestMetadataService;

class TestFilesService
{
public:
    explicit TestFilesService(const TestMetadataService *stored = nullptr);

    bool start();
    quint16 port() const { return m_server.port(); }
    TestHttp::Server &server() { return m_server; }

    void putFile(ResourceLocation::ResourceType type, const QString &name, const QByteArray &data);
    // Every reply comes this much later; silent, none comes.
    void setReplyDelay(int milliseconds) { m_replyDelay.store(milliseconds); }
    void setSilent(bool silent) { m_silent.store(silent); }

private:
    TestHttp::Reply handle(const TestHttp::Request &request) const;

    TestHttp::Server m_server;
    const TestMetadataService *m_stored;
    mutable QMutex m_mutex;
    QMap<QString, QByteArray> m_files; // by relative path
    std::atomic<int> m_replyDelay {0};
    std::atomic<bool> m_silent {false};
};

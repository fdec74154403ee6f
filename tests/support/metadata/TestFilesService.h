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

    // How file bodies are sent, as a files server that is slow, lacks the file or fails mid-body.
    enum class Mode {
        Normal,
        Slow, // the body at slowBytesPerSecond
        NotFound, // 404 with an error page for every file
        Cut, // the head and half the body, then the connection closes
    };
    void setMode(Mode mode) { m_mode.store(mode); }
    void setSlowBytesPerSecond(qint64 bytesPerSecond) { m_slowBytesPerSecond.store(bytesPerSecond); }
    // A large file made as it is sent (byte i is i % 251), never held whole.
    void putStreamedFile(ResourceLocation::ResourceType type, const QString &name, qint64 size);
    static QByteArray streamedBytes(qint64 offset, qint64 count);

private:
    TestHttp::Reply handle(const TestHttp::Request &request) const;

    TestHttp::Server m_server;
    const TestMetadataService *m_stored;
    mutable QMutex m_mutex;
    QMap<QString, QByteArray> m_files; // by relative path
    QMap<QString, qint64> m_streamed; // sizes by relative path
    std::atomic<Mode> m_mode {Mode::Normal};
    std::atomic<qint64> m_slowBytesPerSecond {64 * 1024};
    std::atomic<int> m_replyDelay {0};
    std::atomic<bool> m_silent {false};
};

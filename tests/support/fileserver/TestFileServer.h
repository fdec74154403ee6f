#pragma once

// A stand-in of the file server that serves proxy files, on the HTTP stand-in (127.0.0.1 only):
// "/proxy/<name>" answers HEAD with "Content-Length" and GET with one "Range" with 206 and
// "Content-Range". Every answer carries the file's "ETag" and "Last-Modified", which change
// whenever the file does, and a GET whose "If-Range" no longer matches them gets 200 with the
// whole file, as real file servers do. Files come from a folder, from memory, or are generated
// from their offsets
// (a 1 GB proxy without a 1 GB file). Bodies are streamed as the connection takes them, as a real
// file server sends them, never made whole in memory. It counts what it is asked and what it
// sends, and has switches for the faults of real servers.
//
//     TestHttp::FileServer files;
//     QVERIFY(files.start());
//     files.addGenerated("big.mov", qint64(1) << 30);
//     ... read files.url("big.mov") ...
//     QCOMPARE(files.getCount(), 3);

#include "TestHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace TestHttp {

// The bytes of a generated file from an offset on: a function of the offset alone, so that any
// range of any size can be made and checked.
QByteArray generatedBytes(qint64 offset, qint64 count);

class FileServerPrivate;

class FileServer
{
public:
    struct Faults
    {
        enum class ContentRange {
            Exact, // "bytes first-last/size"
            Missing, // no "Content-Range" at all
            UnknownTotal, // "bytes first-last/*"
        };

        int delayMs = 0; // every answer this much later
        qint64 bytesPerSecond = 0; // bodies no faster than this (0: at once)
        bool stall = false; // GETs are never answered
        qint64 stallFrom = -1; // GETs of ranges that start here or later are never answered
        bool cutMidBody = false; // GETs: half the body, then the connection closes
        bool wrongContentRange = false; // GETs: the range sent one byte on, and named so
        bool rangeNotSatisfiable = false; // GETs: 416
        int serverError = 0; // GETs answer with this status (500, 503 ...)
        int headError = 0; // HEADs answer with this status
        bool ignoreRange = false; // GETs: 200 with the whole file
        ContentRange contentRange = ContentRange::Exact;
        qint64 growBy = 0; // every file grows by this many bytes after each answer
        bool noETag = false; // answers carry no "ETag"
        bool noLastModified = false; // answers carry no "Last-Modified"
        bool ignoreIfRange = false; // GETs: ranges are sent whatever "If-Range" says
    };

    FileServer();
    ~FileServer();
    FileServer(const FileServer &) = delete;
    FileServer &operator=(const FileServer &) = delete;

    bool start();
    void stop();
    QString errorString() const;
    Server &http();
    quint16 port() const;
    // "http://127.0.0.1:<port>/proxy/<name>".
    QString url(const QString &name) const;

    // The folder's files by name (read at each request); files added here come first.
    void serveFolder(const QString &folder);
    void addFile(const QString &name, const QByteArray &content);
    void addGenerated(const QString &name, qint64 size);
    void removeFile(const QString &name);
    // The validators the file's answers carry now (quoted; an HTTP date); empty when none.
    QByteArray etag(const QString &name) const;
    QByteArray lastModified(const QString &name) const;
    // What the file holds now (a generated file's bytes are made); empty when there is none.
    QByteArray content(const QString &name) const;
    qint64 size(const QString &name) const; // -1 when there is none

    void setFaults(const Faults &faults);
    Faults faults() const;

    // Counted since the start or the last resetCounts().
    int headCount() const;
    int getCount() const;
    qint64 bodyBytes() const; // bytes of the GET bodies sent
    QList<QByteArray> ranges() const; // the "Range" of each GET, in order ("" for none)
    void resetCounts();

private:
    std::unique_ptr<FileServerPrivate> d;
};

} // namespace TestHttp

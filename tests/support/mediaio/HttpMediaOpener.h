#pragma once

// Media URLs over HTTP for the tests that read through the program's URL opener: a random-access
// device over range requests (HEAD for the size, one GET with a "Range" per read), and an opener
// that serves "http" URLs with it and local files as the plain opener does. The URLs it was asked
// for are recorded.

#include "media/clipfiles/ClipFiles.h"
#include "media/readers/Container.h"
#include "media/readers/UrlOpener.h"
#include "util/filetypes/FileType.h"

#include <QIODevice>
#include <QList>
#include <QUrl>

#include <memory>

class SyncHttp;

namespace TestHttp {
class Server;
}

namespace TestMedia {

// Serves the folder's files under "/media/" as a file server does: HEAD for the size, GET with
// ranges; 404 for a file that is not there.
void serveFolder(TestHttp::Server &server, const QString &folder);
// The URL of a file of the folder: its local URL, or the server's.
QUrl mediaUrl(const TestHttp::Server &server, const QString &folder, const QString &name, bool http);
// The "http" column of a test that runs over a local file and over the server.
void addLocalAndHttpRows();
// The clip of one file of the given type.
Media::ClipFiles clipOf(const QUrl &url, const Util::FileType &type);
// The container the factory makes for that clip, initialised; null when either fails.
std::unique_ptr<Media::Container> openedContainer(const QUrl &url, const Util::FileType &type);

class HttpRangeDevice : public QIODevice
{
    Q_OBJECT

public:
    explicit HttpRangeDevice(const QUrl &url);
    ~HttpRangeDevice() override;

    // Fails (with the error text) when the server gives no size.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    // Reads asked of the server so far.
    int rangeRequests() const { return m_rangeRequests; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QUrl m_url;
    std::unique_ptr<SyncHttp> m_http;
    qint64 m_size = -1;
    int m_rangeRequests = 0;
};

class HttpUrlOpener : public Media::UrlOpener
{
public:
    QIODevice *createDevice(const QUrl &url) override;

    QList<QUrl> asked;
};

} // namespace TestMedia

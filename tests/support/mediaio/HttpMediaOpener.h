#pragma once

// Media URLs over HTTP for the tests that read through the program's URL opener: a random-access
// device over range requests (HEAD for the size, one GET with a "Range" per read), and an opener
// that serves "http" URLs with it and local files as the plain opener does. The URLs it was asked
// for are recorded.

#include "media/readers/UrlOpener.h"

#include <QIODevice>
#include <QList>
#include <QUrl>

#include <memory>

class SyncHttp;

namespace TestMedia {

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

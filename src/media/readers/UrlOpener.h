#pragma once

class QIODevice;
class QUrl;

namespace Media {

// Opens the media files of a clip. The plain opener serves local files only; the application
// installs one that also serves proxy URLs, and every container opens its files through the
// one installed on Container.
class UrlOpener
{
public:
    UrlOpener() = default;
    virtual ~UrlOpener();

    // An open read-only device owned by the caller, or null.
    virtual QIODevice *createAndOpenDevice(const QUrl &url);
    // An unopened device owned by the caller, or null when the URL cannot be served.
    virtual QIODevice *createDevice(const QUrl &url);

private:
    UrlOpener(const UrlOpener &) = delete;
    UrlOpener &operator=(const UrlOpener &) = delete;
};

} // namespace Media

#pragma once

// A stand-in for the program's URL opener that serves files from memory: each URL given bytes
// opens as a read-only buffer of them; any other URL opens as the plain opener would (local
// files), unless only memory is asked for.

#include "media/readers/UrlOpener.h"

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QUrl>

namespace Fakes {

class MemoryUrlOpener : public Media::UrlOpener
{
public:
    explicit MemoryUrlOpener(bool memoryOnly = false)
        : m_memoryOnly(memoryOnly)
    {
    }

    void serve(const QUrl &url, const QByteArray &bytes) { m_files.insert(url, bytes); }
    // How many devices were opened for the URL.
    int opened(const QUrl &url) const { return m_opened.value(url); }

    QIODevice *createAndOpenDevice(const QUrl &url) override
    {
        if (!m_files.contains(url))
            return m_memoryOnly ? nullptr : Media::UrlOpener::createAndOpenDevice(url);
        ++m_opened[url];
        auto *buffer = new QBuffer;
        buffer->setData(m_files.value(url));
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
    QIODevice *createDevice(const QUrl &url) override
    {
        if (!m_files.contains(url))
            return m_memoryOnly ? nullptr : Media::UrlOpener::createDevice(url);
        auto *buffer = new QBuffer;
        buffer->setData(m_files.value(url));
        return buffer;
    }

private:
    bool m_memoryOnly;
    QHash<QUrl, QByteArray> m_files;
    QHash<QUrl, int> m_opened;
};

} // namespace Fakes

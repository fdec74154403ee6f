#pragma once

#include "media/mxf/Key.h"
#include "media/mxf/KeyValue.h"

#include <QByteArray>
#include <QList>

#include <memory>

class QIODevice;

namespace Mxf {

class Parser;

// An MXF file as a sequence of KLV items: what the rest of the MXF reader holds. The device is
// not owned and must outlive the file; the items it returns are usable while the file lives.
class File
{
public:
    explicit File(QIODevice *device);
    virtual ~File();

    KeyValue firstKeyValue();
    KeyValue nextKeyValue();
    KeyValue keyValueAt(long long offset);
    KeyValue keyValueAtNoFiller(long long offset);
    KeyValue randomIndexPack();
    // The bytes of a range; empty when the device does not hold them all.
    QByteArray data(long long offset, long long length);
    // The device's size when the file was made.
    long long fileSize() const { return m_fileSize; }
    void setNextKeyStart(const long long &offset);
    long long reverseFindKey(QList<Key> keys);

    Parser *parser() const { return m_parser.get(); }

private:
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    long long m_fileSize;
    std::unique_ptr<Parser> m_parser;
};

} // namespace Mxf

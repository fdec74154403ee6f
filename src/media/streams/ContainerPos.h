#pragma once

#include <QMetaType>
#include <QUrl>

class QDataStream;
class QDebug;

namespace Media {

// Where a stream lies: the container file and the stream's index in it.
class ContainerPos
{
public:
    ContainerPos() = default;
    ContainerPos(const QUrl &file, int streamIndex);

    QUrl file() const { return m_file; }
    int streamIndex() const { return m_streamIndex; }
    // A valid URL and an index of 0 or more.
    bool isValid() const { return m_file.isValid() && m_streamIndex >= 0; }

private:
    QUrl m_file;
    qint32 m_streamIndex = -1;
};

QDebug operator<<(QDebug debug, const ContainerPos &pos);
QDataStream &operator<<(QDataStream &stream, const ContainerPos &pos);
QDataStream &operator>>(QDataStream &stream, ContainerPos &pos);

} // namespace Media

Q_DECLARE_METATYPE(Media::ContainerPos)

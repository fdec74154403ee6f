#pragma once

#include <QHostAddress>
#include <QMetaType>
#include <QVariant>

class QDataStream;
class QDebug;

// Where a capture's live preview is served: the preview server's address and its video and
// audio ports. Usable only with an address and both ports non-zero.
class PreviewDescription
{
public:
    PreviewDescription() = default;
    PreviewDescription(const QHostAddress &host, quint16 videoPort, quint16 audioPort);

    // "server", "video_port" and "audio_port".
    QVariant toJSON() const;
    // Never fails: a text that is no address gives the null address, an absent port 0, and a
    // port keeps its low 16 bits.
    static PreviewDescription fromJSON(const QVariant &value);

    bool isValid() const { return !host.isNull() && videoPort != 0 && audioPort != 0; }

    bool operator==(const PreviewDescription &other) const;
    bool operator!=(const PreviewDescription &other) const { return !(*this == other); }

    QHostAddress host;
    quint16 videoPort = 65535;
    quint16 audioPort = 65535;
};

// The address, then both ports in 16 bits.
QDataStream &operator<<(QDataStream &stream, const PreviewDescription &description);
QDataStream &operator>>(QDataStream &stream, PreviewDescription &description);
QDebug operator<<(QDebug debug, const PreviewDescription &description);

Q_DECLARE_METATYPE(PreviewDescription)

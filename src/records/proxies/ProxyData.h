#pragma once

#include "media/core/DecimationFactor.h"
#include "media/core/FrameSize.h"
#include "media/encodings/Quality.h"
#include "media/encodings/VideoEncoding.h"
#include "media/streams/ProxyQuality.h"
#include "util/core/Maybe.h"
#include "util/qorm/Wrapper.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

class QDataStream;
class QDebug;

namespace Qorm {

// One proxy variant the system can make of a clip: its resolution class ("SD", "HD",
// "Ultra HD", "8k"), the key naming the variant, its use, quality preset, picture size as a
// decimation of the source, video codec and, for the custom quality, explicit bit rates.
class ProxyData
{
public:
    static const quint64 maximumVideoBitRate;
    static const QList<int> supportedAACBitRates_bps;
    static const QList<int> supportedAACBitRates_kbps;

    ProxyData();

    QString key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    Media::Quality quality() const { return m_quality; }
    void setQuality(Media::Quality quality) { m_quality = quality; }
    Media::DecimationFactor size() const { return m_size; }
    void setSize(Media::DecimationFactor size) { m_size = size; }
    Media::ProxyType type() const { return m_type; }
    void setType(Media::ProxyType type) { m_type = type; }
    Media::VideoEncoding videoCodec() const { return m_videoCodec; }
    void setVideoCodec(const Media::VideoEncoding &codec) { m_videoCodec = codec; }
    // 0 makes a bit rate absent.
    Maybe<quint64> bitRate() const { return m_bitRate; }
    void setBitRate(quint64 bitRate);
    void setBitRateDefault(quint64 bitRate);
    Maybe<quint64> audioBitRate() const { return m_audioBitRate; }
    void setAudioBitRate(quint64 bitRate);
    Maybe<QString> profile() const { return m_profile; }
    void setProfile(const QString &profile) { m_profile.set(profile); }

    // QuickTime for editing proxies, MP4 otherwise.
    Wrapper wrapper() const;
    QList<Media::DecimationFactor> sizes() const;
    QList<Media::VideoEncoding> codecs() const;

    bool isValid() const;
    // The reason receives the first failure's message; untouched on success.
    bool isValid(QString &reason) const;

    QVariant toJSON() const;
    // Merges into the record; the bit rates and the profile are always reset. Always true.
    bool fromJSON(const QVariant &value);

    // By quality, size, name and bit rate.
    bool operator==(const ProxyData &other) const;
    bool operator!=(const ProxyData &other) const { return !(*this == other); }

    // The variant for a source picture: the largest class that fits the frame and has a valid
    // entry, else the "SD" entry (valid or not), conformed to the frame.
    static ProxyData selectBest(const QList<ProxyData> &list, const Media::FrameSize &frameSize);
    // A copy whose size suits the source picture.
    static ProxyData conform(ProxyData variant, const Media::FrameSize &frameSize);
    static ProxyData findByKey(const QList<ProxyData> &list, const QString &key);
    static QList<ProxyData> filterByType(const QList<ProxyData> &list, Media::ProxyType type);

private:
    QString m_key;
    QString m_name;
    Media::Quality m_quality = Media::QualityMedium;
    Media::DecimationFactor m_size = Media::DecimationFull;
    Media::ProxyType m_type = Media::ProxyTypeNone;
    Media::VideoEncoding m_videoCodec;
    Maybe<quint64> m_bitRate;
    Maybe<quint64> m_bitRateDefault;
    Maybe<QString> m_profile;
    Maybe<quint64> m_audioBitRate;
};

// A bit rate as display text: "5 Mbps", "96.5 Kbps".
QString bitRateText(quint64 bitsPerSecond);
// The well-known variant keys with their class name and use.
QMap<QString, QPair<QString, Media::ProxyType>> proxyDataKeyMap();

// Name, quality, size and bit rate only.
QDataStream &operator<<(QDataStream &stream, const ProxyData &proxy);
QDataStream &operator>>(QDataStream &stream, ProxyData &proxy);
QDebug operator<<(QDebug debug, const ProxyData &proxy);

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::ProxyData)

#pragma once

#include "media/audio/AudioEncoding.h"
#include "media/core/FrameFormat.h"
#include "media/core/FrameRate.h"
#include "media/encodings/VideoEncoding.h"
#include "util/qorm/Wrapper.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

class QDataStream;
class QDebug;

namespace Ingest {

// One file format a server can record to: a format of one of its recording plug-ins, with its
// display name, wrapper, video or audio encoding, rate and five flags. Settings keep the chosen
// formats; the server's lists come as JSON and over the RPC connection.
class OutputFormat
{
public:
    OutputFormat() = default;
    OutputFormat(const QString &pluginID, const QString &formatID, const QString &username,
        const Media::VideoEncoding &encoding, const Media::FrameRate &rate, bool proxy, bool userVisible,
        bool supportsZDW, bool isRewrapPseudoFormat, bool canRewrapTo, Qorm::Wrapper wrapper);
    OutputFormat(const QString &pluginID, const QString &formatID, const QString &username,
        const Media::AudioEncoding &audioEncoding, bool proxy, bool userVisible, bool supportsZDW,
        bool isRewrapPseudoFormat, bool canRewrapTo, Qorm::Wrapper wrapper);

    QString pluginID() const { return m_pluginID; }
    QString formatID() const { return m_formatID; }
    // The display name.
    QString username() const { return m_username; }
    Media::VideoEncoding encoding() const { return m_encoding; }
    Media::AudioEncoding audioEncoding() const { return m_audioEncoding; }
    // Null: any rate.
    Media::FrameRate rate() const { return m_rate; }
    bool proxy() const { return m_proxy; }
    bool userVisible() const { return m_userVisible; }
    bool supportsZDW() const { return m_supportsZDW; }
    // The entry stands for rewrapping the source as it is, not for an encoding.
    bool isRewrapPseudoFormat() const { return m_isRewrapPseudoFormat; }
    bool canRewrapTo() const { return m_canRewrapTo; }
    Qorm::Wrapper wrapper() const { return m_wrapper; }

    bool isValid() const { return !m_pluginID.isEmpty() && !m_formatID.isEmpty(); }
    // The same plug-in and format ids.
    bool operator==(const OutputFormat &other) const
    {
        return m_pluginID == other.m_pluginID && m_formatID == other.m_formatID;
    }
    bool operator!=(const OutputFormat &other) const { return !(*this == other); }

    bool isAudioOnly() const { return m_wrapper == Qorm::WAV; }
    // The rewrap pseudo-format's 0-by-0 frame, else the encoding's.
    Media::FrameFormat frameFormat() const;
    Media::FrameFormat rewrapFrameFormat() const;
    Media::FrameFormat normalFrameFormat() const;
    // Visible, and audio-only, or of the source's rate, or of any rate.
    bool isSuitable(const Media::FrameFormat &sourceFormat) const;
    // 8 for MXF formats whose name gives a sampling ("4:2:2"), else 24.
    int maxAudioChannels() const;

    QVariant toJSON() const;
    // Always true.
    bool fromJSON(const QVariant &value);
    QDataStream &fromDataStream(QDataStream &stream);

    // The first with the same ids, else the first with the same plug-in, display name and
    // wrapper; an invalid format when none.
    static OutputFormat matchingFormat(const QList<OutputFormat> &formats, const OutputFormat &format);
    // Keep formats without a frame size and those at least (at most) the height.
    static QList<OutputFormat> filterOutCodecsLessThan(const QList<OutputFormat> &formats, int height);
    static QList<OutputFormat> filterOutCodecsGreaterThan(const QList<OutputFormat> &formats, int height);
    static QList<OutputFormat> filterOutProgressiveCodecs(const QList<OutputFormat> &formats);
    static QList<OutputFormat> filterOutInterlacedCodecs(const QList<OutputFormat> &formats);
    static QList<OutputFormat> filterOutRewrapCodecs(const QList<OutputFormat> &formats);

private:
    QString m_pluginID;
    QString m_formatID;
    QString m_username;
    Media::VideoEncoding m_encoding;
    Media::AudioEncoding m_audioEncoding = Media::AudioEncoding::unknown();
    Media::FrameRate m_rate;
    bool m_proxy = false;
    bool m_userVisible = true;
    bool m_supportsZDW = false;
    bool m_isRewrapPseudoFormat = false;
    bool m_canRewrapTo = false;
    Qorm::Wrapper m_wrapper = Qorm::Other;
};

// Three texts, the two encodings, the rate, the five flags, the wrapper.
QDataStream &operator<<(QDataStream &stream, const OutputFormat &format);
QDataStream &operator>>(QDataStream &stream, OutputFormat &format);
QDebug operator<<(QDebug debug, const OutputFormat &format);

} // namespace Ingest

Q_DECLARE_METATYPE(Ingest::OutputFormat)

/*
 * Decodes compressed audio with libavcodec so that tests can hold another decoder's samples
 * against it. The constructor opens the codec and allocates one frame and one packet, which
 * decode() reuses on each call. Callers check isOpen() before they decode.
 */
#pragma once

// libavcodec's audio decoders as the reference: one packet in, signed 16-bit or 32-bit
// interleaved samples out, as 16-bit values (the top 16 bits of 32-bit output).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <QByteArray>
#include <QVector>

class AvDecoder
{
public:
    AvDecoder(AVCodecID id, int sampleRate, int channels)
    {
        const AVCodec *codec = avcodec_find_decoder(id);
        m_context = avcodec_alloc_context3(codec);
        m_context->sample_rate = sampleRate;
#if LIBAVCODEC_VERSION_MAJOR >= 59
        av_channel_layout_default(&m_context->ch_layout, channels);
#else
        m_context->channels = channels;
#endif
        m_ok = avcodec_open2(m_context, codec, nullptr) == 0;
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
    }
    ~AvDecoder()
    {
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_context);
    }
    // The raw pointers are owned here, so a copy would free them a second time.
    AvDecoder(const AvDecoder &) = delete;
    AvDecoder &operator=(const AvDecoder &) = delete;

    bool isOpen() const
    {
        return m_ok;
    }

    QVector<qint16> decode(const QByteArray &bytes)
    {
        QVector<qint16> samples;
        if (av_new_packet(m_packet, bytes.size()) != 0)
            return samples;
        // av_new_packet() allocates the zeroed padding libavcodec wants after the data, hence the
        // copy.
        memcpy(m_packet->data, bytes.constData(), size_t(bytes.size()));
        if (avcodec_send_packet(m_context, m_packet) == 0) {
            while (avcodec_receive_frame(m_context, m_frame) == 0) {
                // nb_samples counts samples per channel, so the interleaved total is that times
                // the channels.
                const int count = m_frame->nb_samples * channelCount();
                for (int i = 0; i < count; ++i) {
                    // Output that is not S16 is read as packed 32-bit: 0x12345600 gives 0x1234.
                    if (m_frame->format == AV_SAMPLE_FMT_S16)
                        samples << reinterpret_cast<const qint16 *>(m_frame->data[0])[i];
                    else
                        samples << qint16(reinterpret_cast<const qint32 *>(m_frame->data[0])[i] >> 16);
                }
                av_frame_unref(m_frame);
            }
        }
        av_packet_unref(m_packet);
        return samples;
    }

private:
    // Reads the received frame, so it must be called before av_frame_unref() resets it.
    int channelCount() const
    {
#if LIBAVCODEC_VERSION_MAJOR >= 59
        return m_frame->ch_layout.nb_channels;
#else
        return m_frame->channels;
#endif
    }

    AVCodecContext *m_context = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    bool m_ok = false;
};

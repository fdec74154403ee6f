#pragma once

// A frame input over frames made in memory: tiny pictures and, when asked, 16-bit stereo
// sound whose samples the test chooses. It keeps every picture and sound block alive while it
// lives, so the frames it hands out stay valid, and it records the seeks it was asked for.

#include "media/audio/OwnedInterleavedAudio.h"
#include "media/pictures/OwnedPicture.h"
#include "playback/inputs/FrameInput.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QVector>

class ScriptedFrameInput : public FrameInput
{
public:
    // Frames with pictures unless told otherwise; sound of sampleSets sample sets per frame
    // and `channels` channels (0: none).
    explicit ScriptedFrameInput(int frames, int channels = 0, int sampleSets = 4)
    {
        for (int i = 0; i < frames; ++i) {
            Entry entry;
            entry.picture = Media::OwnedPicture(Media::FrameFormat::PackingYUV422P,
                Media::FrameFormat::DominanceProgressive, Media::FrameFormat::PhysicalDominanceUndefined,
                Media::FrameGeometry::simple(4, 2), Media::ColorTable());
            if (channels > 0) {
                entry.audio = Media::OwnedInterleavedAudio(
                    Media::AudioSpec(Media::AudioPacking::le16(), 48000, channels), sampleSets);
                for (int s = 0; s < sampleSets; ++s)
                    for (int c = 0; c < channels; ++c)
                        entry.audio.audioRef().setSample(s, c, 1000);
            }
            m_entries << entry;
        }
    }

    int frameCount() const override { return m_entries.size(); }
    int pos() const override
    {
        QMutexLocker lock(&m_lock);
        return m_pos;
    }
    bool seek(int frame) override
    {
        QMutexLocker lock(&m_lock);
        m_seeks << frame;
        if (frame < 0 || frame >= m_entries.size())
            return false;
        m_pos = frame;
        return true;
    }
    Media::Frame getFrame() override
    {
        QMutexLocker lock(&m_lock);
        ++m_reads;
        if (m_pos < 0 || m_pos >= m_entries.size())
            return Media::Frame();
        const Entry &entry = m_entries[m_pos];
        if (entry.empty)
            return Media::Frame(Media::Picture(), entry.audio.audio(), Media::Data());
        return Media::Frame(entry.picture.picture(), entry.audio.audio(), Media::Data());
    }
    void refresh() override { }

    // The samples of one frame's channel.
    void setSamples(int frame, int channel, const QVector<qint16> &samples)
    {
        Media::InterleavedAudio &audio = m_entries[frame].audio.audioRef();
        for (int s = 0; s < samples.size() && s < audio.sampleSetCount(); ++s)
            audio.setSample(s, channel, samples[s]);
    }
    qint16 sample(int frame, int sampleSet, int channel) const
    {
        return m_entries[frame].audio.audio().getSample(sampleSet, channel);
    }
    void setEmpty(int frame) { m_entries[frame].empty = true; }
    QList<int> seeks() const
    {
        QMutexLocker lock(&m_lock);
        return m_seeks;
    }
    int reads() const
    {
        QMutexLocker lock(&m_lock);
        return m_reads;
    }

private:
    struct Entry
    {
        Media::OwnedPicture picture;
        Media::OwnedInterleavedAudio audio;
        bool empty = false;
    };
    QVector<Entry> m_entries;
    mutable QMutex m_lock;
    int m_pos = 0;
    int m_reads = 0;
    QList<int> m_seeks;
};

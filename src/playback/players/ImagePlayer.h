#pragma once

#include "media/core/FrameSize.h"
#include "media/core/TimecodePeriod.h"
#include "model/assets/Clip.h"
#include "playback/players/FilePlayer.h"

#include <QImage>

// Shows a black placeholder picture over a stretch of time in place of media: with words when it
// stands for a clip ("Capture in progress" while the clip records, else why no media shows). The
// sequence player puts it where it does not play an entry from media yet, or cannot.
class ImagePlayer : public FilePlayer
{
    Q_OBJECT

public:
    // Why a clip shows no media: its player is being made, it has neither proxy nor media to
    // play, or what it has could not be opened (a proxy is tried again, the words say so).
    enum class Words { Opening, NoProxy, ProxyUnreadable, MediaUnreadable };
    Q_ENUM(Words)
    // How soon a proxy that could not be opened (its server stopped, say) is tried again, by
    // whoever shows ProxyUnreadable.
    static constexpr int proxyRetryMs = 2000;

    ImagePlayer(MediaPlayerWidget *widget, QObject *parent);
    ~ImagePlayer() override;

    Qorm::ClipPtr clip() const { return m_clip; }
    Media::TimecodePeriod period() const { return m_period; }
    Media::FrameSize size() const { return m_size; }

    // The black picture for a frame of that size: a quarter of it from 1440 pixels wide, else
    // half of it.
    static QImage placeholder(const Media::FrameSize &size);
    // The clip's placeholder, with the words in white.
    static QImage placeholder(const Qorm::ClipPtr &clip, Words words = Words::NoProxy);
    static QString text(Words words);
    Words words() const { return m_words; }
    // Its pictures are all cards.
    bool showsCard() const override { return true; }

public slots:
    // The clip's placeholder over the clip's time; an empty or invalid clip gives the invalid
    // state.
    virtual void setClip(Qorm::ClipPtr clip);
    // With the words given (setClip: "No proxy file").
    void setClip(Qorm::ClipPtr clip, Words words);
    // The range only: the input and the clip stay.
    virtual void setPeriod(Media::TimecodePeriod period);
    // Drops the clip: a black picture of that size without words over the stored period.
    virtual void setSize(Media::FrameSize size);
    // The clip goes.
    void reset() override;

private:
    void applyPeriod();

    Qorm::ClipPtr m_clip;
    Words m_words = Words::NoProxy;
    Media::TimecodePeriod m_period;
    Media::FrameSize m_size;
};

#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMimeData>
#include <QMutex>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

namespace Thread {
class Cancellation;
}

// The bytes of a drag format as one QDataStream of the default version would write them, with
// the pictures in them (Qt's stream form of a QImage: a mark, then the picture as PNG) encoded
// apart. What holds no picture is written at once; each picture is encoded once, by whichever
// thread comes to it first: a worker going through them ahead, or the receiver that asks for the
// bytes before then.
//
// A picture stored on the service that its record names but does not hold (storedPicture()) is
// chosen when it is first needed, and kept so: a worker fetches it as stored; the GUI thread,
// which waits on no server, takes it when it is kept at hand; a receiver on the GUI thread that
// comes before the workers have it waits for them, the window painting meanwhile, and takes its
// stand-in only when the wait is over. So the bytes are the same whoever encodes
// which picture, and however often they are asked for. Any thread.
class DragPayload : public std::enable_shared_from_this<DragPayload>
{
    struct Picture
    {
        // Where it goes in the fixed bytes.
        qint64 at = 0;
        // The picture, or the stand-in of a stored one.
        QImage image;
        QString thumbnailID;
    };

public:
    // Writes what the stream takes, pictures through picture() or storedPicture(); finish() once
    // at the end.
    class Writer
    {
    public:
        Writer();
        QDataStream &stream() { return m_stream; }
        void picture(const QImage &image);
        // The picture stored under that id as a record hands it on, read within the record box
        // (MediaMetaData::ThumbnailFetcher::recordBox()): fetched when it is encoded on a worker
        // (ThumbnailFetcher::fetchHere), taken from the kept pictures on the GUI thread
        // (ThumbnailFetcher::cached); the stand-in when neither gives one. An empty id is the
        // stand-in itself.
        void storedPicture(const QString &thumbnailID, const QImage &standIn);
        std::shared_ptr<DragPayload> finish();

    private:
        QByteArray m_fixed;
        QDataStream m_stream;
        QVector<Picture> m_pictures;
    };

    int pictureCount() const { return m_pictures.size(); }
    // Every picture encoded.
    bool isWhole() const;
    // Encodes the pictures that nobody has taken yet, in order, until stop() says so or none is
    // left; for a worker.
    void encodeAhead(const std::function<bool()> &stop);
    // The same until none is left or the ending (setEnding()) is cancelled; for the workers.
    void encodeAheadUntilEnded();
    // The whole bytes; the pictures not encoded yet are encoded on the calling thread. On the GUI
    // thread, helpers of the background pool fetch and encode them first while the window goes
    // on painting (user input waits its turn), for ReceiverWaitMs at most; what is left then is
    // encoded there, a stored picture not fetched by then as its stand-in.
    QByteArray bytes();

    // How long a receiver on the GUI thread waits for the pictures: within the time a receiver
    // in another program waits for the bytes it asked for (Qt's five seconds).
    static constexpr int ReceiverWaitMs = 3000;
    // The workers' stop: a picture fetched as stored is given up once it is cancelled.
    void setEnding(std::shared_ptr<Thread::Cancellation> ending);

    // What a receiver in this process reads in place of bytes(), with nothing encoded or
    // decoded: the bytes written at once (a picture that is not there takes no bytes in them,
    // a null one its mark), where each picture goes in them, in order, and the picture itself,
    // chosen here if nobody has chosen it yet (on the GUI thread after the wait bytes() makes
    // for all being chosen).
    const QByteArray &fixedBytes() const { return m_fixed; }
    qint64 pictureOffset(int index) const { return m_pictures.at(index).at; }
    QImage picture(int index);

    // Run on the encoding thread before each picture is chosen and encoded; for tests that count
    // where.
    static void setEncodeHookForTesting(std::function<void()> hook);

private:
    DragPayload(QByteArray fixed, QVector<Picture> pictures);
    void encode(int index);
    void runAhead(int runners);
    // Every picture encoded (whole), or chosen.
    bool ready(bool whole) const;
    // On the GUI thread, until ready(whole) or ReceiverWaitMs has passed; elsewhere nothing.
    void await(bool whole);
    // The picture as chosen; mayFetch: the calling thread may wait on the service for it.
    QImage choose(int index, bool mayFetch);
    bool isChosen(int index) const;
    // Chooses found unless another thread chose first; the choice.
    QImage keep(int index, const QImage &found);

    const QByteArray m_fixed;
    const QVector<Picture> m_pictures;
    std::atomic<int> m_nextAhead {0};
    std::shared_ptr<Thread::Cancellation> m_ending;
    mutable QMutex m_mutex;
    // The pictures chosen so far, and their stream form once encoded.
    QVector<QImage> m_chosen;
    QVector<bool> m_isChosen;
    QVector<QByteArray> m_encoded;
    QVector<bool> m_done;
    int m_left = 0;
    QByteArray m_whole;
};

// Mime data that carries picture payloads (DragPayload): offered from the start, their pictures
// encoded on workers of the background pool from the next turn of the event loop on, and the
// bytes set when the last is done. A receiver that asks before then waits for the pictures still
// on their way (DragPayload::bytes()) and has the rest encoded as it asks. The
// workers stop when the data goes. GUI thread only.
class DeferredMimeData : public QMimeData
{
    Q_OBJECT

public:
    DeferredMimeData();
    ~DeferredMimeData() override;

    void setPayload(const QString &format, std::shared_ptr<DragPayload> payload);
    // Whether the format's pictures are all encoded (or the format holds none).
    bool isEncoded(const QString &format) const;
    // The payload set for the format, for the life of the data, also once its bytes are set;
    // null for none. A receiver in this process reads it in place of the bytes.
    std::shared_ptr<DragPayload> payload(const QString &format) const { return m_own.value(format); }

signals:
    // A payload's pictures are all encoded, its bytes set.
    void encoded(const QString &format);

protected:
    QVariant retrieveData(const QString &format, QVariant::Type type) const override;

private:
    void encodeAhead(const QString &format, const std::shared_ptr<DragPayload> &payload);

    const std::shared_ptr<Thread::Cancellation> m_ending;
    // Those whose bytes are not set yet.
    QHash<QString, std::shared_ptr<DragPayload>> m_payloads;
    QHash<QString, std::shared_ptr<DragPayload>> m_own;
};

#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMimeData>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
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
// thread comes to it first: a worker going through them ahead, or a reader of the bytes that
// asks before then. Nobody waits for another: the one who encodes the last picture makes the
// whole bytes and says so (setWholeCall).
//
// The whole stays within FormatBound::Bytes whatever the pictures hold: each picture has an
// equal share of what the fixed bytes leave (pictureShare()), and is written as it is when its
// stream form fits that share, else scaled to fit it (fitted()); a stored one is read within a
// box that fits it (storedBox()).
//
// A picture stored on the service that its record names but does not hold (storedPicture()) is
// chosen when it is first encoded, and kept so: a worker fetches it as stored, keeping nothing
// in ThumbnailFetcher; the GUI thread, which waits on no server, takes the one kept at hand for
// its id whatever its size, else its stand-in. So the bytes are the same whoever encodes which
// picture, and however often they are asked for. Any thread.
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
        // The picture stored under that id as a record hands it on: fetched within storedBox()
        // when it is encoded on a worker (ThumbnailFetcher::fetchUnkept), taken from the kept
        // pictures on the GUI thread (ThumbnailFetcher::atHand); the stand-in when neither gives
        // one. An empty id is the stand-in itself.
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
    // Whether the bytes can stay within FormatBound::Bytes: the fixed bytes with a null picture's
    // mark for each picture do. When not, no picture can make them fit.
    bool fitsBound() const;
    // The most bytes each picture's stream form takes in the whole.
    qint64 pictureShare() const { return m_share; }
    // The box a stored picture is read within on the workers: the record's, or less where its
    // pixels would pass the share.
    QSize storedBox() const;
    // Encodes the pictures that nobody has taken yet, in order, until stop() says so or none is
    // left; for a worker.
    void encodeAhead(const std::function<bool()> &stop);
    // The same until none is left or the ending (setEnding()) is cancelled; for the workers.
    void encodeAheadUntilEnded();
    // The whole bytes, waiting on nobody: the pictures not encoded yet are encoded on the calling
    // thread, on the GUI thread each as it is at hand (fixed then as the choice).
    QByteArray bytes();

    // The workers' stop: a picture fetched as stored is given up once it is cancelled.
    void setEnding(std::shared_ptr<Thread::Cancellation> ending);
    // Called once, on the thread that encoded the last picture, once the whole bytes are made;
    // set before the last picture is encoded. Never for a payload whole from the start.
    void setWholeCall(std::function<void()> call);

    // What a receiver in this process reads in place of bytes(), with nothing encoded, decoded
    // or waited for: the bytes written at once (a picture that is not there takes no bytes in
    // them, a null one its mark), where each picture goes in them, in order, and the picture
    // itself: as chosen if it is, else the one kept at hand for its id whatever its size, else
    // its stand-in, without fixing that as the choice; as given, not fitted, which only the bytes
    // need. The stored picture's id goes beside it, so that what the receiver makes names the
    // stored one and fetches it later.
    const QByteArray &fixedBytes() const { return m_fixed; }
    qint64 pictureOffset(int index) const { return m_pictures.at(index).at; }
    QImage picture(int index) const;
    QString thumbnailID(int index) const { return m_pictures.at(index).thumbnailID; }

    // The picture as the bytes carry it within share bytes of stream form (its mark and PNG):
    // itself where it fits as it is, else scaled in 32-bit pixels with no texts or colour profile,
    // null where not even one pixel would.
    static QImage fitted(const QImage &image, qint64 share);

    // Run on the encoding thread before each picture is chosen and encoded; for tests that count
    // where.
    static void setEncodeHookForTesting(std::function<void()> hook);

private:
    DragPayload(QByteArray fixed, QVector<Picture> pictures);
    void encode(int index);
    // The picture as chosen; mayFetch: the calling thread may wait on the service for it.
    QImage choose(int index, bool mayFetch);
    bool isChosen(int index) const;
    // Chooses found unless another thread chose first; the choice.
    QImage keep(int index, const QImage &found);

    const QByteArray m_fixed;
    const QVector<Picture> m_pictures;
    const qint64 m_share;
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
    std::function<void()> m_wholeCall;
};

// Mime data that carries picture payloads (DragPayload): offered from the start, their pictures
// encoded on workers of the background pool from the next turn of the event loop on, and the
// bytes set, encoded() emitted once, when the last is done, whoever did it. A receiver that asks
// before then waits on nothing: it has the rest encoded as it asks, from what is at hand. The
// workers stop when the data goes.
//
// No format goes to other programs past FormatBound::Bytes: a payload whose fixed bytes pass it
// and any format set larger are left out of formats() and give no bytes, said once in the log and
// by the window's drag notice; hasFormat() still names a payload's, which receivers in this
// process read from payload(). GUI thread only.
class DeferredMimeData : public QMimeData
{
    Q_OBJECT

public:
    DeferredMimeData();
    ~DeferredMimeData() override;

    void setPayload(const QString &format, std::shared_ptr<DragPayload> payload);
    // Whether the format's pictures are all encoded (or the format holds none, or its bytes are
    // withheld).
    bool isEncoded(const QString &format) const;
    // The payload set for the format, for the life of the data, also once its bytes are set;
    // null for none. A receiver in this process reads it in place of the bytes.
    std::shared_ptr<DragPayload> payload(const QString &format) const { return m_own.value(format); }
    // Whether the format is kept from other programs for its size.
    bool isWithheld(const QString &format) const;

    QStringList formats() const override;
    bool hasFormat(const QString &format) const override;

signals:
    // A payload's pictures are all encoded, its bytes set.
    void encoded(const QString &format);

protected:
    QVariant retrieveData(const QString &format, QVariant::Type type) const override;

private:
    void encodeAhead(const QString &format, const std::shared_ptr<DragPayload> &payload);
    void madeWhole(const QString &format, const std::shared_ptr<DragPayload> &payload);

    const std::shared_ptr<Thread::Cancellation> m_ending;
    // Those whose bytes are not set yet.
    QHash<QString, std::shared_ptr<DragPayload>> m_payloads;
    QHash<QString, std::shared_ptr<DragPayload>> m_own;
    // The formats kept from other programs, each told once.
    mutable QSet<QString> m_withheld;
};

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
// bytes before then. The bytes are the same either way. Any thread.
class DragPayload
{
public:
    // Writes what the stream takes, pictures through picture(); finish() once at the end.
    class Writer
    {
    public:
        Writer();
        QDataStream &stream() { return m_stream; }
        void picture(const QImage &image);
        std::shared_ptr<DragPayload> finish();

    private:
        QByteArray m_fixed;
        QDataStream m_stream;
        QList<QPair<qint64, QImage>> m_pictures;
    };

    int pictureCount() const { return m_pictures.size(); }
    // Every picture encoded.
    bool isWhole() const;
    // Encodes the pictures that nobody has taken yet, in order, until stop() says so or none is
    // left; for a worker.
    void encodeAhead(const std::function<bool()> &stop);
    // The whole bytes; the pictures not encoded yet are encoded on the calling thread.
    QByteArray bytes();

    // Run on the encoding thread before each picture is encoded; for tests that count where.
    static void setEncodeHookForTesting(std::function<void()> hook);

private:
    DragPayload(QByteArray fixed, QList<QPair<qint64, QImage>> pictures);
    void encode(int index);

    const QByteArray m_fixed;
    // Where each picture goes in the fixed bytes, and the picture.
    const QList<QPair<qint64, QImage>> m_pictures;
    std::atomic<int> m_nextAhead {0};
    mutable QMutex m_mutex;
    QVector<QByteArray> m_encoded;
    QVector<bool> m_done;
    int m_left = 0;
    QByteArray m_whole;
};

// Mime data that carries picture payloads (DragPayload): offered from the start, their pictures
// encoded on workers of the background pool from the next turn of the event loop on, and the
// bytes set when the last is done. A receiver that asks before then has the rest encoded as it
// asks. The workers stop when the data goes. GUI thread only.
class DeferredMimeData : public QMimeData
{
    Q_OBJECT

public:
    DeferredMimeData();
    ~DeferredMimeData() override;

    void setPayload(const QString &format, std::shared_ptr<DragPayload> payload);
    // Whether the format's pictures are all encoded (or the format holds none).
    bool isEncoded(const QString &format) const;

signals:
    // A payload's pictures are all encoded, its bytes set.
    void encoded(const QString &format);

protected:
    QVariant retrieveData(const QString &format, QVariant::Type type) const override;

private:
    void encodeAhead(const QString &format, const std::shared_ptr<DragPayload> &payload);

    const std::shared_ptr<Thread::Cancellation> m_ending;
    QHash<QString, std::shared_ptr<DragPayload>> m_payloads;
};

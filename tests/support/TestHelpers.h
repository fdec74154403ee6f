#pragma once

// Small helpers that the tests of several folders share.

#include <QBitArray>
#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QList>
#include <QSemaphore>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QVariant>

#include <functional>
#include <thread>
#include <vector>

#include <sys/stat.h>

// A bit array of the size with the listed bits set.
inline QBitArray bitsOf(int size, const QList<int> &set)
{
    QBitArray bits(size);
    for (int i : set)
        bits.setBit(i);
    return bits;
}

// The text the given number of times, as a list of expected messages.
inline QStringList repeated(int times, const QString &text)
{
    QStringList list;
    for (int i = 0; i < times; ++i)
        list << text;
    return list;
}

// An open read-only buffer over its own copy of the bytes.
struct BufferDevice
{
    explicit BufferDevice(const QByteArray &data)
        : bytes(data)
    {
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
    }
    QByteArray bytes;
    QBuffer buffer;
};

// A file's whole content; empty when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Writes a file whole, replacing what it held; false on failure.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Sets a file's or folder's permission bits; the test fails when that fails.
inline void setMode(const QString &path, mode_t mode)
{
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The variant written to a data stream and read back, as settings and remote calls carry
// values; an invalid variant when the stream reports an error.
inline QVariant streamedVariant(const QVariant &value)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << value;
    }
    QDataStream in(bytes);
    QVariant back;
    in >> back;
    return in.status() == QDataStream::Ok ? back : QVariant();
}

// A value in the data-stream form the services use (Qt 5.15's version, big-endian).
template<typename T>
QByteArray streamedBytes(const T &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << value;
    return bytes;
}

// Reads the value from bytes in that form; the stream's status afterwards.
template<typename T>
QDataStream::Status readStreamed(const QByteArray &bytes, T &value)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    in >> value;
    return in.status();
}

// Runs the function in a thread of its own and waits for that thread to end. (A standard thread:
// its end is joined in a way ThreadSanitizer sees, unlike QThread::wait() in an uninstrumented Qt.)
inline void runInThread(const std::function<void()> &function)
{
    std::thread(function).join();
}

// Runs the body on n threads that start together, and waits for them all.
inline void runTogether(int n, const std::function<void(int)> &body)
{
    QSemaphore ready;
    QSemaphore go;
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i) {
        threads.emplace_back([&, i] {
            ready.release();
            go.acquire();
            body(i);
        });
    }
    ready.acquire(n);
    go.release(n);
    for (std::thread &thread : threads)
        thread.join();
}

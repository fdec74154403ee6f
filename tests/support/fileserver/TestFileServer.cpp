/*
 * Answers HEAD and GET for named files with ranges and validators, and spoils those answers on
 * demand. The one route leads to answer(), which finds the file, builds the reply, lets the file
 * grow if asked and adds the delay and speed limit. The test's thread and the server's thread
 * share the file table, faults and counters, so one mutex covers each access to them. Bodies are
 * read through functions that outlive that lock, which is why these hold their own copy or open
 * file and never touch the shared state.
 */
#include "TestFileServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

namespace TestHttp {

namespace {

// Each step can be undone (odd multipliers, wrapping unsigned arithmetic), so different word
// numbers give different words and a range taken from the wrong word does not pass for the right
// one.
quint64 mix(quint64 value)
{
    // splitmix64: every 8-byte word of a generated file is the mix of its word number.
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// One of three sources, tested in this order: a path, a generated size, then the content. A
// folder's file keeps version 0, as its validators come from its size and time instead.
struct File
{
    QByteArray content;
    qint64 generatedSize = -1; // a generated file's size; -1 for content
    QString path; // a file of the folder, read by range as asked (content stays empty)
    // Taken once when the file is found, so that the length, range and entity tag of one answer
    // agree.
    qint64 pathSize = -1;
    quint64 version = 0; // told by the validators; a new one for every change
    QDateTime modified; // of a folder's file
};

} // namespace

QByteArray generatedBytes(qint64 offset, qint64 count)
{
    QByteArray bytes(int(count), Qt::Uninitialized);
    char *out = bytes.data();
    qint64 position = offset;
    const qint64 end = offset + count;
    // Each round copies what is needed of one word. For offset 5 and count 6 the end is 11: the
    // first round takes bytes 5 to 7 of word 0, the second bytes 0 to 2 of word 1.
    while (position < end) {
        const quint64 word = mix(quint64(position / 8));
        const int from = int(position % 8);
        const int take = int(qMin<qint64>(8 - from, end - position));
        unsigned char wordBytes[8];
        // Shifting puts the low byte first whatever the machine's byte order, so the bytes are the
        // same everywhere.
        for (int i = 0; i < 8; ++i)
            wordBytes[i] = static_cast<unsigned char>(word >> (8 * i));
        std::memcpy(out, wordBytes + from, size_t(take));
        out += take;
        position += take;
    }
    return bytes;
}

class FileServerPrivate
{
public:
    Server server;
    mutable std::mutex mutex;
    QMap<QString, File> files;
    QString folder;
    FileServer::Faults faults;
    int heads = 0;
    int gets = 0;
    qint64 bodyBytes = 0;
    QList<QByteArray> ranges;
    // One counter for all names that is never set back: a file removed and added again under its
    // old name still gets a new entity tag.
    quint64 lastVersion = 0;

    // Under the lock.
    bool find(const QString &name, File &file) const
    {
        // Files added by the test hide a folder's file of the same name. The caller gets a copy,
        // which later changes to the table do not reach.
        const auto found = files.find(name);
        if (found != files.end()) {
            file = found.value();
            return true;
        }
        // Any name with two dots in a row is refused, even "a..b.mov", so that no name leads out
        // of the folder.
        if (folder.isEmpty() || name.contains(QLatin1String("..")))
            return false;
        const QFileInfo onDisk(QDir(folder).filePath(name));
        if (!onDisk.isFile() || !onDisk.isReadable())
            return false;
        file.path = onDisk.filePath();
        file.pathSize = onDisk.size();
        file.modified = onDisk.lastModified().toUTC();
        return true;
    }

    static QByteArray etagOf(const File &file)
    {
        // The quotes belong to the tag. A folder's file of 255 bytes gets "ff-" and its time in
        // hexadecimal milliseconds, while an added file of version 3 gets "v3".
        if (!file.path.isEmpty())
            return '"' + QByteArray::number(file.pathSize, 16) + '-'
                + QByteArray::number(file.modified.toMSecsSinceEpoch(), 16) + '"';
        return "\"v" + QByteArray::number(file.version) + '"';
    }

    // Whole seconds, as HTTP dates go: one a second apart for each version.
    static QByteArray lastModifiedOf(const File &file)
    {
        // Version 3 gives "Thu, 01 Jan 2026 00:00:03 GMT". The C locale keeps the day and month
        // names English, and find() has already turned a folder file's time into UTC, which the
        // fixed "GMT" relies on.
        const QDateTime time = file.path.isEmpty()
            ? QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(file.version))
            : file.modified;
        return QLocale::c().toString(time, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
    }

    // Under the lock.
    Reply &withValidators(Reply &reply, const File &file) const
    {
        if (!faults.noETag)
            reply.withHeader("ETag", etagOf(file));
        if (!faults.noLastModified)
            reply.withHeader("Last-Modified", lastModifiedOf(file));
        return reply;
    }

    // Under the lock: whether an "If-Range" names the file as it is now (an entity tag is
    // quoted, a date is not).
    bool ifRangeMatches(const QByteArray &ifRange, const File &file) const
    {
        // A weak tag never matches, because HTTP asks for a strong comparison here. A validator
        // that the answers leave out cannot match either, so the client then gets the whole file.
        if (ifRange.startsWith('"') || ifRange.startsWith("W/"))
            return !faults.noETag && !ifRange.startsWith("W/") && ifRange == etagOf(file);
        return !faults.noLastModified && ifRange == lastModifiedOf(file);
    }

    static qint64 sizeOf(const File &file)
    {
        if (!file.path.isEmpty())
            return file.pathSize;
        return file.generatedSize >= 0 ? file.generatedSize : file.content.size();
    }

    static QByteArray bytesOf(const File &file, qint64 first, qint64 count)
    {
        if (!file.path.isEmpty()) {
            QFile onDisk(file.path);
            if (!onDisk.open(QIODevice::ReadOnly) || !onDisk.seek(first))
                return QByteArray();
            return onDisk.read(count);
        }
        return file.generatedSize >= 0 ? generatedBytes(first, count) : file.content.mid(int(first), int(count));
    }

    // The bytes from first on, as a reply streams them: a generated file's are made piece by
    // piece, a folder's file is read as it was opened for the request (a file replaced meanwhile
    // is not mixed in). Null when the folder's file cannot be opened.
    static std::function<QByteArray(qint64, qint64)> sourceOf(const File &file, qint64 first)
    {
        if (!file.path.isEmpty()) {
            // A std::function must be copyable and a QFile is not, hence the shared pointer; the
            // file stays open until the last copy of the function is gone.
            auto onDisk = std::make_shared<QFile>(file.path);
            if (!onDisk->open(QIODevice::ReadOnly))
                return nullptr;
            return [onDisk, first](qint64 offset, qint64 count) {
                // Offsets count from the start of the body, not of the file: with first at 100,
                // offset 50 reads from byte 150.
                return onDisk->seek(first + offset) ? onDisk->read(count) : QByteArray();
            };
        }
        if (file.generatedSize >= 0)
            return [first](qint64 offset, qint64 count) { return generatedBytes(first + offset, count); };
        // The copy shares its data until grow() changes the file's content, which then detaches,
        // so a reply under way keeps the old bytes.
        const QByteArray content = file.content;
        return [content, first](qint64 offset, qint64 count) { return content.mid(int(first + offset), int(count)); };
    }

    // Under the lock: a reply that streams bytes first to last of the file.
    static Reply streamedReply(int status, const File &file, qint64 first, qint64 last)
    {
        const std::function<QByteArray(qint64, qint64)> source = sourceOf(file, first);
        if (!source)
            return Reply::text(500, "cannot read the proxy file");
        // The last byte is included. An empty file is asked for as 0 to -1, which gives a length
        // of 0.
        return Reply::streamed(status, last - first + 1, source);
    }

    // Under the lock: the file grows after an answer.
    void grow(const QString &name)
    {
        // Only added files grow; those of the folder are never written to.
        if (faults.growBy <= 0 || !files.contains(name))
            return;
        File &file = files[name];
        // The new version changes both validators, so an "If-Range" from the previous answer no
        // longer matches.
        file.version = ++lastVersion;
        if (file.generatedSize >= 0)
            file.generatedSize += faults.growBy;
        else
            file.content += generatedBytes(file.content.size(), faults.growBy);
    }

    Reply answer(const Request &request)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const QString name = QUrl::fromPercentEncoding(request.path.mid(int(qstrlen("/proxy/"))).toLatin1());
        // Counted before the look-up, so requests for unknown names and those that a fault spoils
        // count as well.
        if (request.method == "HEAD") {
            ++heads;
        } else if (request.method == "GET") {
            ++gets;
            ranges << request.header("Range");
        }
        File file;
        Reply reply;
        if (!find(name, file)) {
            reply = Reply::text(404, "no such proxy file");
        } else if (request.method == "HEAD") {
            reply = faults.headError ? Reply::text(faults.headError, {}, {}) : Reply::text(200, {}, {});
            // The length is set by hand because a HEAD reply has no body to take it from.
            if (!faults.headError)
                withValidators(reply.withHeader("Content-Length", QByteArray::number(sizeOf(file))), file);
        } else if (request.method == "GET") {
            reply = answerGet(request, file);
        } else {
            reply = Reply::text(405);
        }
        // Must follow the building of the reply, which so tells the old size and validators; the
        // next request meets the grown file.
        grow(name);
        reply.delayMs = faults.delayMs;
        reply.bytesPerSecond = faults.bytesPerSecond;
        return reply;
    }

    // Under the lock.
    Reply answerGet(const Request &request, const File &file)
    {
        // The faults that replace the whole answer come first, in a fixed order: with several set,
        // stalling wins over the server error, and that over the 416.
        if (faults.stall)
            return Reply::stall();
        if (faults.serverError)
            return Reply::text(faults.serverError, "server error");
        const qint64 size = sizeOf(file);
        if (faults.rangeNotSatisfiable)
            return Reply::text(416, {}, {}).withHeader("Content-Range", "bytes */" + QByteArray::number(size));
        // Just one range with a start is understood. "bytes=-500" or a list of ranges does not
        // match and gets the whole file with 200.
        static const QRegularExpression form(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
        const QRegularExpressionMatch match = form.match(QString::fromLatin1(request.header("Range").trimmed()));
        const QByteArray ifRange = request.header("If-Range").trimmed();
        const bool sameFile = ifRange.isEmpty() || faults.ignoreIfRange || ifRangeMatches(ifRange, file);
        if (faults.ignoreRange || !match.hasMatch() || !sameFile) {
            Reply reply = streamedReply(200, file, 0, size - 1);
            return reply.stream ? body(withValidators(reply, file)) : reply;
        }
        qint64 first = match.captured(1).toLongLong();
        // An open or too large end is cut to the last byte: with 1000 bytes, "bytes=900-" and
        // "bytes=900-2000" both become 900 to 999.
        qint64 last = match.captured(2).isEmpty() ? size - 1 : qMin(size - 1, match.captured(2).toLongLong());
        // Tested before the check against the size, so a range that starts behind the end stalls
        // too.
        if (faults.stallFrom >= 0 && first >= faults.stallFrom)
            return Reply::stall();
        // An empty file has no first byte, so every well-formed range of it ends here.
        if (first >= size || last < first)
            return Reply::text(416, {}, {}).withHeader("Content-Range", "bytes */" + QByteArray::number(size));
        // The range moves but keeps its length: 0 to 99 of 1000 bytes becomes 1 to 100. One that
        // reaches the last byte has no room to move and is sent as asked.
        if (faults.wrongContentRange && last + 1 < size) {
            ++first;
            ++last;
        }
        Reply reply = streamedReply(206, file, first, last);
        // Without a stream this is the 500 for an unreadable file; it goes out with no range or
        // validators and is not counted as body bytes.
        if (!reply.stream)
            return reply;
        const QByteArray range = "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/';
        switch (faults.contentRange) {
        case FileServer::Faults::ContentRange::Exact:
            reply.withHeader("Content-Range", range + QByteArray::number(size));
            break;
        case FileServer::Faults::ContentRange::UnknownTotal:
            reply.withHeader("Content-Range", range + '*');
            break;
        case FileServer::Faults::ContentRange::Missing:
            break;
        }
        return body(withValidators(reply, file));
    }

    // Under the lock: counts the body the reply sends.
    Reply body(Reply reply)
    {
        // Counted when the reply is built, not as the bytes leave, so the total can run ahead of
        // what the client has read. A cut body counts half, rounded down: 101 bytes add 50.
        const qint64 length = reply.stream ? reply.streamSize : reply.body.size();
        if (faults.cutMidBody) {
            reply.fault = Fault::CloseMidReply;
            bodyBytes += length / 2;
        } else {
            bodyBytes += length;
        }
        return reply;
    }
};

FileServer::FileServer()
    : d(std::make_unique<FileServerPrivate>())
{
}

FileServer::~FileServer()
{
    // The server thread answers from the files: it ends before they go.
    d->server.stop();
}

bool FileServer::start()
{
    if (!d->server.start())
        return false;
    // The route keeps a plain pointer to the state, which holds because the destructor stops the
    // server before the state is freed. The route takes every method, so that answer() itself
    // refuses the others with 405.
    FileServerPrivate *state = d.get();
    d->server.route("*", "/proxy/*", [state](const Request &request) { return state->answer(request); });
    return true;
}

void FileServer::stop()
{
    d->server.stop();
}

QString FileServer::errorString() const
{
    return d->server.errorString();
}

Server &FileServer::http()
{
    return d->server;
}

quint16 FileServer::port() const
{
    return d->server.port();
}

QString FileServer::url(const QString &name) const
{
    return d->server.url(QStringLiteral("/proxy/") + name);
}

void FileServer::serveFolder(const QString &folder)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->folder = folder;
}

void FileServer::addFile(const QString &name, const QByteArray &content)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    File file;
    file.content = content;
    // Adding a name again replaces the file and moves its validators on, even when the content is
    // the same.
    file.version = ++d->lastVersion;
    d->files[name] = file;
}

void FileServer::addGenerated(const QString &name, qint64 size)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    File file;
    file.generatedSize = size;
    file.version = ++d->lastVersion;
    d->files[name] = file;
}

QByteArray FileServer::etag(const QString &name) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    File file;
    // Follows the fault switches, so a test compares with what an answer would carry at this
    // moment.
    return d->find(name, file) && !d->faults.noETag ? FileServerPrivate::etagOf(file) : QByteArray();
}

QByteArray FileServer::lastModified(const QString &name) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    File file;
    return d->find(name, file) && !d->faults.noLastModified ? FileServerPrivate::lastModifiedOf(file) : QByteArray();
}

void FileServer::removeFile(const QString &name)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // A file of the same name in the folder becomes visible again after this.
    d->files.remove(name);
}

QByteArray FileServer::content(const QString &name) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    File file;
    if (!d->find(name, file))
        return QByteArray();
    // Made whole in memory, unlike the streamed bodies, so it suits files of moderate size.
    return FileServerPrivate::bytesOf(file, 0, FileServerPrivate::sizeOf(file));
}

qint64 FileServer::size(const QString &name) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    File file;
    return d->find(name, file) ? FileServerPrivate::sizeOf(file) : -1;
}

void FileServer::setFaults(const Faults &faults)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Replaces all switches at once. To change one, take faults(), alter it and set it again;
    // replies already built keep their old behaviour.
    d->faults = faults;
}

FileServer::Faults FileServer::faults() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->faults;
}

int FileServer::headCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->heads;
}

int FileServer::getCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->gets;
}

qint64 FileServer::bodyBytes() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->bodyBytes;
}

QList<QByteArray> FileServer::ranges() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->ranges;
}

void FileServer::resetCounts()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->heads = 0;
    d->gets = 0;
    d->bodyBytes = 0;
    d->ranges.clear();
}

} // namespace TestHttp

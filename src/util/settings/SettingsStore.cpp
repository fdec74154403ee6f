#include "util/settings/SettingsStore.h"

#include "LibraryLogging.h"
#include "util/app/Version.h"
#include "util/core/CheckedVariant.h"
#include "util/settings/Notifier.h"
#include "util/settings/SettingsImpl.h"
#include "util/thread/WaitNotes.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaType>
#include <QSettings>
#include <QStandardPaths>
#include <QTextCodec>

#include <cctype>
#include <cerrno>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A value whose INI text would be read back as another type (a one-item list as a string,
// an empty list as nothing, numbers and key sequences as text). QSettings writes it as a
// typed variant and reads it back whole; get() unwraps it.
struct SettingsTypedValue
{
    QVariant value;
};

QDataStream &operator<<(QDataStream &stream, const SettingsTypedValue &typed)
{
    return stream << typed.value;
}

// The wrapped value is read with its counts checked, by QSettings as by the start-up walk.
QDataStream &operator>>(QDataStream &stream, SettingsTypedValue &typed)
{
    Util::readWalkedVariant(stream, typed.value, Util::settingsValueRules());
    return stream;
}

} // namespace

Q_DECLARE_METATYPE(SettingsTypedValue)

namespace {

int typedValueType()
{
    // Registered before any QSettings reads a file that may hold such values.
    static const int type = [] {
        const int id = qRegisterMetaType<SettingsTypedValue>("SettingsTypedValue");
        qRegisterMetaTypeStreamOperators<SettingsTypedValue>("SettingsTypedValue");
        return id;
    }();
    return type;
}

bool losesTypeInIni(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QKeySequence:
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return true;
    default:
        return false;
    }
}

// Where Qt's INI reader finds one logical line, as it splits the text: lines continue after a
// backslash at their end and inside double quotes, and a ";" outside quotes starts a comment
// that ends the line. start and length give the line, equals the first "=" outside quotes (-1
// when none); pos moves past the line. False at the end of the text.
struct IniLine
{
    int start = 0;
    int length = 0;
    int equals = -1;
};

bool isIniSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isIniSpecial(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

bool readIniLine(const QByteArray &data, int &pos, IniLine &line)
{
    const int size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    line.start = pos;
    while (line.start < size && isIniSpace(data.at(line.start)))
        ++line.start;
    int i = line.start;
    while (i < size) {
        char c = data.at(i);
        while (!isIniSpecial(c)) {
            if (++i == size)
                goto lineEnd;
            c = data.at(i);
        }
        ++i;
        if (c == '=') {
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == line.start + 1) {
                ++line.start;
            } else if (!inQuotes) {
                --i;
                goto lineEnd;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == line.start + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && isIniSpace(data.at(i)))
                    ++i;
                line.start = i;
            } else if (!inQuotes) {
                --i;
                goto lineEnd;
            }
        }
    }
lineEnd:
    pos = i;
    line.length = i - line.start;
    return line.length > 0;
}

void chopIniSpaces(QString &text, int limit)
{
    int n = text.size() - 1;
    while (n >= limit && (text.at(n) == QLatin1Char(' ') || text.at(n) == QLatin1Char('\t')))
        text.truncate(n--);
}

// A value's texts as Qt's INI reader unescapes them (bytes taken as Latin-1, as Qt does without
// a codec): one text, or the elements of a list when an unquoted "," splits it.
QStringList iniValueTexts(const QByteArray &data, int from, int to)
{
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
        {'v', '\v'}, {'"', '"'}, {'?', '?'}, {'\'', '\''}, {'\\', '\\'}};
    QStringList elements;
    QString text;
    bool list = false;
    bool inQuotes = false;
    bool quoted = false;
    int i = from;
    const auto skipSpaces = [&] {
        while (i < to && (data.at(i) == ' ' || data.at(i) == '\t'))
            ++i;
    };
    // An escape of digits in the base, as many as follow; Qt keeps the low 16 bits.
    const auto numberEscape = [&](uint base) {
        uint value = 0;
        while (i < to) {
            const char c = char(QChar::toLower(uint(uchar(data.at(i)))));
            const uint digit = c >= '0' && c <= '9' ? uint(c - '0') : c >= 'a' && c <= 'f' ? uint(c - 'a' + 10) : 16;
            if (digit >= base)
                break;
            value = value * base + digit;
            ++i;
        }
        text += QChar(ushort(value & 0xffff));
    };
    skipSpaces();
    int chopLimit = 0;
    // Qt leaves the spaces at the end when the value ends inside an escape.
    bool endedInEscape = false;
    while (i < to) {
        const char c = data.at(i);
        if (c == '\\') {
            if (++i >= to) {
                endedInEscape = true;
                break;
            }
            const char e = data.at(i++);
            bool simple = false;
            for (const auto &escape : escapes) {
                if (e == escape[0]) {
                    text += QLatin1Char(escape[1]);
                    simple = true;
                    break;
                }
            }
            if (simple) {
                chopLimit = text.size();
                continue;
            }
            if (e == 'x') {
                if (i >= to) {
                    endedInEscape = true;
                    break;
                }
                if (isxdigit(uchar(data.at(i)))) {
                    numberEscape(16);
                    endedInEscape = i >= to;
                    chopLimit = text.size();
                    continue;
                }
            } else if (e >= '0' && e <= '7') {
                --i;
                numberEscape(8);
                endedInEscape = i >= to;
                chopLimit = text.size();
                continue;
            } else if (e == '\n' || e == '\r') {
                if (i < to && (data.at(i) == '\n' || data.at(i) == '\r') && data.at(i) != e)
                    ++i;
            }
            chopLimit = text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = text.size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                chopIniSpaces(text, chopLimit);
            list = true;
            elements << text;
            text.clear();
            quoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
        } else {
            int j = i + 1;
            while (j < to && data.at(j) != '\\' && data.at(j) != '"' && data.at(j) != ',')
                ++j;
            text += QString::fromLatin1(data.constData() + i, j - i);
            i = j;
        }
    }
    if (!quoted && !endedInEscape)
        chopIniSpaces(text, chopLimit);
    if (list)
        elements << text;
    else
        elements = QStringList {text};
    return elements;
}

// Whether Qt's reader takes a value text as a typed value, and whether that value is safe to
// read: Qt's QVariant reader trusts the counts in it.
bool typedValueReadable(const QString &text)
{
    if (!text.endsWith(QLatin1Char(')')))
        return true;
    int offset = 0;
    QDataStream::Version version;
    if (text.startsWith(QLatin1String("@Variant("))) {
        offset = 9;
        version = QDataStream::Qt_4_0;
    } else if (text.startsWith(QLatin1String("@DateTime("))) {
        offset = 10;
        version = QDataStream::Qt_5_6;
    } else {
        return true;
    }
    const QByteArray bytes = text.mid(offset).toLatin1();
    QDataStream stream(bytes);
    stream.setVersion(version);
    return Util::walkVariant(stream, Util::settingsValueRules());
}

} // namespace

// Why the disk may not have taken a write of the file: its folder full or not writable; else
// that the file was not written.
QString writeFailure(const QString &file)
{
    const QFileInfo info(file);
    if (!QFileInfo(info.absolutePath()).isDir())
        return QStringLiteral("%1 is no folder").arg(info.absolutePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    struct statvfs space;
    if (::statvfs(folder.constData(), &space) == 0 && space.f_bavail == 0)
        return qt_error_string(ENOSPC);
    if (::access(folder.constData(), W_OK) != 0)
        return qt_error_string(errno);
    if (info.exists() && ::access(QFile::encodeName(file).constData(), W_OK) != 0)
        return qt_error_string(errno);
    return QStringLiteral("the disk did not take it");
}

// The store's thread and what it shares with the callers. The QSettings object is made, used
// and destroyed on the thread alone: made there, it has no event loop to write itself from.
struct SettingsFileWriter
{
    struct Change
    {
        enum Kind { Set, Remove, Clear } kind;
        QString key;
        QVariant value;
        bool own = false; // SettingsStore::setOwn
    };

    std::mutex mutex;
    std::condition_variable wake; // work for the thread
    std::condition_variable progress; // the file read, a write done, the thread ended
    std::condition_variable writeChanged; // a write begun or done, the thread ended: for the watch
    std::thread thread;
    std::thread watch;

    QString explicitFile; // or the organisation's and application's file
    QString organization;
    QString application;
    QString fileName;
    bool loaded = false;
    bool stop = false;
    bool ended = false;
    SettingsStore::Sync sync;
    // Tells of every change of what the disk has not taken; made by the store's maker, used by
    // the thread. A store that left its threads to end alone leaves it to the last of them.
    Notifier *notifier = nullptr;
    bool abandoned = false;

    ~SettingsFileWriter()
    {
        if (abandoned)
            delete notifier;
    }

    // What reads see: the file's own keys as last read with the changes handed over since on
    // top, and what only the fallback files give (the system scope).
    QMap<QString, QVariant> own;
    QMap<QString, QVariant> fallback;
    // Changes not taken by a write yet, in order; requests count changes and flushes.
    QVector<Change> changes;
    quint64 requested = 0;
    quint64 written = 0;
    // Changes made during a hold, in order: read at once, handed to the thread when it ends.
    int holds = 0;
    QVector<Change> held;
    // Changes handed to writes the disk did not take, in order, their keys (whether each one's last
    // change was the program's own) and why.
    QVector<Change> unwritten;
    QHash<QString, bool> unwrittenKeys;
    QString failure;
    // The write under way: since when on the clock, its number, what it writes that no write
    // refused before, and whether it has lasted SlowWriteMs.
    Thread::WatchClock clock;
    bool writing = false;
    Thread::WatchClock::TimePoint writeBegun;
    quint64 writes = 0;
    QVector<Change> underWay;
    bool late = false;
    // What those who watch were told last.
    SettingsStore::Unwritten told;

    static void apply(QMap<QString, QVariant> &values, const Change &change)
    {
        switch (change.kind) {
        case Change::Set:
            values.insert(change.key, change.value);
            break;
        case Change::Remove: {
            // As QSettings removes: the key and every key below it; an empty key is all.
            if (change.key.isEmpty()) {
                values.clear();
                break;
            }
            values.remove(change.key);
            const QString below = change.key + QLatin1Char('/');
            for (auto it = values.lowerBound(below); it != values.end() && it.key().startsWith(below);)
                it = values.erase(it);
            break;
        }
        case Change::Clear:
            values.clear();
            break;
        }
    }

    static void apply(QSettings &settings, const Change &change)
    {
        if (change.kind == Change::Set)
            settings.setValue(change.key, change.value);
        else if (change.kind == Change::Remove)
            settings.remove(change.key);
        else
            settings.clear();
    }

    // Called with the lock held.
    void hand(Change change)
    {
        apply(own, change);
        if (holds > 0) {
            held.append(std::move(change));
            return;
        }
        changes.append(std::move(change));
        ++requested;
        wake.notify_all();
        // Behind a write that lasts, it waits too.
        tell();
    }

    // With the lock held: what unwritten() says.
    SettingsStore::Unwritten state() const
    {
        QHash<QString, bool> keys = unwrittenKeys;
        if (late) {
            for (const QVector<Change> *waiting : {&underWay, &changes}) {
                for (const Change &change : *waiting)
                    keys.insert(change.key, change.own);
            }
        }
        SettingsStore::Unwritten state;
        state.count = keys.size();
        for (const bool own : qAsConst(keys))
            state.own += own ? 1 : 0;
        state.failure = failure.isEmpty() && late && state.count > 0
            ? QStringLiteral("a write to the disk has not finished")
            : failure;
        state.writing = writing && !late;
        return state;
    }

    // With the lock held: those who watch hear of a change of what unwritten() says.
    void tell()
    {
        const SettingsStore::Unwritten now = state();
        if (now.count == told.count && now.own == told.own && now.failure == told.failure
            && now.writing == told.writing)
            return;
        told = now;
        if (notifier)
            emit notifier->changed(now.count);
    }

    // On a thread of its own, as the writer's waits on the disk: a write that lasts SlowWriteMs
    // counts as not written from then, and is told of.
    void watchWrites()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!ended) {
            if (!writing || late) {
                writeChanged.wait(lock);
                continue;
            }
            const quint64 write = writes;
            const auto over = [this, write] { return ended || !writing || writes != write; };
            if (clock.waitUntil(
                    writeChanged, lock, writeBegun + std::chrono::milliseconds(SettingsStore::SlowWriteMs), over))
                continue;
            late = true;
            if (!underWay.isEmpty() || !changes.isEmpty())
                qCWarning(lcLibrary).noquote()
                    << QStringLiteral("Settings: the disk has not finished writing the settings file %1 after %2 ms; "
                                      "its changes count as not written until it does")
                           .arg(fileName)
                           .arg(SettingsStore::SlowWriteMs);
            tell();
        }
    }

    // Called with the lock held: what the holds kept back goes to the next write, in one.
    void handHeld()
    {
        if (held.isEmpty())
            return;
        changes += held;
        held.clear();
        ++requested;
        wake.notify_all();
        tell();
    }

    // Waits, with the lock held, until what was requested so far is written (or the disk did not
    // take it) or the deadline passes.
    bool waitWritten(std::unique_lock<std::mutex> &lock, QDeadlineTimer deadline)
    {
        const quint64 target = requested;
        const auto done = [&] { return written >= target || ended; };
        if (deadline.isForever()) {
            progress.wait(lock, done);
        } else {
            while (!done()) {
                const qint64 left = deadline.remainingTime();
                if (left <= 0)
                    break;
                progress.wait_for(lock, std::chrono::milliseconds(left));
            }
        }
        return written >= target && unwritten.isEmpty();
    }

    void read(QSettings &settings)
    {
        QMap<QString, QVariant> ownValues;
        QMap<QString, QVariant> fallbackValues;
        settings.setFallbacksEnabled(false);
        for (const QString &key : settings.allKeys())
            ownValues.insert(key, settings.value(key));
        settings.setFallbacksEnabled(true);
        for (const QString &key : settings.allKeys()) {
            if (!ownValues.contains(key))
                fallbackValues.insert(key, settings.value(key));
        }
        std::lock_guard<std::mutex> lock(mutex);
        // Changes handed over while the file was written go on top, as they will be written,
        // and those a hold keeps back on top of them.
        for (const QVector<Change> *pending : {&changes, &held}) {
            for (const Change &change : *pending)
                apply(ownValues, change);
        }
        own = std::move(ownValues);
        fallback = std::move(fallbackValues);
    }

    std::unique_ptr<QSettings> open() const
    {
        return explicitFile.isEmpty() ? std::make_unique<QSettings>(QSettings::UserScope, organization, application)
                                      : std::make_unique<QSettings>(explicitFile, QSettings::IniFormat);
    }

    void run()
    {
        std::unique_ptr<QSettings> settings = open();
        read(*settings);
        {
            std::lock_guard<std::mutex> lock(mutex);
            fileName = settings->fileName();
            loaded = true;
            progress.notify_all();
        }
        for (;;) {
            QVector<Change> batch;
            QVector<Change> again;
            quint64 target = 0;
            SettingsStore::Sync syncStep;
            {
                std::unique_lock<std::mutex> lock(mutex);
                const auto work = [this] { return stop || requested > written; };
                bool retry = false;
                if (unwritten.isEmpty())
                    wake.wait(lock, work);
                else
                    retry = !wake.wait_for(lock, std::chrono::milliseconds(SettingsStore::RetryMs), work);
                if (requested == written && !retry)
                    break;
                batch.swap(changes);
                again = unwritten;
                target = requested;
                syncStep = sync;
                writing = true;
                late = false;
                writeBegun = clock.now();
                ++writes;
                underWay = batch;
                writeChanged.notify_all();
                tell();
            }
            // After a write the disk did not take, a new object (QSettings keeps the first error
            // it meets), with what that write held handed to it again.
            if (!again.isEmpty()) {
                settings = open();
                for (const Change &change : qAsConst(again))
                    apply(*settings, change);
            }
            for (const Change &change : qAsConst(batch))
                apply(*settings, change);
            SettingsStore::markSecrets(*settings);
            {
                const Thread::WaitNote note(
                    QStringLiteral("the disk (writing the settings file %1)").arg(settings->fileName()));
                if (syncStep)
                    syncStep(*settings);
                else
                    settings->sync();
            }
            // A file that reads as another format is no write the disk refused.
            const bool taken = settings->status() != QSettings::AccessError;
            const QString why = taken ? QString() : writeFailure(settings->fileName());
            SettingsStore::restrictFile(settings->fileName());
            read(*settings);
            std::lock_guard<std::mutex> lock(mutex);
            written = target;
            writing = false;
            late = false;
            underWay.clear();
            writeChanged.notify_all();
            const QString before = failure;
            if (taken) {
                unwritten.clear();
                unwrittenKeys.clear();
                failure.clear();
            } else {
                unwritten += batch;
                for (const Change &change : qAsConst(batch))
                    unwrittenKeys.insert(change.key, change.own);
                failure = why;
            }
            if (!taken && before.isEmpty())
                qCWarning(lcLibrary).noquote()
                    << QStringLiteral("Settings: cannot write the settings file %1 (%2); it is tried again every %3 ms")
                           .arg(settings->fileName(), why)
                           .arg(SettingsStore::RetryMs);
            else if (taken && !before.isEmpty())
                qCInfo(lcLibrary).noquote()
                    << "Settings: the settings file" << settings->fileName() << "is written again";
            progress.notify_all();
            tell();
        }
        settings.reset();
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        progress.notify_all();
        writeChanged.notify_all();
    }

    // The thread keeps the state for as long as it runs: a store may leave it to end alone.
    static void start(const std::shared_ptr<SettingsFileWriter> &writer)
    {
        writer->notifier = new Notifier;
        writer->thread = std::thread([writer] { writer->run(); });
        writer->watch = std::thread([writer] { writer->watchWrites(); });
        std::unique_lock<std::mutex> lock(writer->mutex);
        writer->progress.wait(lock, [&] { return writer->loaded; });
    }
};

namespace {

// How long a store being destroyed waits for its last write before it leaves the write to the
// thread: the close has waited for the changes already, as long as it could.
const int EndingMilliseconds = 500;

} // namespace

SettingsStore::SettingsStore(const QString &fileName)
    : m_writer(std::make_shared<SettingsFileWriter>())
{
    typedValueType();
    m_writer->explicitFile = fileName;
    SettingsFileWriter::start(m_writer);
}

SettingsStore::SettingsStore(const QString &organization, const QString &application)
    : m_writer(std::make_shared<SettingsFileWriter>())
{
    typedValueType();
    m_writer->organization = organization;
    m_writer->application = application;
    SettingsFileWriter::start(m_writer);
}

SettingsStore::~SettingsStore()
{
    const std::shared_ptr<SettingsFileWriter> writer = m_writer;
    std::unique_lock<std::mutex> lock(writer->mutex);
    // What a hold still keeps back is written with the rest.
    writer->holds = 0;
    writer->handHeld();
    writer->stop = true;
    writer->wake.notify_all();
    writer->progress.wait_for(lock, std::chrono::milliseconds(EndingMilliseconds), [&] { return writer->ended; });
    const bool ended = writer->ended;
    writer->abandoned = !ended;
    lock.unlock();
    if (ended) {
        writer->thread.join();
        writer->watch.join();
        // Left to a thread that may still tell otherwise.
        delete writer->notifier;
    } else {
        writer->thread.detach();
        writer->watch.detach();
        qCWarning(lcLibrary) << "Settings: the settings file is still being written:" << writer->fileName;
    }
}

void SettingsStore::init(const QString &) { }

void SettingsStore::set(const QString &, const QString &key, const QVariant &value)
{
    const QVariant stored = losesTypeInIni(value) ? QVariant::fromValue(SettingsTypedValue {value}) : value;
    std::lock_guard<std::mutex> lock(m_writer->mutex);
    m_writer->hand({SettingsFileWriter::Change::Set, key, stored});
}

void SettingsStore::setOwn(const QString &, const QString &key, const QVariant &value)
{
    const QVariant stored = losesTypeInIni(value) ? QVariant::fromValue(SettingsTypedValue {value}) : value;
    std::lock_guard<std::mutex> lock(m_writer->mutex);
    m_writer->hand({SettingsFileWriter::Change::Set, key, stored, true});
}

QVariant SettingsStore::get(const QString &, const QString &key)
{
    QVariant value;
    {
        std::lock_guard<std::mutex> lock(m_writer->mutex);
        const auto own = m_writer->own.constFind(key);
        value = own != m_writer->own.constEnd() ? own.value() : m_writer->fallback.value(key);
    }
    if (value.userType() == typedValueType())
        return value.value<SettingsTypedValue>().value;
    return value;
}

void SettingsStore::remove(const QString &, const QString &key)
{
    std::lock_guard<std::mutex> lock(m_writer->mutex);
    m_writer->hand({SettingsFileWriter::Change::Remove, key, QVariant()});
}

QList<Settings::Key> SettingsStore::keys(const QString &group)
{
    // The keys right below the group, as QSettings::childKeys() has them.
    QString prefix = group;
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    if (!prefix.isEmpty())
        prefix += QLatin1Char('/');
    QStringList names;
    {
        std::lock_guard<std::mutex> lock(m_writer->mutex);
        for (const QMap<QString, QVariant> *values : {&m_writer->own, &m_writer->fallback}) {
            for (auto it = values->lowerBound(prefix); it != values->end() && it.key().startsWith(prefix); ++it) {
                const QString name = it.key().mid(prefix.size());
                if (!name.contains(QLatin1Char('/')))
                    names.append(name);
            }
        }
    }
    names.sort();
    names.removeDuplicates();
    QList<Settings::Key> result;
    for (const QString &name : qAsConst(names))
        result.append(Settings::Key(name, Settings::Key::Reset));
    return result;
}

void SettingsStore::flush()
{
    flushBefore(QDeadlineTimer(QDeadlineTimer::Forever));
}

void SettingsStore::flushSoon()
{
    std::lock_guard<std::mutex> lock(m_writer->mutex);
    ++m_writer->requested;
    m_writer->wake.notify_all();
}

bool SettingsStore::flushBefore(QDeadlineTimer deadline)
{
    std::unique_lock<std::mutex> lock(m_writer->mutex);
    ++m_writer->requested;
    m_writer->wake.notify_all();
    return m_writer->waitWritten(lock, deadline);
}

void SettingsStore::hold()
{
    std::lock_guard<std::mutex> lock(m_writer->mutex);
    ++m_writer->holds;
}

void SettingsStore::release()
{
    std::lock_guard<std::mutex> lock(m_writer->mutex);
    if (m_writer->holds == 0)
        return;
    if (--m_writer->holds == 0)
        m_writer->handHeld();
}

SettingsStore::Unwritten SettingsStore::unwritten() const
{
    std::lock_guard<std::mutex> lock(m_writer->mutex);
    return m_writer->state();
}

QMetaObject::Connection SettingsStore::watchWriting(QObject *context, std::function<void()> function)
{
    if (!context || !function)
        return {};
    return QObject::connect(
        m_writer->notifier, &Notifier::changed, context, [function](const QVariant &) { function(); },
        Qt::QueuedConnection);
}

void SettingsStore::setSync(const Sync &sync)
{
    std::lock_guard<std::mutex> lock(m_writer->mutex);
    m_writer->sync = sync;
}

void SettingsStore::setClock(const Thread::WatchClock &clock)
{
    std::lock_guard<std::mutex> lock(m_writer->mutex);
    m_writer->clock = clock;
    m_writer->writeChanged.notify_all();
}

void SettingsStore::markSecrets(QSettings &settings)
{
    // Only this file's own keys: values of the system scope are not copied into it.
    const bool fallbacks = settings.fallbacksEnabled();
    settings.setFallbacksEnabled(false);
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys) {
        if (!Settings::isSecretKeyName(key))
            continue;
        const QVariant value = settings.value(key);
        if (value.userType() != QMetaType::QString)
            continue;
        const QString text = value.toString();
        if (!text.isEmpty() && !text.startsWith(Settings::SettingsImpl::base64Marker()))
            settings.setValue(key, Settings::SettingsImpl::markedBase64(text));
    }
    settings.setFallbacksEnabled(fallbacks);
}

void SettingsStore::clear(const QString &)
{
    std::lock_guard<std::mutex> lock(m_writer->mutex);
    m_writer->hand({SettingsFileWriter::Change::Clear, QString(), QVariant()});
}

void SettingsStore::shutdown() { }

QString SettingsStore::fileName() const
{
    std::lock_guard<std::mutex> lock(m_writer->mutex);
    return m_writer->fileName;
}

void SettingsStore::restrictFile(const QString &file)
{
    // The file may hold the password: its owner alone may read it. Whatever else stands in
    // its place (a folder) is not the store's to change.
    if (QFileInfo(file).isFile())
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

QString SettingsStore::unescapedKey(const QString &written)
{
    // The escapes QSettings writes in INI keys: "\\" for "/", "%XX" and "%UXXXX" for other
    // characters.
    QString key;
    key.reserve(written.size());
    for (int i = 0; i < written.size(); ++i) {
        const QChar c = written.at(i);
        if (c == QLatin1Char('\\')) {
            key += QLatin1Char('/');
            continue;
        }
        if (c == QLatin1Char('%')) {
            const bool wide = i + 1 < written.size() && written.at(i + 1) == QLatin1Char('U');
            const int digits = wide ? 4 : 2;
            const int start = i + 1 + (wide ? 1 : 0);
            bool ok = false;
            const ushort code = written.mid(start, digits).toUShort(&ok, 16);
            if (ok && start + digits <= written.size()) {
                key += QChar(code);
                i = start + digits - 1;
                continue;
            }
        }
        key += c;
    }
    return key;
}

void SettingsStore::forEachLine(const QByteArray &text, const std::function<bool(const QByteArray &line)> &visit)
{
    const char *const data = text.constData();
    const int size = text.size();
    int start = 0;
    for (int at = 0; at < size; ++at) {
        if (data[at] != '\n' && data[at] != '\r')
            continue;
        if (!visit(QByteArray::fromRawData(data + start, at - start)))
            return;
        if (data[at] == '\r' && at + 1 < size && data[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    visit(QByteArray::fromRawData(data + start, size - start));
}

QString SettingsStore::unreadableReason(const QByteArray &content)
{
    if (content.contains('\0'))
        return QStringLiteral("binary content");
    const QString typed = unsafeTypedValueReason(content);
    if (!typed.isEmpty())
        return typed;

    QTextCodec *const utf8 = QTextCodec::codecForName("UTF-8");
    QString reason;
    QString section;
    bool continued = false;
    bool inQuotes = false;
    int number = 0;
    forEachLine(content, [&](const QByteArray &raw) {
        ++number;
        // Line by line, so that a large file is not decoded whole. A character cut by the line
        // end is as bad as any other broken one.
        QTextCodec::ConverterState state;
        utf8->toUnicode(raw.constData(), raw.size(), &state);
        if (state.invalidChars > 0 || state.remainingChars > 0) {
            reason = QStringLiteral("not UTF-8 text");
            return false;
        }
        const QByteArray line = raw.trimmed();
        QByteArray value = line;
        if (!continued) {
            if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
                return true;
            if (line.startsWith('[')) {
                if (!line.endsWith(']')) {
                    reason = QStringLiteral("section not closed on line %1").arg(number);
                    return false;
                }
                section = QString::fromUtf8(line.mid(1, line.size() - 2));
                return true;
            }
            const int equals = line.indexOf('=');
            if (equals < 0) {
                reason = QStringLiteral("no \"=\" on line %1").arg(number);
                return false;
            }
            value = line.mid(equals + 1).trimmed();
            const bool general = section.isEmpty() || section == QLatin1String("General");
            if (general && line.left(equals).trimmed() == "version") {
                const QString text = QString::fromUtf8(value).remove(QLatin1Char('"'));
                if (!text.isEmpty() && Version::fromString(text) == Version()) {
                    reason = QStringLiteral("no version on line %1").arg(number);
                    return false;
                }
            }
        }
        continued = valueContinues(value, &inQuotes);
        return true;
    });
    return reason;
}

QString SettingsStore::unsafeTypedValueReason(const QByteArray &content)
{
    // The types a stored value may wrap are known before the walk asks for them.
    typedValueType();
    int pos = 0;
    IniLine line;
    while (readIniLine(content, pos, line)) {
        if (content.at(line.start) == '[' || line.equals < 0)
            continue;
        const QStringList texts = iniValueTexts(content, line.equals + 1, line.start + line.length);
        for (const QString &text : texts) {
            if (!typedValueReadable(text)) {
                const int number = content.left(line.start).count('\n') + 1;
                return QStringLiteral("a typed value that cannot be read safely on line %1").arg(number);
            }
        }
    }
    return QString();
}

bool SettingsStore::valueContinues(const QByteArray &text, bool *inQuotes)
{
    for (int at = 0; at < text.size(); ++at) {
        if (text.at(at) == '\\') {
            if (at + 1 == text.size())
                return true;
            ++at; // an escaped character
        } else if (text.at(at) == '"') {
            *inQuotes = !*inQuotes;
        }
    }
    return *inQuotes;
}

int SettingsStore::keySeparator(const QByteArray &line)
{
    bool inQuotes = false;
    for (int at = 0; at < line.size(); ++at) {
        const char c = line.at(at);
        if (c == '\\')
            ++at; // an escaped character
        else if (c == '"')
            inQuotes = !inQuotes;
        else if (c == '=' && !inQuotes)
            return at;
    }
    return -1;
}

namespace {

QString &systemFolderInUse()
{
    static QString folder = QStringLiteral("/etc/velmorant");
    return folder;
}

} // namespace

QString SettingsStore::systemFolder()
{
    return systemFolderInUse();
}

void SettingsStore::setSystemFolder(const QString &folder)
{
    systemFolderInUse() = folder;
}

QString SettingsStore::userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/velmorant");
}

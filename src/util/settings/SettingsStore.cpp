#include "util/settings/SettingsStore.h"

#include "LibraryLogging.h"
#include "util/app/Version.h"
#include "util/core/CheckedVariant.h"
#include "util/settings/Notifier.h"
#include "util/settings/SettingsImpl.h"
#include "util/thread/WaitNotes.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMetaType>
#include <QPoint>
#include <QRandomGenerator>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStandardPaths>
#include <QTextCodec>

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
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

// What Qt's INI writer (Qt 5, no codec) writes, so that the files stay as QSettings reads and
// writes them.
const char HexDigits[] = "0123456789ABCDEF";

void iniEscapedKey(const QString &key, QByteArray &result)
{
    for (const QChar c : key) {
        uint ch = c.unicode();
        if (ch == '/') {
            result += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
            || ch == '-' || ch == '.') {
            result += char(ch);
        } else if (ch <= 0xFF) {
            result += '%';
            result += HexDigits[ch / 16];
            result += HexDigits[ch % 16];
        } else {
            result += "%U";
            char digits[4];
            for (int i = 3; i >= 0; --i) {
                digits[i] = HexDigits[ch % 16];
                ch >>= 4;
            }
            result.append(digits, 4);
        }
    }
}

bool isHexDigit(uint ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

void iniEscapedString(const QString &text, QByteArray &result)
{
    bool needsQuotes = false;
    // A hexadecimal escape takes every hexadecimal digit after it: the next one is escaped too.
    bool escapeNextIfDigit = false;
    const int start = result.size();
    for (const QChar c : text) {
        const uint ch = c.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfDigit && isHexDigit(ch)) {
            result += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            result += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            result += "\\a";
            break;
        case '\b':
            result += "\\b";
            break;
        case '\f':
            result += "\\f";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\v':
            result += "\\v";
            break;
        case '"':
        case '\\':
            result += '\\';
            result += char(ch);
            break;
        default:
            if (ch <= 0x1F || ch >= 0x7F) {
                result += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else {
                result += char(ch);
            }
        }
    }
    if (needsQuotes || (start < result.size() && (result.at(start) == ' ' || result.at(result.size() - 1) == ' '))) {
        result.insert(start, '"');
        result += '"';
    }
}

QString variantText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return QStringLiteral("@ByteArray(") + QString::fromLatin1(bytes.constData(), bytes.size()) + QLatin1Char(')');
    }
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QKeySequence: {
        QString text = value.toString();
        if (text.contains(QChar::Null))
            text = QStringLiteral("@String(") + text + QLatin1Char(')');
        else if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return text;
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return QString::asprintf("@Size(%d %d)", size.width(), size.height());
    }
    case QMetaType::QPoint: {
        const QPoint point = value.toPoint();
        return QString::asprintf("@Point(%d %d)", point.x(), point.y());
    }
    default: {
        const bool dateTime = value.userType() == QMetaType::QDateTime;
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            stream << value;
        }
        return QLatin1String(dateTime ? "@DateTime(" : "@Variant(")
            + QString::fromLatin1(bytes.constData(), bytes.size()) + QLatin1Char(')');
    }
    }
}

void iniValue(const QVariant &value, QByteArray &result)
{
    // A one-item list is written as its item (QVariant(QString).toList() is empty): Qt does so.
    const int type = value.userType();
    if (type != QMetaType::QStringList && (type != QMetaType::QVariantList || value.toList().size() == 1)) {
        iniEscapedString(variantText(value), result);
        return;
    }
    const QVariantList items = value.toList();
    if (items.isEmpty()) {
        result += "@Invalid()";
        return;
    }
    for (int i = 0; i < items.size(); ++i) {
        if (i != 0)
            result += ", ";
        iniEscapedString(variantText(items.at(i)), result);
    }
}

// A key as QSettings keeps it: no slash at either end, none doubled.
QString normalizedKey(const QString &key)
{
    QString result;
    result.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('/') && (result.isEmpty() || result.endsWith(QLatin1Char('/'))))
            continue;
        result += c;
    }
    if (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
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
    SettingsStore::Fault fault;
    // Of the organisation's and application's file: the folders of the user's and the system's
    // files, and whether QSettings still reads the user's shared file and the system's (it does
    // not once one that it must not open could not be moved aside). Used by the thread alone.
    QString userFolder;
    QString systemFolder;
    bool sharedRead = true;
    bool systemRead = true;
    // A write's temporary once it has a name (until it is renamed or removed), for the store's end
    // to remove when it leaves the write to the thread; and the one that end removed.
    QByteArray temporary;
    QByteArray removedTemporary;
    // Set when a temporary's link found no /proc: later writes name theirs from the start.
    bool namedTemporaries = false;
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

    // As QSettings takes the change: its key as QSettings keeps it, a set of no key left out.
    static void applyAsWritten(QMap<QString, QVariant> &values, const Change &change)
    {
        Change normalized = change;
        normalized.key = normalizedKey(change.key);
        if (change.kind == Change::Set && normalized.key.isEmpty())
            return;
        apply(values, normalized);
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

    // What QSettings holds of the file: its own keys, and what only the fallback files give.
    struct View
    {
        QMap<QString, QVariant> own;
        QMap<QString, QVariant> fallback;
    };
    static View view(QSettings &settings)
    {
        View view;
        settings.setFallbacksEnabled(false);
        for (const QString &key : settings.allKeys())
            view.own.insert(key, settings.value(key));
        settings.setFallbacksEnabled(true);
        for (const QString &key : settings.allKeys()) {
            if (!view.own.contains(key))
                view.fallback.insert(key, settings.value(key));
        }
        return view;
    }

    // With the lock held: what reads see from now. Changes the disk did not take go on top of
    // the file, as they will be written, then those handed over since, then those a hold keeps
    // back.
    void take(View view)
    {
        for (const QVector<Change> *pending : {&unwritten, &changes, &held}) {
            for (const Change &change : *pending)
                apply(view.own, change);
        }
        own = std::move(view.own);
        fallback = std::move(view.fallback);
    }

    QString ownFile() const
    {
        return explicitFile.isEmpty()
            ? userFolder + QLatin1Char('/') + organization + QLatin1Char('/') + application + QStringLiteral(".conf")
            : explicitFile;
    }

    std::unique_ptr<QSettings> open() const
    {
        if (!explicitFile.isEmpty() || !sharedRead)
            return std::make_unique<QSettings>(ownFile(), QSettings::IniFormat);
        return std::make_unique<QSettings>(QSettings::UserScope, organization, application);
    }

    // Before QSettings reads: none of the files it reads holds it up for ever or crashes it, as the
    // start has them. The own file is moved aside unopened; so is the user's shared one, or where it
    // cannot be, the own file is read alone; a system file refused leaves the system's unread. True
    // when the object is to be made anew, without what it may no longer read.
    bool guardReads()
    {
        bool movable = false;
        const QString own = ownFile();
        const QString ownRefusal = SettingsStore::readRefusal(own, &movable);
        // A folder, or a file it cannot open, QSettings refuses itself: the write says so.
        if (!ownRefusal.isEmpty() && movable) {
            const QString kept = SettingsStore::moveAside(own);
            const QString message
                = QStringLiteral("Settings: cannot read the settings file \"%1\" (%2)").arg(own, ownRefusal);
            if (kept.isEmpty())
                qCWarning(lcLibrary).noquote() << message + QStringLiteral(" and cannot keep a copy of it");
            else
                qCWarning(lcLibrary).noquote() << message + QStringLiteral("; it is kept as \"%1\"").arg(kept);
        }
        if (!explicitFile.isEmpty())
            return false;
        bool again = false;
        if (sharedRead) {
            const QString shared = userFolder + QLatin1Char('/') + organization + QStringLiteral(".conf");
            const QString refusal = SettingsStore::readRefusal(shared, &movable);
            if (!refusal.isEmpty()) {
                const QString kept = movable ? SettingsStore::moveAside(shared) : QString();
                const QString message
                    = QStringLiteral("Settings: cannot read the settings file \"%1\" (%2)").arg(shared, refusal);
                if (!kept.isEmpty()) {
                    qCWarning(lcLibrary).noquote() << message + QStringLiteral("; it is kept as \"%1\"").arg(kept);
                } else {
                    sharedRead = false;
                    again = true;
                    qCWarning(lcLibrary).noquote() << message
                            + (movable ? QStringLiteral(", and it cannot be moved aside") : QString())
                            + QStringLiteral(": only \"%1\" is read").arg(own);
                }
            }
        }
        // The system's are not moved: where one is refused, QSettings looks for them below a
        // device, where nothing can be.
        if (sharedRead && systemRead) {
            const QString application = systemFolder + QLatin1Char('/') + organization + QLatin1Char('/')
                + this->application + QStringLiteral(".conf");
            const QString shared = systemFolder + QLatin1Char('/') + organization + QStringLiteral(".conf");
            for (const QString &file : {application, shared}) {
                const QString refusal = SettingsStore::readRefusal(file, &movable);
                if (refusal.isEmpty())
                    continue;
                qCWarning(lcLibrary).noquote() << QStringLiteral(
                    "Settings: cannot read the system's settings file \"%1\" (%2); no system settings are read")
                                                      .arg(file, refusal);
                systemRead = false;
                again = true;
                QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("/dev/null"));
                break;
            }
        }
        return again;
    }

    int faultAt(const char *step)
    {
        SettingsStore::Fault copy;
        {
            std::lock_guard<std::mutex> lock(mutex);
            copy = fault;
        }
        return copy ? copy(step) : 0;
    }

    // The temporary's name, for the store's end; false when that end removed it already.
    bool nameTemporary(const QByteArray &name)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (removedTemporary == name)
            return false;
        temporary = name;
        return true;
    }

    void dropTemporary()
    {
        std::lock_guard<std::mutex> lock(mutex);
        temporary.clear();
    }

    static int writeAll(int fd, const char *data, qint64 size)
    {
        while (size > 0) {
            const ssize_t written = ::write(fd, data, size_t(std::min<qint64>(size, 1 << 30)));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            data += written;
            size -= written;
        }
        return 0;
    }

    // The text in the file's place, through a temporary beside it that took every byte and was
    // synced: 0, else the errno of the step that failed, with no temporary left and the old file
    // as it was. The temporary has no name until then where the file system allows, so that a
    // process killed meanwhile leaves nothing behind.
    int replaceFile(const QString &file, const QByteArray &text)
    {
        const QByteArray target = QFile::encodeName(file);
        const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
        QByteArray name;
        int fd = namedTemporaries ? -1 : ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        const bool unnamed = fd >= 0;
        int code = 0;
        if (!unnamed) {
            code = nameBeside(target, &name, [&fd](const QByteArray &candidate) {
                fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                return fd >= 0 ? 0 : errno;
            });
        }
        const qint64 half = text.size() / 2;
        if (code == 0)
            code = writeAll(fd, text.constData(), half);
        if (code == 0)
            code = faultAt("write");
        if (code == 0)
            code = writeAll(fd, text.constData() + half, text.size() - half);
        if (code == 0)
            code = faultAt("sync");
        if (code == 0 && ::fsync(fd) != 0)
            code = errno;
        if (code == 0 && unnamed) {
            const QByteArray source = "/proc/self/fd/" + QByteArray::number(fd);
            code = nameBeside(target, &name, [&source](const QByteArray &candidate) {
                if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0)
                    return 0;
                return errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0 ? NoProc : errno;
            });
            if (code == NoProc) {
                // No /proc to link it through: this write and the later ones name theirs first.
                ::close(fd);
                namedTemporaries = true;
                return replaceFile(file, text);
            }
        }
        if (fd >= 0 && ::close(fd) != 0 && code == 0)
            code = errno;
        if (code == 0)
            code = faultAt("rename");
        if (code == 0 && ::rename(name.constData(), target.constData()) != 0)
            code = errno;
        if (code != 0 && !name.isEmpty())
            ::unlink(name.constData());
        dropTemporary();
        if (code != 0)
            return code;
        // The rename itself on the disk; the file is in place whatever this says.
        const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd >= 0) {
            ::fsync(folderFd);
            ::close(folderFd);
        }
        return 0;
    }

    static constexpr int NoProc = -1;

    // Gives a temporary a free name beside the target through create (0, or the errno; EEXIST
    // for a name taken), known to the store's end before it exists, so that the end finds it
    // whenever it comes: 0 (with the name), else the errno (and a name to remove, if any).
    int nameBeside(
        const QByteArray &target, QByteArray *name, const std::function<int(const QByteArray &candidate)> &create)
    {
        static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray candidate = target + '.';
            for (int i = 0; i < 6; ++i)
                candidate += Letters[QRandomGenerator::global()->bounded(int(sizeof(Letters) - 1))];
            nameTemporary(candidate);
            const int code = create(candidate);
            if (code == 0) {
                *name = candidate;
                // The end may have come between the name and the file: the file goes then.
                return nameTemporary(candidate) ? 0 : ENOENT;
            }
            dropTemporary();
            if (code != EEXIST)
                return code;
        }
        return EEXIST;
    }

    // One write of the file, as QSettings::sync() would make it, without the store's lock: what the
    // file holds now (another process's changes too) with the changes on top. False, with why,
    // when the file was not replaced.
    bool putOnDisk(
        std::unique_ptr<QSettings> &settings, const QVector<Change> &again, const QVector<Change> &batch, QString *why)
    {
        const QString file = settings->fileName();
        // QSettings makes a missing folder for its file.
        if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
            *why = writeFailure(file);
            return false;
        }
        // The lock of every process that writes the file through QSettings.
        QLockFile lock(file + QStringLiteral(".lock"));
        if (!lock.lock()) {
            *why = writeFailure(file);
            return false;
        }
        settings->sync();
        const bool readable = settings->status() != QSettings::AccessError;
        bool taken = false;
        if (readable) {
            QMap<QString, QVariant> values;
            settings->setFallbacksEnabled(false);
            for (const QString &key : settings->allKeys()) {
                // A key QSettings lists but cannot read (the empty key of a section, one written
                // with a slash at an end) holds nothing the program can read: it is left out.
                if (normalizedKey(key) == key)
                    values.insert(key, settings->value(key));
            }
            settings->setFallbacksEnabled(true);
            for (const QVector<Change> *changes : {&again, &batch}) {
                for (const Change &change : *changes)
                    applyAsWritten(values, change);
            }
            SettingsStore::markSecrets(values);
            QByteArray text = SettingsStore::iniText(values);
            // QSettings reads a file again only when its size or its time changed, and the time may
            // not have moved since it read the one there: a new file of the same size gets a line
            // more.
            const qint64 size = QFileInfo(file).size();
            if (size > 0 && text.size() == size)
                text += '\n';
            const int code = replaceFile(file, text);
            taken = code == 0;
            if (!taken)
                *why = qt_error_string(code);
            // What is on disk now.
            settings->sync();
        } else {
            *why = writeFailure(file);
        }
        // QSettings keeps the first error it meets: the next read starts afresh.
        if (settings->status() != QSettings::NoError)
            settings = open();
        return taken;
    }

    void run()
    {
        if (explicitFile.isEmpty()) {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userFolder);
            QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, systemFolder);
        }
        guardReads();
        std::unique_ptr<QSettings> settings = open();
        View first = view(*settings);
        {
            std::lock_guard<std::mutex> lock(mutex);
            take(std::move(first));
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
            if (guardReads())
                settings = open();
            bool taken = false;
            QString why = QStringLiteral("the disk did not take it");
            {
                const Thread::WaitNote note(
                    QStringLiteral("the disk (writing the settings file %1)").arg(settings->fileName()));
                const auto write = [&] { taken = putOnDisk(settings, again, batch, &why); };
                if (syncStep)
                    syncStep(write);
                else
                    write();
            }
            SettingsStore::restrictFile(settings->fileName());
            View after = view(*settings);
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
            take(std::move(after));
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

// Removes the temporary on a thread of its own, waiting EndingMilliseconds at most: the disk that
// holds the write may hold this too.
void removeLeftTemporary(const QByteArray &name)
{
    auto removed = std::make_shared<std::promise<void>>();
    std::future<void> done = removed->get_future();
    std::thread([name, removed] {
        ::unlink(name.constData());
        removed->set_value();
    }).detach();
    if (done.wait_for(std::chrono::milliseconds(EndingMilliseconds)) != std::future_status::ready)
        qCWarning(lcLibrary) << "Settings: the temporary of the settings file's write is still there:" << name;
}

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
    m_writer->userFolder = userFolder();
    m_writer->systemFolder = systemFolder();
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
    // The temporary of the write left to the thread goes now: the program may end before the
    // write does.
    const QByteArray temporary = writer->temporary;
    writer->removedTemporary = temporary;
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
        if (!temporary.isEmpty())
            removeLeftTemporary(temporary);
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

void SettingsStore::setFault(const Fault &fault)
{
    std::lock_guard<std::mutex> lock(m_writer->mutex);
    m_writer->fault = fault;
}

void SettingsStore::setClock(const Thread::WatchClock &clock)
{
    std::lock_guard<std::mutex> lock(m_writer->mutex);
    m_writer->clock = clock;
    m_writer->writeChanged.notify_all();
}

void SettingsStore::markSecrets(QMap<QString, QVariant> &values)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!Settings::isSecretKeyName(it.key()) || it.value().userType() != QMetaType::QString)
            continue;
        const QString text = it.value().toString();
        if (!text.isEmpty() && !text.startsWith(Settings::SettingsImpl::base64Marker()))
            it.value() = Settings::SettingsImpl::markedBase64(text);
    }
}

QByteArray SettingsStore::iniValueText(const QVariant &value)
{
    QByteArray text;
    iniValue(value, text);
    return text;
}

QByteArray SettingsStore::iniText(const QMap<QString, QVariant> &values)
{
    // By section (the key's first part; none for [General]), both in name order, as Qt writes
    // keys it did not read from the file.
    QMap<QString, QMap<QString, QVariant>> sections;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int slash = it.key().indexOf(QLatin1Char('/'));
        if (slash < 0)
            sections[QString()].insert(it.key(), it.value());
        else
            sections[it.key().left(slash)].insert(it.key().mid(slash + 1), it.value());
    }
    QByteArray text;
    for (auto section = sections.constBegin(); section != sections.constEnd(); ++section) {
        QByteArray name;
        iniEscapedKey(section.key(), name);
        if (name.isEmpty())
            name = "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            name = "[%General]";
        else
            name = '[' + name + ']';
        if (section != sections.constBegin())
            text += '\n';
        text += name + '\n';
        for (auto it = section->constBegin(); it != section->constEnd(); ++it) {
            iniEscapedKey(it.key(), text);
            text += '=';
            iniValue(it.value(), text);
            text += '\n';
        }
    }
    return text;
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

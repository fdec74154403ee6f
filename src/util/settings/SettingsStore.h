#pragma once

#include "util/settings/Settings.h"
#include "util/thread/WatchClock.h"

#include <QDeadlineTimer>
#include <QMap>
#include <QMetaObject>
#include <QVariant>

#include <functional>
#include <memory>

struct SettingsFileWriter;

// The local settings file, read through QSettings. The root is ignored. Values whose INI
// text would come back as another type are written wrapped, so that a new process reads
// what was written. The file is kept readable by its owner only.
//
// The file is read and written on a thread of the store's own, which alone uses the QSettings
// object: a write takes QSettings' lock file, reads in what another process wrote (as QSettings
// merges it), puts the text QSettings would write into a temporary file beside the file, syncs it
// and renames it over the file; the caller (the GUI thread) must not wait on that. The file is
// replaced only by a temporary that took every byte: a write cut short (a full disk, the file-size
// limit of the process) leaves the old file as it was, and no temporary. A change is seen by reads
// at once; changes handed over while a write is under way go to the disk together with the next
// one, in the order they came, and so do those made during a hold. A write the disk does not take
// (a full or read-only folder, a write cut short) is tried again every RetryMs, with no other
// change needed, until it does; meanwhile unwritten() says how many changes wait and why, and
// those who watch the writes hear of it. So it says of a write the disk has not finished after
// SlowWriteMs (a slow or hung home), and of the changes waiting behind it. Before each read, the
// files QSettings would read are looked at as the start looks at them (readRefusal): none that
// would hold the reader up for ever or crash it is opened.
class SettingsStore : public Settings::Store
{
public:
    // Exactly that file, in INI format.
    explicit SettingsStore(const QString &fileName);
    // The native-format user-scope file of the organisation and application.
    SettingsStore(const QString &organization, const QString &application);
    ~SettingsStore() override;

    void init(const QString &root) override;
    void set(const QString &root, const QString &key, const QVariant &value) override;
    // A value the program keeps for itself: unwritten() counts it apart.
    void setOwn(const QString &root, const QString &key, const QVariant &value) override;
    QVariant get(const QString &root, const QString &key) override;
    void remove(const QString &root, const QString &key) override;
    QList<Settings::Key> keys(const QString &group) override;
    // Hands the changes over and waits until they are on disk.
    void flush() override;
    void flushSoon() override;
    bool flushBefore(QDeadlineTimer deadline) override;
    void clear(const QString &root) override;
    void shutdown() override;
    QString fileName() const override;

    // Changes made from hold() to the matching release() read at once, but go to the disk only
    // then, together in one write: a change of several keys (the start's migration clears the
    // file and writes the kept values back) never leaves the file half made, also when the
    // process is killed between them. A flush meanwhile writes what came before the hold; the
    // store's end writes what a hold kept back. Holds nest.
    void hold();
    void release();

    // A key as written in the file ("consul\\token", "pass%77ord") as a key path ("consul/token",
    // "password").
    static QString unescapedKey(const QString &written);

    // Why a file of this text would not be read back as it stands, or an empty text when it
    // would: bytes that are not UTF-8 text, a line that is neither a section, a comment nor
    // "key=value", or a "version" that is no version. QSettings would replace such a file.
    static QString unreadableReason(const QByteArray &content);
    // Why a typed value of the text ("@Variant(...)", "@DateTime(...)", found as Qt's INI reader
    // splits and unescapes values) cannot be read safely, or an empty text: Qt's own reader trusts
    // the element counts in such a value and crashes on a crafted one.
    static QString unsafeTypedValueReason(const QByteArray &content);
    // Calls visit with each line of a settings text, lines ending as QSettings ends them: at a
    // line feed, a carriage return or both. The text after the last line end is a line too
    // (empty when the text ends with one). The lines share the text's bytes, so a large file
    // is never copied whole; visit returns false to stop.
    static void forEachLine(const QByteArray &text, const std::function<bool(const QByteArray &line)> &visit);
    // Whether a value (or the part of it on one line) goes on to the next line: it ends with a
    // backslash, or a quote is left open. inQuotes carries the open quote from line to line.
    static bool valueContinues(const QByteArray &text, bool *inQuotes);
    // Where a line's key ends as QSettings reads it: the first "=" outside double quotes (a
    // quoted "=" belongs to the key). -1 when there is none.
    static int keySeparator(const QByteArray &line);

    // The settings folders of the system and the user scope.
    static QString systemFolder();
    static QString userFolder();
    // For tests, before the settings are made: another folder for the system scope.
    static void setSystemFolder(const QString &folder);

    // The changes the file has not taken (the keys set or removed since its last write that the
    // disk took, and those of a write under way for SlowWriteMs or more with the changes handed
    // over behind it), how many of them are the program's own (setOwn: its launch time, the version
    // it ran), and why; and whether a write is under way that has not lasted that long yet (whose
    // changes are not counted).
    struct Unwritten
    {
        int count = 0;
        QString failure;
        int own = 0;
        bool writing = false;
        // What the user changed of them.
        int users() const { return count - own; }
    };
    Unwritten unwritten() const;
    static constexpr int RetryMs = 1000;
    static constexpr int SlowWriteMs = 1000;
    // Calls the function in the context's thread whenever what unwritten() says changes, until the
    // context or the store goes.
    QMetaObject::Connection watchWriting(QObject *context, std::function<void()> function);

    // Runs each write (lock, read, save, sync, rename) on the writer's thread; it must call
    // write(). For tests, which hold a write in it.
    using Sync = std::function<void(const std::function<void()> &write)>;
    void setSync(const Sync &sync);
    // A failure put in the way of a step of a write: "write", halfway through the bytes (as a write
    // cut short); "sync", before the temporary is synced; "rename", before the temporary, named by
    // then, takes the file's place. An errno, 0 to go on; it may hold the write. For tests.
    using Fault = std::function<int(const char *step)>;
    void setFault(const Fault &fault);
    // The clock that times a write under way against SlowWriteMs. For tests.
    void setClock(const Thread::WatchClock &clock);

    // The text Qt's INI writer puts in a file for the values (key paths as QSettings has them),
    // sections and keys in the order it gives new ones; QSettings reads it back as these values.
    static QByteArray iniText(const QMap<QString, QVariant> &values);
    // One value as that writer puts it after its key's "=".
    static QByteArray iniValueText(const QVariant &value);

    // Why QSettings must not open a file it would read (a folder, no regular file, one that cannot
    // be opened, or one with a typed value Qt's reader would crash on), or an empty text; and
    // whether it may be moved aside (no folder, and not for want of access). Never opens a FIFO.
    static QString readRefusal(const QString &file, bool *movable);
    // The file moved aside, "<name>.unreadable-<time>", so that the settings go on without it;
    // copied there when it cannot be moved (a regular file only). Empty when neither worked.
    static QString moveAside(const QString &file);

private:
    friend struct SettingsFileWriter;

    static void restrictFile(const QString &file);
    // Secrets the file holds in plain (written by hand, or by an older version) are written in
    // their marked form; done before every save.
    static void markSecrets(QMap<QString, QVariant> &values);

    std::shared_ptr<SettingsFileWriter> m_writer;
};

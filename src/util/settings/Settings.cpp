/*
 * Reads and writes settings by key through a set of stores, with in-memory overrides above them
 * and registered defaults below. A read tries the override, the store, the caller's default and
 * the registered default, in that order; a write goes to the overrides or to one store, then to
 * the key's notifier and the settingChanged signal. Keys are indexes into a path table with its
 * own lock, while the rest shares one recursive mutex, so a method holding it can call another
 * that takes it. Shutting down flushes first, then deletes the notifiers and stores.
 */
#include "util/settings/Settings.h"
#include "LibraryLogging.h"
#include "util/core/RepeatedMessage.h"
#include "util/core/SecretKeys.h"
#include "util/settings/Notifier.h"
#include "util/settings/SettingsImpl.h"
#include "util/unix/Privilege.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>

namespace {

// The path texts of all keys ever built; a key is its text's position. Its lock guards
// nothing else, so building a key never waits on the settings lock.
struct KeyTable
{
    // Not recursive: code holding it must not build a key or call Key::toString(), which both lock
    // it.
    QMutex mutex;
    QStringList paths;
    QHash<QString, int> indexes;
    QStringList keepList;
};

// Never destroyed: background calls still running while the program ends build and read keys
// during the static destructors (the background pool is never waited for).
KeyTable &keyTable()
{
    static KeyTable *const table = new KeyTable;
    return *table;
}

// Everything that exists before and beside the settings object.
struct Globals
{
    // Recursive because locked methods call each other: putValue() calls value(), and shutdown()
    // calls flush().
    QRecursiveMutex mutex;
    QMap<Settings::Key, QVariant> defaults;
    // Values set for MemoryStore. An invalid one still hides the store's value and leaves the
    // defaults to answer.
    QMap<Settings::Key, QVariant> overrides;
    bool resetOnVersionChange = false;
    QString confFile;
};

// Never destroyed, as the key table.
Globals &globals()
{
    static Globals *const g = new Globals;
    return *g;
}

// Turns marked Base64 text back into plain text; a value that is not a string, or lacks the
// marker, passes through unchanged.
QVariant decodeMarked(const QVariant &value)
{
    if (value.userType() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    const QString marker = Settings::SettingsImpl::base64Marker();
    if (!text.startsWith(marker))
        return value;
    QByteArray bytes = QByteArray::fromBase64(text.mid(marker.size()).toLatin1());
    // The text ends at the first zero byte: the decoded bytes "ab", 0, "cd" give "ab".
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

} // namespace

// Keys

Settings::Key::Key()
    : m_index(-1)
{
}

Settings::Key::Key(const char *path, MigrationPolicy policy)
    : m_index(-1)
{
    enter(QString::fromUtf8(path), policy);
}

Settings::Key::Key(const QString &path, MigrationPolicy policy)
    : m_index(-1)
{
    enter(path, policy);
}

// Equal texts share one index: with two paths in the table a new one gets 2, and building it again
// finds 2. The policy counts only when the path first enters, so a path entered as Reset does not
// join the keep list through a later Keep.
void Settings::Key::enter(const QString &path, MigrationPolicy policy)
{
    KeyTable &table = keyTable();
    QMutexLocker lock(&table.mutex);
    const auto it = table.indexes.constFind(path);
    if (it != table.indexes.constEnd()) {
        m_index = it.value();
        return;
    }
    // The list only grows, so an index once handed out keeps its path for the life of the process.
    m_index = table.paths.size();
    table.paths.append(path);
    table.indexes.insert(path, m_index);
    if (policy == Keep)
        table.keepList.append(path);
}

QString Settings::Key::toString() const
{
    // A key built without a path has index -1 and gives a null string.
    if (m_index < 0)
        return QString();
    KeyTable &table = keyTable();
    QMutexLocker lock(&table.mutex);
    return table.paths.value(m_index);
}

// Joins the path texts and looks the result up as a key of its own: "a" += "b" gives the key of
// "a/b". The slash is added even when one side is empty.
Settings::Key &Settings::Key::operator+=(const Key &other)
{
    *this = Key(toString() + QLatin1Char('/') + other.toString(), Reset);
    return *this;
}

Settings::Key operator+(const Settings::Key &a, const Settings::Key &b)
{
    Settings::Key joined(a);
    joined += b;
    return joined;
}

// Stores

Settings::Store::~Store() = default;

QString Settings::Store::fileName() const
{
    return QString();
}

// For a store with no delayed writing, soon means now.
void Settings::Store::flushSoon()
{
    flush();
}

void Settings::Store::setOwn(const QString &root, const QString &key, const QVariant &value)
{
    set(root, key, value);
}

// The default does not look at the deadline: it returns once flush() does. A store that can be
// slow has to override it for the limit to count.
bool Settings::Store::flushBefore(QDeadlineTimer)
{
    flush();
    return true;
}

bool Settings::Store::loaded() const
{
    return true;
}

void Settings::Store::announceLoaded()
{
    Settings::instance()->announceValuesArrived();
}

// Process-wide state

QRecursiveMutex &Settings::SettingsImpl::mutex()
{
    return globals().mutex;
}

QStringList Settings::SettingsImpl::keepList()
{
    KeyTable &table = keyTable();
    QMutexLocker lock(&table.mutex);
    return table.keepList;
}

bool Settings::SettingsImpl::resetOnVersionChange()
{
    QMutexLocker lock(&globals().mutex);
    return globals().resetOnVersionChange;
}

QString Settings::SettingsImpl::confFile()
{
    QMutexLocker lock(&globals().mutex);
    return globals().confFile;
}

// Called with the settings lock held. The containers are emptied as well as their objects deleted,
// so the destructor's call after an earlier shutdown() finds nothing left to delete.
void Settings::SettingsImpl::closeAll()
{
    qDeleteAll(notifiers);
    notifiers.clear();
    for (Store *s : qAsConst(stores)) {
        // Before the delete, while the store's derived part still exists and its virtual methods
        // can be reached.
        s->shutdown();
        delete s;
    }
    stores.clear();
}

void Settings::setResetOnVersionChange(bool reset)
{
    qCDebug(lcLibrary) << "Settings::setResetOnVersionChange:" << (reset ? "true" : "false");
    QMutexLocker lock(&globals().mutex);
    globals().resetOnVersionChange = reset;
}

void Settings::setConfFile(const QString &fileName)
{
    qCDebug(lcLibrary) << "Settings::setConfFile:" << fileName;
    QMutexLocker lock(&globals().mutex);
    globals().confFile = fileName;
}

// The first registration wins: a later one for the same key is refused with a warning and leaves
// the value as it was.
bool Settings::addDefaultValue(Key key, const QVariant &value, Encoding)
{
    Globals &g = globals();
    QMutexLocker lock(&g.mutex);
    if (g.defaults.contains(key)) {
        qCWarning(lcLibrary) << "Settings - there is already a default value for" << key.toString();
        return false;
    }
    g.defaults.insert(key, value);
    return true;
}

// The settings object

Settings::Settings()
{
    // Made before the object so that they outlive it at exit.
    globals();
    keyTable();
    // settingChanged carries a Key, and a queued connection can copy only arguments of registered
    // types.
    qRegisterMetaType<Settings::Key>("Settings::Key");

    d = new SettingsImpl(this);
    qCDebug(lcLibrary) << "Settings::Settings";
    installLocalStore();
}

Settings::~Settings()
{
    QMutexLocker lock(&globals().mutex);
    d->closeAll();
}

Settings *Settings::instance()
{
    // Built on the first call; other threads calling meanwhile wait until the constructor is done.
    // The constructor's own thread must not come back here before that.
    static Settings settings;
    return &settings;
}

// Takes ownership of the store in every case: one offered for a type that cannot hold a store is
// deleted at once.
void Settings::setStore(StoreType type, Store *store)
{
    QMutexLocker lock(&globals().mutex);
    if (type != LocalStore && type != DatabaseStore) {
        qCWarning(lcLibrary) << "Settings::setStore - not a store type:" << int(type);
        delete store;
        return;
    }
    delete d->stores.take(type);
    // No store: the type is left without one.
    if (!store)
        return;
    d->stores.insert(type, store);
    store->init(d->root);
    announceValuesArrived();
}

// The store stays owned by the settings: replacing it through setStore() or calling shutdown()
// deletes it, so the pointer must not be kept beyond either.
Settings::Store *Settings::store(StoreType type) const
{
    QMutexLocker lock(&globals().mutex);
    return d->stores.value(type);
}

QString Settings::storeFile(StoreType type) const
{
    QMutexLocker lock(&globals().mutex);
    Store *s = d->stores.value(type);
    return s ? s->fileName() : QString();
}

void Settings::setDefaultStoreType(StoreType type)
{
    QMutexLocker lock(&globals().mutex);
    if (d->defaultStoreType == type)
        return;
    d->defaultStoreType = type;
    // Reads that name no particular store may now give other values, so receivers are told to read
    // again.
    announceValuesArrived();
}

bool Settings::storeLoaded(StoreType type) const
{
    QMutexLocker lock(&globals().mutex);
    if (type == DefaultStore)
        type = d->defaultStoreType;
    const Store *s = d->stores.value(type);
    return s && s->loaded();
}

void Settings::announceValuesArrived()
{
    // Posted, from whichever thread: the receivers hear of it once the change is complete (a
    // store installed, then made the default) and never under the settings' lock.
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(
            this, [this] { emit valuesArrived(); }, Qt::QueuedConnection);
}

void Settings::setRoot(const QString &root)
{
    QMutexLocker lock(&globals().mutex);
    // The stores get the root with each read and write, so the next one already uses the new root.
    d->root = root;
}

// With 5 registered as the default and nothing stored, a caller's default of 7 gives 7, and no
// caller's default gives 5. An override wins whichever store type is asked for.
QVariant Settings::value(Key key, const QVariant &defaultValue, StoreType type) const
{
    Globals &g = globals();
    QMutexLocker lock(&g.mutex);

    const auto over = g.overrides.constFind(key);
    if (over != g.overrides.constEnd()) {
        // Overrides are kept as the caller gave them, without a marker, so they need no decoding.
        if (over.value().isValid())
            return over.value();
        return defaultValue.isValid() ? defaultValue : g.defaults.value(key);
    }

    if (type == DefaultStore)
        type = d->defaultStoreType;
    QVariant result;
    if (Store *s = d->stores.value(type))
        result = s->get(d->root, key.toString());
    if (!result.isValid())
        result = defaultValue.isValid() ? defaultValue : g.defaults.value(key);
    // Defaults pass through here too, so a default given in marked form is also decoded.
    return decodeMarked(result);
}

void Settings::setValue(Key key, const QVariant &value, StoreType type, Encoding encoding)
{
    putValue(key, value, type, encoding, false);
}

void Settings::setOwnValue(Key key, const QVariant &value, StoreType type)
{
    putValue(key, value, type, Plain, true);
}

// Does the work of setValue() and setOwnValue(); own chooses the store's setOwn() over its set().
// The order matters: a secret key is redirected before the comparison, so that the value compared
// comes from the store about to be written.
void Settings::putValue(Key key, const QVariant &value, StoreType type, Encoding encoding, bool own)
{
    Globals &g = globals();
    {
        // The block ends the lock before settingChanged is emitted, so slots called directly do
        // not run under it unless the caller holds it already.
        QMutexLocker lock(&g.mutex);
        const QString path = key.toString();

        // Secrets ("password", "amqp-password", ...) are kept Base64-marked and only in the per-user file.
        if (isSecretKeyName(path) && type != MemoryStore) {
            type = LocalStore;
            encoding = Base64;
        }

        // Values are never logged: they may be secrets. Every setting written as root would
        // repeat the warning; it is written once, then now and then with its count.
        if (Util::have_root_privileges()) {
            static RepeatedMessage &rootWarning = RepeatedMessage::shared(QStringLiteral("Settings: root privileges"));
            if (const int count = rootWarning.occurred())
                qCWarning(lcLibrary) << "Settings: process has root privileges when set(" << path << ","
                                     << ")" << RepeatCount {count};
        }

        // Compared with what the target store answers: a value the default store already holds
        // must still reach the local file when the user asks for it there.
        if (this->value(key, QVariant(), type) == value)
            return;

        // Resolved to a real type only now; value() above does this for itself.
        if (type == DefaultStore)
            type = d->defaultStoreType;

        if (type == MemoryStore) {
            g.overrides.insert(key, value);
        } else if (Store *s = d->stores.value(type)) {
            QVariant stored = value;
            // A Base64 value reads back as text: the number 42 goes in as "42" and value() returns
            // a string.
            if (encoding == Base64) {
                stored = SettingsImpl::markedBase64(value.toString());
            } else if (value.userType() == QMetaType::QVariantList) {
                qCWarning(lcLibrary) << "Settings::keys: try to convert from QVariant::List to QStringList";
                // The elements become text: a list of 1 and 2 is stored as "1" and "2".
                stored = value.toStringList();
            }
            if (own)
                s->setOwn(d->root, path, stored);
            else
                s->set(d->root, path, stored);
        } else {
            qCWarning(lcLibrary) << "Settings::setValue - no store";
        }
        // Under the lock: a shutdown on another thread may delete the notifier.
        if (Notifier *notifier = d->notifiers.value(key))
            emit notifier->changed(value);
    }
    // Like the notifier, the signal carries the value as the caller gave it, not the marked or
    // converted form the store received.
    emit settingChanged(key, value);
}

void Settings::remove(const Key &key)
{
    {
        QMutexLocker lock(&globals().mutex);
        const QString path = key.toString();
        // An override would still answer for the key: a removed key reads as absent (the caller's
        // or the registered default), also when it was kept in memory only.
        globals().overrides.remove(key);
        // Removed from all stores, not just the default one; otherwise a read naming another type
        // would still find it.
        for (Store *s : qAsConst(d->stores))
            s->remove(d->root, path);
        if (Notifier *notifier = d->notifiers.value(key))
            emit notifier->changed(QVariant());
    }
    // An invalid value is how receivers hear of a removal; it is sent whether or not a store held
    // the key.
    emit settingChanged(key, QVariant());
}

// Joins what the stores report, so a key reported by two of them is listed twice. Keys that have
// only an override or a registered default are not added here.
QList<Settings::Key> Settings::keys(const Key &group)
{
    QMutexLocker lock(&globals().mutex);
    if (d->stores.isEmpty()) {
        qCWarning(lcLibrary) << "Settings::keys: failed to find any stores";
        return {};
    }
    QList<Key> result;
    const QString path = group.toString();
    for (Store *s : qAsConst(d->stores))
        result += s->keys(path);
    return result;
}

// Asks the store alone: for a key with only an override or a default this is false, though value()
// returns something.
bool Settings::haveValue(Key key, StoreType type)
{
    QMutexLocker lock(&globals().mutex);
    if (type == DefaultStore)
        type = d->defaultStoreType;
    Store *s = d->stores.value(type);
    return s && s->get(d->root, key.toString()).isValid();
}

// Overrides and registered defaults stay, and no change is signalled from here.
void Settings::clear()
{
    QMutexLocker lock(&globals().mutex);
    for (Store *s : qAsConst(d->stores))
        s->clear(d->root);
}

void Settings::clear(StoreType type)
{
    QMutexLocker lock(&globals().mutex);
    if (Store *s = d->stores.value(type))
        s->clear(d->root);
}

void Settings::flush()
{
    QMutexLocker lock(&globals().mutex);
    for (Store *s : qAsConst(d->stores))
        s->flush();
}

bool Settings::flush(QDeadlineTimer deadline)
{
    QMutexLocker lock(&globals().mutex);
    bool written = true;
    // The call stands before the &&, so each store is still flushed after an earlier one returned
    // false. All share one deadline: time spent by the first is gone for the next.
    for (Store *s : qAsConst(d->stores))
        written = s->flushBefore(deadline) && written;
    return written;
}

void Settings::flushSoon()
{
    QMutexLocker lock(&globals().mutex);
    for (Store *s : qAsConst(d->stores))
        s->flushSoon();
}

void Settings::shutdown()
{
    QMutexLocker lock(&globals().mutex);
    // A disk far behind must not hold the close: what is not written by then is left to the
    // stores' threads.
    if (!flush(QDeadlineTimer(ShutdownFlushMilliseconds)))
        qCWarning(lcLibrary) << "Settings: not every change was written within" << ShutdownFlushMilliseconds << "ms";
    // Still under the lock taken at the top, so no other thread can set a value between the flush
    // and the close. Reads afterwards are answered from overrides and defaults.
    d->closeAll();
}

// The key's first connection creates its notifier, which later receivers share. The slot is given
// as SLOT() text and matched at run time; false means the connection was not made.
bool Settings::connectValueChanged(Key key, QObject *receiver, const char *slot)
{
    QMutexLocker lock(&globals().mutex);
    Notifier *notifier = d->notifiers.value(key);
    if (!notifier) {
        notifier = new Notifier;
        // The first connection may come from any thread; the move ties the notifier to the
        // settings object's thread instead of the caller's.
        notifier->moveToThread(thread());
        d->notifiers.insert(key, notifier);
    }
    return bool(connect(notifier, SIGNAL(changed(QVariant)), receiver, slot));
}

// The notifier stays after its last receiver has gone, ready for the next connection; closeAll()
// deletes it.
bool Settings::disconnectValueChanged(Key key, QObject *receiver, const char *slot)
{
    QMutexLocker lock(&globals().mutex);
    Notifier *notifier = d->notifiers.value(key);
    if (!notifier)
        return false;
    return disconnect(notifier, SIGNAL(changed(QVariant)), receiver, slot);
}

// Only raises a flag, and does not nest. Values set meanwhile are stored and signalled at once;
// what waits for the end is the transactionComplete signal.
void Settings::beginTransaction()
{
    QMutexLocker lock(&globals().mutex);
    if (d->transaction) {
        qCWarning(lcLibrary) << "Settings::beginTransaction - transaction already in progress";
        return;
    }
    d->transaction = true;
}

void Settings::endTransaction()
{
    QMutexLocker lock(&globals().mutex);
    if (!d->transaction) {
        qCWarning(lcLibrary) << "Settings::endTransaction - no transaction in progress";
        return;
    }
    // Cleared before the signal, so a slot called directly that asks transactionInProgress() gets
    // false. The recursive lock, still held, lets it ask.
    d->transaction = false;
    d->transactionReceivers.clear();
    emit d->transactionComplete();
    // Each receiver hears of exactly one transaction.
    disconnect(d, SIGNAL(transactionComplete()), nullptr, nullptr);
}

bool Settings::transactionInProgress()
{
    QMutexLocker lock(&globals().mutex);
    return d->transaction;
}

void Settings::connectTransactionComplete(QObject *receiver, const char *slot)
{
    QMutexLocker lock(&globals().mutex);
    if (!d->transaction) {
        qCWarning(lcLibrary) << "Settings::connectTransactionComplete - no transaction in progress";
        return;
    }
    // One connection per receiver and transaction: a second call for the same receiver is ignored,
    // even with another slot.
    if (d->transactionReceivers.contains(receiver))
        return;
    d->transactionReceivers.append(receiver);
    connect(d, SIGNAL(transactionComplete()), receiver, slot);
}

bool Settings::isSecretKeyName(const QString &path)
{
    // Only the last part of the path is judged: "a/b/password" is tested as "password". Without a
    // slash lastIndexOf() gives -1, and -1 + 1 = 0 takes the whole path.
    return Util::isSecretKey(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

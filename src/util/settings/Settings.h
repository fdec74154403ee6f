#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

// The process-wide settings: path-like keys, in-memory overrides, pluggable stores and
// registered defaults, looked up in that order.
class Settings : public QObject
{
    Q_OBJECT
public:
    class Key
    {
    public:
        enum MigrationPolicy { Reset = 0, Keep = 1 };

        Key();
        explicit Key(const char *path, MigrationPolicy policy = Reset);
        explicit Key(const QString &path, MigrationPolicy policy = Reset);

        QString toString() const;
        bool isValid() const { return m_index != -1; }

        bool operator<(const Key &other) const { return m_index < other.m_index; }
        // Paths are entered once in the key table, so equal indexes mean equal paths.
        bool operator==(const Key &other) const { return m_index == other.m_index; }
        bool operator!=(const Key &other) const { return m_index != other.m_index; }
        Key &operator+=(const Key &other);

    private:
        void enter(const QString &path, MigrationPolicy policy);

        qint32 m_index;
    };

    // A backing medium of settings; owned by the settings object once installed.
    class Store
    {
    public:
        virtual ~Store();
        virtual void init(const QString &root) = 0;
        virtual void set(const QString &root, const QString &key, const QVariant &value) = 0;
        // A value the program keeps for itself (Settings::setOwnValue); the default is set().
        virtual void setOwn(const QString &root, const QString &key, const QVariant &value);
        virtual QVariant get(const QString &root, const QString &key) = 0;
        virtual void remove(const QString &root, const QString &key) = 0;
        virtual QList<Key> keys(const QString &group) = 0;
        virtual void flush() = 0;
        virtual void clear(const QString &root) = 0;
        virtual void shutdown() = 0;
        virtual QString fileName() const;
        // Writes pending changes without waiting where the store can (a store writing to a
        // server hands the write to its own thread); the default is flush().
        virtual void flushSoon();
        // Writes pending changes, waiting until the deadline at most; false when some are not
        // written by then (a store that writes elsewhere goes on with them). The default is
        // flush(), true.
        virtual bool flushBefore(QDeadlineTimer deadline);
        // False while the values it keeps have not been read yet (a store that reads them from a
        // server that has not answered); the default is true.
        virtual bool loaded() const;

    protected:
        // For a store whose values come after it was installed: valuesArrived() follows.
        static void announceLoaded();
    };

    enum StoreType : qint32 { DefaultStore = 0, LocalStore = 1, DatabaseStore = 2, MemoryStore = 3 };
    enum Encoding { Plain = 0, Base64 = 1 };

    class SettingsImpl;

    static Settings *instance();

    static bool addDefaultValue(Key key, const QVariant &value, Encoding encoding = Plain);
    static void setResetOnVersionChange(bool reset);
    static void setConfFile(const QString &fileName);
    // Keys whose last part is a secret name (Util::isSecretKey): stored encoded and only in the
    // local file, masked in dumps.
    static bool isSecretKeyName(const QString &path);

    void setStore(StoreType type, Store *store);
    Store *store(StoreType type) const;
    QString storeFile(StoreType type) const;
    void setDefaultStoreType(StoreType type);
    void setRoot(const QString &root);
    // Whether the store of the type (the default store's for DefaultStore) is there and has read
    // the values it keeps: what is read from it now is what it holds.
    bool storeLoaded(StoreType type = DefaultStore) const;

    QVariant value(Key key, const QVariant &defaultValue = QVariant(), StoreType type = DefaultStore) const;
    void setValue(Key key, const QVariant &value, StoreType type = DefaultStore, Encoding encoding = Plain);
    // The same for a value the program keeps for itself (its launch time, the version it ran, an
    // id it made), not one the user changed: what tells the user of settings not written yet
    // leaves it out.
    void setOwnValue(Key key, const QVariant &value, StoreType type = DefaultStore);
    void remove(const Key &key);
    QList<Key> keys(const Key &group);
    bool haveValue(Key key, StoreType type = DefaultStore);
    void clear();
    void clear(StoreType type);

    void flush();
    // Every store's flushBefore(deadline): false when some changes are not written by then. The
    // close calls it, with what is left of its time.
    bool flush(QDeadlineTimer deadline);
    // Every store's flushSoon(): for the GUI thread, which must not wait on the database.
    void flushSoon();
    // Writes the local file's text to the debug log (secrets masked, long lines cut). The
    // start-up report calls it; making and shutting down the settings do not, so a run shows
    // the file once.
    void dump();
    // Writes what is left (for ShutdownFlushMilliseconds at most), then ends every store.
    void shutdown();
    static constexpr int ShutdownFlushMilliseconds = 2000;
    void migrate();
    // Why the local settings file can be neither read nor kept (a folder stands in its place);
    // empty when all is well.
    QString localFileError() const;

    bool connectValueChanged(Key key, QObject *receiver, const char *slot);
    bool disconnectValueChanged(Key key, QObject *receiver, const char *slot);

    void beginTransaction();
    void endTransaction();
    bool transactionInProgress();
    void connectTransactionComplete(QObject *receiver, const char *slot);

signals:
    void settingChanged(Settings::Key key, const QVariant &value);
    // Values that could not be read before may be read now: a store was installed or became the
    // default, or a store's values came after it was installed. Delivered by the settings' event
    // loop, after the change that caused it.
    void valuesArrived();

private:
    Settings();
    ~Settings() override;
    Q_DISABLE_COPY(Settings)

    void putValue(Key key, const QVariant &value, StoreType type, Encoding encoding, bool own);
    void installLocalStore();
    void announceValuesArrived();
    // A folder in the file's place is an error (returned); a file that cannot be read back as
    // settings is copied beside it before anything replaces it.
    static QString checkLocalFile(const QString &file);

    SettingsImpl *d;
};

Settings::Key operator+(const Settings::Key &a, const Settings::Key &b);

Q_DECLARE_METATYPE(Settings::Key)

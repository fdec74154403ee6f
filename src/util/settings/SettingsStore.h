#pragma once

#include "util/settings/Settings.h"

#include <functional>
#include <memory>

class QSettings;

// The local settings file, kept through QSettings. The root is ignored. Values whose INI
// text would come back as another type are written wrapped, so that a new process reads
// what was written. The file is kept readable by its owner only.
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
    QVariant get(const QString &root, const QString &key) override;
    void remove(const QString &root, const QString &key) override;
    QList<Settings::Key> keys(const QString &group) override;
    void flush() override;
    void clear(const QString &root) override;
    void shutdown() override;
    QString fileName() const override;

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

private:
    static void restrictFile(const QString &file);
    // Secrets the file holds in plain (written by hand, or by an older version) are written in
    // their marked form; flush() does it before every save.
    void markSecrets();

    std::unique_ptr<QSettings> m_settings;
};

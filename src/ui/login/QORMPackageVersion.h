#pragma once

#include "util/app/Version.h"

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QTime>

class QDataStream;
class QDebug;

// One build of a client package: release major and minor, build date and time and the short git
// hash of the source. The login orders the running build against the packages the admin server
// offers.
class QORMPackageVersion
{
public:
    // Chooses fields for toString, masked and compare.
    enum Field { Major = 1, Minor = 2, Date = 4, Time = 8, Hash = 16, All = 0xFFFF };

    static const QString separator; // "."
    static const QString dateFormat; // "yyyyMMdd"
    static const QString timeFormat; // "hhmmss"

    QORMPackageVersion();
    QORMPackageVersion(int major, int minor);
    QORMPackageVersion(int major, int minor, const QDate &date, const QTime &time, const QString &hash);
    // Major and minor as decimal numbers (0 when not one), date and time in Qt's text format.
    QORMPackageVersion(
        const QString &major, const QString &minor, const QString &date, const QString &time, const QString &hash);
    QORMPackageVersion(const QORMPackageVersion &other);
    explicit QORMPackageVersion(const Version &version);
    // The build text is "yyyyMMdd.hhmmss.<hash>", as Build::buildID gives it.
    QORMPackageVersion(const Version &version, const QString &build);
    QORMPackageVersion &operator=(const QORMPackageVersion &other) = default;

    bool isValid() const;
    QString toString(int fields) const;
    // "major.minor" or "major.minor.date.time.hash"; the all-unset value when the text is neither.
    static QORMPackageVersion fromString(const QString &text);
    QORMPackageVersion masked(int fields) const;
    // How many leading fields are set (0 to 5).
    int significantFlags() const;
    static bool compare(const QORMPackageVersion &a, const QORMPackageVersion &b, int fields);

    bool operator==(const QORMPackageVersion &other) const;
    bool operator!=(const QORMPackageVersion &other) const;
    // Ordered by major, minor, date and time; the hash takes no part.
    bool operator<(const QORMPackageVersion &other) const;
    bool operator<=(const QORMPackageVersion &other) const;
    bool operator>(const QORMPackageVersion &other) const;
    // Major and minor against the version's first two parts.
    bool operator<(const Version &other) const;
    bool operator<=(const Version &other) const;
    bool operator>(const Version &other) const;

    int major() const { return m_major; }
    int minor() const { return m_minor; }
    QDate date() const { return m_date; }
    QTime time() const { return m_time; }
    QString hash() const { return m_hash; }

    friend QDataStream &operator<<(QDataStream &stream, const QORMPackageVersion &version);
    friend QDataStream &operator>>(QDataStream &stream, QORMPackageVersion &version);

private:
    void warnIfInvalid() const;
    int compareOrder(int major, int minor, const QDate &date, const QTime &time) const;
    void parseBuild(const QString &build);

    int m_major = -1;
    int m_minor = -1;
    QDate m_date;
    QTime m_time;
    QString m_hash;
};

QDebug operator<<(QDebug debug, const QORMPackageVersion &version);
QDataStream &operator<<(QDataStream &stream, const QORMPackageVersion &version);
QDataStream &operator>>(QDataStream &stream, QORMPackageVersion &version);

Q_DECLARE_METATYPE(QORMPackageVersion)

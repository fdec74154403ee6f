#pragma once

#include <QMetaType>

class QDataStream;
class QDebug;
class QString;

// A version number of up to four parts; a part of -1 is unset.
class Version
{
public:
    // Chooses parts for toString, masked and compare.
    enum Part { Major = 1, Minor = 2, Revision = 4, SubRevision = 8, All = 0xFFFF };

    Version();
    Version(int major, int minor, int revision = -1, int subRevision = -1);
    Version(const QString &major, const QString &minor, const QString &revision, const QString &subRevision);
    Version(const Version &other) = default;
    Version &operator=(const Version &other) = default;

    bool isValid() const;
    QString toString(int parts) const;
    Version masked(int parts) const;
    // The number of leading parts that are set (0 to 4); a count, not a mask of parts.
    int significantFlags() const;

    static Version fromString(const QString &text);
    // True when every chosen part is stored alike in both; unset equals only unset.
    static bool compare(const Version &a, const Version &b, int parts);

    bool operator==(const Version &other) const;
    bool operator!=(const Version &other) const;
    bool operator<(const Version &other) const;
    bool operator<=(const Version &other) const;
    bool operator>(const Version &other) const;

    int major;
    int minor;
    int revision;
    int subRevision;

private:
    int compareOrder(const Version &other) const;
    void warnIfInvalid() const;
};

QDebug operator<<(QDebug debug, const Version &version);
QDataStream &operator<<(QDataStream &stream, const Version &version);
QDataStream &operator>>(QDataStream &stream, Version &version);

Q_DECLARE_METATYPE(Version)

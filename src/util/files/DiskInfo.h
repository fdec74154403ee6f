#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtGlobal>

class QDataStream;
class QDebug;

// How large a volume is, how much of it is used and how much is still available.
class DiskInfo
{
public:
    DiskInfo();
    // Derives available and usagePercent from the two sizes.
    DiskInfo(unsigned long long total, unsigned long long used);

    // A non-empty volume with a sensible percentage.
    bool valid() const;

    QVariant toJSON() const;
    // Reads the sizes (exact byte counts where present) and both texts; always true.
    bool fromJSON(const QVariant &json);

    quint64 total = 0;
    quint64 used = 0;
    quint64 available = 0;
    qint32 usagePercent = 0;
    QString path;
    QString fsType;

private:
    void derive();
};

Q_DECLARE_METATYPE(DiskInfo)

QDebug operator<<(QDebug debug, const DiskInfo &info);
// The four numbers only; path and file-system type are not carried.
QDataStream &operator<<(QDataStream &stream, const DiskInfo &info);
QDataStream &operator>>(QDataStream &stream, DiskInfo &info);

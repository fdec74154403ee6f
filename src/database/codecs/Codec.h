#pragma once

#include "util/qorm/Wrapper.h"

#include <QList>
#include <QString>

namespace Qorm {

// The codec catalogue of the "admin" schema: wrapper names and codec names by id, read through
// process-wide caching maps. Looking up the id of a name the catalogue lacks inserts it.
int wrapperID(Wrapper wrapper, bool *inserted = nullptr);
// The stored name parsed as a wrapper name, so "mxf" reads back as MXFOpAtom.
Wrapper wrapperEnum(int wrapperId);
QString wrapperString(int wrapperId);
int codecID(const QString &codecName, bool *inserted = nullptr);
QString codecName(int codecId);
int codecWrapper(int codecId);

// One entry of the codec catalogue: resolved, it holds the row's id and reads wrapper and
// name from the catalogue; unresolved, it carries a wrapper and a name of its own.
class Codec
{
public:
    Codec();
    explicit Codec(int codecId);
    // Registers the pair in the catalogue when it is missing, on a thread that has a
    // database connection; elsewhere the codec stays unresolved.
    Codec(Wrapper wrapper, const QString &name);
    Codec(const Codec &other);
    virtual ~Codec();
    Codec &operator=(const Codec &other);
    // Two resolved codecs compare ids; otherwise wrapper and name are compared (either way round).
    bool operator==(const Codec &other) const;
    bool operator!=(const Codec &other) const { return !(*this == other); }

    int id() const;
    Wrapper wrapper() const;
    QString name() const;
    QString wrapperName() const;
    bool isValid() const;

    static QList<Codec> all();
    static QList<Codec> byName(const QString &name);
    // Looks the pair up without inserting it (the wrapper's name may be inserted).
    static bool isKnown(Wrapper wrapper, const QString &name);

private:
    bool isResolved() const;
    void copyFrom(const Codec &other);

    struct Record
    {
        int id = -1;
        Wrapper wrapper = Other;
        QString name;
    };
    Record m_record;
};

} // namespace Qorm

#include "ingest/servers/CodecSort.h"

#include "database/codecs/Codec.h"
#include "records/ingestserver/OutputFormat.h"

#include <QStringView>

#include <algorithm>

namespace Ingest {

namespace {

constexpr int groupCount = 5;

bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == ':' || u == '-' || u == ' ';
}

bool isDigitChar(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The five leading runs of a name: word, digits, word, digits, word. Each may be empty; what
// follows them is not split out.
struct Groups
{
    QStringView part[groupCount];
};

Groups split(const QString &name)
{
    Groups groups;
    int pos = 0;
    for (int g = 0; g < groupCount; ++g) {
        const bool digits = (g % 2) == 1;
        const int start = pos;
        while (pos < name.size() && (digits ? isDigitChar(name.at(pos)) : isWordChar(name.at(pos))))
            ++pos;
        groups.part[g] = QStringView(name).mid(start, pos - start);
    }
    return groups;
}

QStringView withoutLeadingZeros(QStringView digits)
{
    int i = 0;
    while (i < digits.size() && digits.at(i) == QLatin1Char('0'))
        ++i;
    return digits.mid(i);
}

// Digit runs by value (the shorter run without leading zeros is the smaller), equal values by
// their text. Reading them as ints instead mixed value and text order for runs too long for an
// int, which is no strict weak order.
bool digitsLess(QStringView a, QStringView b)
{
    const QStringView va = withoutLeadingZeros(a);
    const QStringView vb = withoutLeadingZeros(b);
    if (va.size() != vb.size())
        return va.size() < vb.size();
    const int byValue = va.compare(vb);
    if (byValue != 0)
        return byValue < 0;
    return a.compare(b) < 0;
}

} // namespace

bool codecSort(const QString &a, const QString &b)
{
    const Groups ga = split(a);
    const Groups gb = split(b);
    for (int g = 0; g < groupCount; ++g) {
        const QStringView x = ga.part[g];
        const QStringView y = gb.part[g];
        if (x == y)
            continue;
        if (g % 2 == 1)
            return digitsLess(x, y);
        return x.compare(y) < 0;
    }
    return a < b;
}

bool codecSort2(const Qorm::Codec &a, const Qorm::Codec &b)
{
    return codecSort(a.name(), b.name());
}

bool outputsSortLessThan(const OutputFormat &a, const OutputFormat &b)
{
    if (a.isRewrapPseudoFormat() != b.isRewrapPseudoFormat())
        return a.isRewrapPseudoFormat();
    return codecSort(a.username(), b.username());
}

void sort(QStringList &names)
{
    std::sort(names.begin(), names.end(), codecSort);
}

void sort(QList<Qorm::Codec> &codecs)
{
    std::sort(codecs.begin(), codecs.end(), codecSort2);
}

void sortWithRewrapFirst(QList<OutputFormat> &formats)
{
    std::sort(formats.begin(), formats.end(), outputsSortLessThan);
}

} // namespace Ingest

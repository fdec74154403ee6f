/*
 * Reads instances and rows from a SportsCode document and turns the instances into log entries.
 * RecordWalk collects the records with their texts in one pass over the tree, instancesFromXML and
 * rowsFromXML convert those texts, and adaptToLogEntries maps the instances to timecodes at a
 * given rate. The overload that takes bytes parses them into a tree first.
 */
#include "interchange/assetio/SportsCodeXML.h"
#include "LibraryLogging.h"

#include "interchange/assetio/SubtreeWalk.h"
#include "media/core/TimecodeUtil.h"
#include "util/documents/XmlUtils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QImage>

#include <algorithm>

namespace AssetIO::SportsCode {

namespace {

// The values of an instance, a row and a label: the first descendant of each name below it
// that no record inside it asks for, since what a record holds is its own.
enum Field { Id, Start, End, Code, Red, Green, Blue, Group, Text, FieldCount };

// Masks name the fields a record asks for: Start is 1, so bit(Start) is 2.
constexpr quint32 bit(Field field)
{
    return 1u << field;
}

constexpr quint32 instanceFields = bit(Id) | bit(Start) | bit(End) | bit(Code);
constexpr quint32 rowFields = bit(Code) | bit(Red) | bit(Green) | bit(Blue);
constexpr quint32 labelFields = bit(Group) | bit(Text);

// Instances, their labels (direct children of an instance) and rows at any depth, in document
// order, found with their values in one walk.
class RecordWalk : public SubtreeWalk
{
public:
    // The names must stand in the order of Field, since text() looks a value up by that number.
    RecordWalk()
        : SubtreeWalk({QLatin1String("ID"), QLatin1String("start"), QLatin1String("end"), QLatin1String("code"),
            QLatin1String("R"), QLatin1String("G"), QLatin1String("B"), QLatin1String("group"), QLatin1String("text")})
    {
    }

    struct Instance
    {
        // Handle to pass to text(), as are the numbers in labels and rows.
        int target = -1;
        QVector<int> labels;
    };
    QVector<Instance> instances;
    QVector<int> rows;

    QString text(int target, Field field) const { return firstText(target, field); }

private:
    void startElement(const QDomElement &element) override
    {
        const QString name = element.tagName();
        // Stays -1 for rows, labels and other elements, so that a label directly below one of them
        // is not taken for an instance's.
        int instance = -1;
        if (name == QLatin1String("instance")) {
            instances.append(Instance {openTarget(instanceFields, instanceFields), {}});
            instance = instances.size() - 1;
        } else if (name == QLatin1String("row")) {
            rows.append(openTarget(rowFields, rowFields));
        } else if (name == QLatin1String("label") && !m_instances.isEmpty() && m_instances.constLast() >= 0) {
            // The last item is still the parent here, as this element is added only further down:
            // a label deeper inside an instance finds -1 and is left out.
            instances[m_instances.constLast()].labels.append(openTarget(labelFields, labelFields));
        }
        m_instances.append(instance);
    }

    // Pairs with the append made for every started element; without it the last item would no
    // longer be the parent.
    void endElement(const QDomElement &) override { m_instances.removeLast(); }

    // Per open element, the instance it is; -1 for other elements.
    QVector<int> m_instances;
};

// Scales a 16-bit channel to 8 bits: 65535 gives 255 and 32768 gives 128. Values outside the range
// are clamped first, and text that is no whole number gives 0.
int channel(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? int(std::clamp<qint64>(value, 0, 65535) / 256) : 0;
}

} // namespace

QList<SportsCodeInstance> instancesFromXML(QDomDocument &document)
{
    RecordWalk walk;
    walk.walk(document);
    QList<SportsCodeInstance> result;
    for (const RecordWalk::Instance &found : qAsConst(walk.instances)) {
        SportsCodeInstance instance;
        QString text = walk.text(found.target, Id);
        // An absent element leaves the field's default, while text that is no number gives 0.
        if (!text.isNull())
            instance.id = text.toInt(nullptr, 10);
        if (!(text = walk.text(found.target, Start)).isNull())
            instance.start = text.toDouble();
        if (!(text = walk.text(found.target, End)).isNull())
            instance.end = text.toDouble();
        instance.code = walk.text(found.target, Code);
        if (instance.code.isEmpty())
            qCDebug(lcLibrary) << "empty code for" << instance.id;
        for (const int label : found.labels) {
            const QString group = walk.text(label, Group);
            const QString value = walk.text(label, Text);
            // A label is stored under its group, so one without a group is skipped; one without
            // text is kept with an empty string.
            if (group.isEmpty()) {
                qCDebug(lcLibrary) << "empty group";
                continue;
            }
            if (value.isEmpty())
                qCDebug(lcLibrary) << "empty text";
            instance.labels.insert(group, value.isNull() ? QLatin1String("") : value);
        }
        result << instance;
    }
    return result;
}

QList<SportsCodeRow> rowsFromXML(QDomDocument &document)
{
    RecordWalk walk;
    walk.walk(document);
    QList<SportsCodeRow> result;
    for (const int row : qAsConst(walk.rows)) {
        const QColor color(channel(walk.text(row, Red)), channel(walk.text(row, Green)), channel(walk.text(row, Blue)));
        result << SportsCodeRow(walk.text(row, Code), color);
    }
    return result;
}

SportCodeFile sportsCodeFileFromXML(QDomDocument &document)
{
    SportCodeFile file;
    // Each of the two calls makes its own walk and uses one of its lists.
    file.instances = instancesFromXML(document);
    file.rows = rowsFromXML(document);
    return file;
}

SportCodeFile sportsCodeFileFromXML(const QByteArray &bytes, QString *error)
{
    QDomDocument document;
    // Bytes that do not load give a file without instances or rows, which adaptToLogEntries turns
    // into an empty list.
    if (!XmlUtils::loadDomDocument(document, bytes, error))
        return {};
    return sportsCodeFileFromXML(document);
}

QList<Qorm::LogEntryData> adaptToLogEntries(const SportCodeFile &file, const Media::FrameRate &rate)
{
    QList<Qorm::LogEntryData> result;
    for (const SportsCodeInstance &instance : file.instances) {
        const Media::Timecode in = TimecodeUtil::fromSecs(instance.start, rate);
        const Media::Timecode out = TimecodeUtil::fromSecs(instance.end, rate);
        // One time is enough to keep an instance; it is left out only when both are null.
        if (in.isNull() && out.isNull())
            continue;
        // The code becomes the entry's name and the labels its custom data; the comment is empty
        // and the rating a fixed 3.
        Qorm::LogEntryData entry(QImage(), instance.code, in, out, QString(), 3);
        QMap<QString, QVariant> custom;
        for (auto it = instance.labels.constBegin(); it != instance.labels.constEnd(); ++it)
            custom.insert(it.key(), it.value());
        entry.setCustomData(custom);
        result << entry;
    }
    return result;
}

} // namespace AssetIO::SportsCode

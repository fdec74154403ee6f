#include "interchange/assetio/SportsCodeXML.h"
#include "LibraryLogging.h"

#include "media/core/TimecodeUtil.h"
#include "util/documents/XmlUtils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QImage>

#include <algorithm>

namespace AssetIO::SportsCode {

namespace {

QString textOf(const QDomElement &element, const char *tagName)
{
    return XmlUtils::readTextContainingElement(element, QLatin1String(tagName));
}

QList<QDomElement> elementsNamed(QDomDocument &document, const char *tagName)
{
    QList<QDomElement> result;
    const QDomNodeList nodes = document.elementsByTagName(QLatin1String(tagName));
    for (int i = 0; i < nodes.size(); ++i) {
        if (nodes.at(i).isElement())
            result << nodes.at(i).toElement();
    }
    return result;
}

int channel(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? int(std::clamp<qint64>(value, 0, 65535) / 256) : 0;
}

} // namespace

QList<SportsCodeInstance> instancesFromXML(QDomDocument &document)
{
    QList<SportsCodeInstance> result;
    for (const QDomElement &element : elementsNamed(document, "instance")) {
        SportsCodeInstance instance;
        QString text = textOf(element, "ID");
        if (!text.isNull())
            instance.id = text.toInt(nullptr, 10);
        if (!(text = textOf(element, "start")).isNull())
            instance.start = text.toDouble();
        if (!(text = textOf(element, "end")).isNull())
            instance.end = text.toDouble();
        instance.code = textOf(element, "code");
        if (instance.code.isEmpty())
            qCDebug(lcLibrary) << "empty code for" << instance.id;
        for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
            if (!node.isElement() || node.nodeName() != QLatin1String("label"))
                continue;
            const QString group = textOf(node.toElement(), "group");
            const QString value = textOf(node.toElement(), "text");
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
    QList<SportsCodeRow> result;
    for (const QDomElement &element : elementsNamed(document, "row")) {
        const QColor color(channel(textOf(element, "R")), channel(textOf(element, "G")), channel(textOf(element, "B")));
        result << SportsCodeRow(textOf(element, "code"), color);
    }
    return result;
}

SportCodeFile sportsCodeFileFromXML(QDomDocument &document)
{
    SportCodeFile file;
    file.instances = instancesFromXML(document);
    file.rows = rowsFromXML(document);
    return file;
}

SportCodeFile sportsCodeFileFromXML(const QByteArray &bytes, QString *error)
{
    QDomDocument document;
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
        if (in.isNull() && out.isNull())
            continue;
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

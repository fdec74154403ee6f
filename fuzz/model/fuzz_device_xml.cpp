// Card sidecar XML as a card could hold it: the first line of the input is an element path, the
// rest the document, read from a file as the card readers read it. Every query must answer
// without crashing, and the typed extraction must agree with the string form it is built on.
#include "FuzzSupport.h"
#include "interchange/devices/DeviceXML.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

// The document as DeviceXML reads a card's file: bounded, through the product's loader.
QDomDocument readAsCard(const QByteArray &bytes)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        abort();
    const QString path = folder.filePath(QStringLiteral("clip.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        abort();
    file.close();
    return DeviceXML::readClipData(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const int newline = bytes.indexOf('\n');
    const QByteArray pathBytes = newline < 0 ? bytes : bytes.left(newline);
    const QString path = QString::fromUtf8(pathBytes.constData(), pathBytes.size()); // NUL bytes included
    const QDomDocument document = readAsCard(newline < 0 ? QByteArray() : bytes.mid(newline + 1));

    const DeviceXML::ElementMatch match = DeviceXML::extractElementMatch(path);
    check(match == DeviceXML::extractElementMatch(path));
    check(match.isValid() == !match.element.isEmpty());
    check(!match.element.contains(QLatin1Char(' ')) && !match.element.contains(QLatin1Char(':')));
    check(match.toString().isEmpty() == match.element.isEmpty());

    const QString text = DeviceXML::extractXMLValue(document, path);
    const QVariant asString = DeviceXML::extractXMLValue(document, path, QVariant::String);
    check(text.isEmpty() ? !asString.isValid() : asString.toString() == text);
    DeviceXML::extractXMLValue(document, path, QVariant::Int);
    DeviceXML::extractXMLValue(document, path, QVariant::DateTime);
    DeviceXML::parseFrameRate(text, true);

    const DeviceXML::Element root(document.documentElement());
    const DeviceXML::Elements children = root.all(match.element);
    // (An empty tag name stands for any tag among children, for none in the document count.)
    if (match.isValid())
        check(children.count() <= DeviceXML::countNodes(document, match.element));
    children.all(match.valueAttribute).text();
    children.only(match.attributeName).attribute(match.valueAttribute);
    children.withoutAttribute(match.attributeName).toList();
    root.only(match.element).text();
    root.first(match.element).attribute(match.attributeName);
    DeviceXML::readElementTextValue(document, match.element);
    DeviceXML::readElementAttribute(document, match.element, match.valueAttribute, false);
    return 0;
}

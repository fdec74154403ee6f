#include "util/images/SvgContent.h"

#include <QHash>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace SvgContent {
namespace {

struct Element
{
    int firstChild = -1;
    int lastChild = -1;
    int nextSibling = -1;
    bool topLevel = false;
    bool gradient = false;
    int children = 0;
    // Itself and the characters of text in it.
    qint64 own = 1;
    qint64 ownStops = 0;
    // The id a <use> or a gradient refers to, as Qt looks it up.
    QString link;
};

// Qt's reader compares names as its stream reader gives them without namespace processing: the
// part after any prefix ("svg:image" is an <image>).
bool isGradient(const QStringRef &name)
{
    return name == QLatin1String("linearGradient") || name == QLatin1String("radialGradient");
}

bool isText(const QStringRef &name)
{
    return name == QLatin1String("text") || name == QLatin1String("tspan") || name == QLatin1String("textArea");
}

// An <image> is what Qt decodes or opens a file for; its content goes with it.
bool isLoaded(const QStringRef &name)
{
    return name == QLatin1String("image");
}

// Numbers as Qt's parser starts them: a digit after anything but a number, or a second point in
// one (".1.2.2.1" is four numbers).
qint64 numbersIn(const QStringRef &value)
{
    qint64 count = 0;
    bool inNumber = false;
    bool point = false;
    bool pointFirst = false;
    for (const QChar c : value) {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9') {
            if (!inNumber) {
                ++count;
                inNumber = true;
                point = pointFirst;
            }
            pointFirst = false;
        } else if (u == '.') {
            if (inNumber && !point) {
                point = true;
            } else {
                inNumber = false;
                pointFirst = true;
            }
        } else {
            inNumber = false;
            pointFirst = false;
        }
    }
    return count;
}

// The document written again, in UTF-8, straight from what the reader holds: a writer of Qt's
// would copy each value twice more first (a 32 MiB attribute took 100 MiB more).
class Written
{
public:
    enum Escape { AsIs, InText, InAttribute };

    void start(const QStringRef &name)
    {
        bytes += '<';
        append(name, AsIs);
    }
    void attribute(const QStringRef &name, const QStringRef &value)
    {
        bytes += ' ';
        append(name, AsIs);
        bytes += "=\"";
        append(value, InAttribute);
        bytes += '"';
    }
    void startEnds() { bytes += '>'; }
    void end(const QStringRef &name)
    {
        bytes += "</";
        append(name, AsIs);
        bytes += '>';
    }
    void text(const QStringRef &text) { append(text, InText); }
    void cdata(const QStringRef &text)
    {
        bytes += "<![CDATA[";
        append(text, AsIs);
        bytes += "]]>";
    }
    // Between runs of text, so that they are read as runs again.
    void apart() { bytes += "<!---->"; }

    QByteArray bytes;

private:
    // What the reader would not give back as written: markup, and in values the blanks it would
    // turn into spaces; a carriage return (which only a reference gives) anywhere.
    static const char *escaped(char16_t c, Escape escape)
    {
        switch (c) {
        case '&':
            return escape == AsIs ? nullptr : "&amp;";
        case '<':
            return escape == AsIs ? nullptr : "&lt;";
        case '>':
            return escape == AsIs ? nullptr : "&gt;";
        case '"':
            return escape == InAttribute ? "&quot;" : nullptr;
        case '\t':
            return escape == InAttribute ? "&#9;" : nullptr;
        case '\n':
            return escape == InAttribute ? "&#10;" : nullptr;
        case '\r':
            return escape == AsIs ? nullptr : "&#13;";
        default:
            return nullptr;
        }
    }

    // The characters (whole, see whole()) in UTF-8, through a buffer of a few KiB.
    void append(const QStringRef &text, Escape escape)
    {
        char buffer[4096];
        int used = 0;
        const QChar *at = text.unicode();
        const int size = text.size();
        for (int i = 0; i < size; ++i) {
            if (used > int(sizeof buffer) - 8) {
                bytes.append(buffer, used);
                used = 0;
            }
            const char16_t c = at[i].unicode();
            if (const char *replacement = escaped(c, escape)) {
                while (*replacement)
                    buffer[used++] = *replacement++;
            } else if (c < 0x80) {
                buffer[used++] = char(c);
            } else if (c < 0x800) {
                buffer[used++] = char(0xc0 | (c >> 6));
                buffer[used++] = char(0x80 | (c & 0x3f));
            } else if (QChar::isHighSurrogate(c) && i + 1 < size) {
                const uint code = QChar::surrogateToUcs4(c, at[++i].unicode());
                buffer[used++] = char(0xf0 | (code >> 18));
                buffer[used++] = char(0x80 | ((code >> 12) & 0x3f));
                buffer[used++] = char(0x80 | ((code >> 6) & 0x3f));
                buffer[used++] = char(0x80 | (code & 0x3f));
            } else {
                buffer[used++] = char(0xe0 | (c >> 12));
                buffer[used++] = char(0x80 | ((c >> 6) & 0x3f));
                buffer[used++] = char(0x80 | (c & 0x3f));
            }
        }
        bytes.append(buffer, used);
    }
};

// Whether the characters are whole: a wide document's code units may decode to halves of
// characters, which Qt's reader takes as they are but which cannot be written again.
bool whole(const QStringRef &text)
{
    return QStringView(text.unicode(), text.size()).isValidUtf16();
}

QString broken()
{
    return QStringLiteral("an SVG holding characters that are no Unicode characters");
}

qint64 capped(qint64 a, qint64 b)
{
    return std::min(a + b, MaximumWeight + 1);
}

QString heavier()
{
    return QStringLiteral("an SVG drawing more than %1 elements, characters of text and gradient stops")
        .arg(MaximumWeight);
}

} // namespace

Content read(const QByteArray &document)
{
    Content content;
    std::vector<Element> elements;
    QHash<QString, QVector<int>> ids;
    struct Open
    {
        int index;
        bool text;
        bool style;
        bool gradient;
    };
    std::vector<Open> open;
    int inText = 0;
    int inStyle = 0;
    std::vector<int> gradients;
    int dropped = 0;
    qint64 styleSheet = 0;
    bool siblingSelectors = false;
    int mostChildren = 0;

    // What Qt's reader is given is written as the document is read: its elements and their
    // attributes (entities expanded, defaults of its document type written out) and the text Qt
    // takes, that of text and style elements. Text runs stay apart as they came (Qt takes each
    // as a piece of its own). What Qt would load, and what it passes over (blanks and text
    // elsewhere, comments, instructions, the document type), is left out: it is read only once.
    Written written;
    bool lastWasText = false;
    QXmlStreamReader reader(document);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringRef name = reader.name();
            if (dropped > 0 || isLoaded(name)) {
                ++dropped;
                break;
            }
            if (qint64(elements.size()) >= MaximumWeight) {
                content.refused = heavier();
                return content;
            }
            const int index = int(elements.size());
            elements.emplace_back();
            Element &element = elements.back();
            if (open.empty()) {
                element.topLevel = true;
            } else {
                Element &parent = elements[size_t(open.back().index)];
                if (parent.lastChild >= 0)
                    elements[size_t(parent.lastChild)].nextSibling = index;
                else
                    parent.firstChild = index;
                parent.lastChild = index;
                mostChildren = std::max(mostChildren, ++parent.children);
            }
            const QXmlStreamAttributes attributes = reader.attributes();
            if (!whole(reader.qualifiedName())) {
                content.refused = broken();
                return content;
            }
            written.start(reader.qualifiedName());
            lastWasText = false;
            for (const QXmlStreamAttribute &attribute : attributes) {
                if (!whole(attribute.qualifiedName()) || !whole(attribute.value())) {
                    content.refused = broken();
                    return content;
                }
                written.attribute(attribute.qualifiedName(), attribute.value());
                content.numbers += numbersIn(attribute.value());
                if (attribute.qualifiedName() == QLatin1String("style")
                    && attribute.value().size() > MaximumStyleAttribute) {
                    content.refused = QStringLiteral("an SVG style attribute of more than %1 characters")
                                          .arg(MaximumStyleAttribute);
                    return content;
                }
            }
            written.startEnds();
            if (content.numbers > MaximumNumbers) {
                content.refused = QStringLiteral("an SVG of more than %1 numbers").arg(MaximumNumbers);
                return content;
            }
            QString id = attributes.value(QLatin1String("id")).toString();
            if (id.isEmpty())
                id = attributes.value(QLatin1String("xml:id")).toString();
            if (!id.isEmpty())
                ids[id].append(index);
            if (name == QLatin1String("use")) {
                element.link = attributes.value(QLatin1String("xlink:href")).toString().mid(1);
                if (element.link.isEmpty())
                    element.link = attributes.value(QLatin1String("href")).toString().mid(1);
            } else if (isGradient(name)) {
                element.gradient = true;
                element.link = attributes.value(QLatin1String("xlink:href")).toString();
                if (element.link.startsWith(QLatin1Char('#')))
                    element.link.remove(0, 1);
            } else if (name == QLatin1String("stop") && !gradients.empty()) {
                ++elements[size_t(gradients.back())].ownStops;
            }
            const Open opened {index, isText(name), name == QLatin1String("style"), element.gradient};
            inText += opened.text;
            inStyle += opened.style;
            if (opened.gradient)
                gradients.push_back(index);
            open.push_back(opened);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (dropped > 0) {
                --dropped;
            } else if (!open.empty()) {
                written.end(reader.qualifiedName());
                lastWasText = false;
                inText -= open.back().text;
                inStyle -= open.back().style;
                if (open.back().gradient)
                    gradients.pop_back();
                open.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            if (dropped > 0 || open.empty())
                break;
            if (inStyle > 0) {
                const QStringRef sheet = reader.text();
                styleSheet += sheet.size();
                siblingSelectors
                    = siblingSelectors || sheet.contains(QLatin1Char('+')) || sheet.contains(QLatin1Char('~'));
            }
            if (inText > 0) {
                Element &element = elements[size_t(open.back().index)];
                element.own = capped(element.own, reader.text().size());
            }
            if (inText > 0 || inStyle > 0) {
                if (!whole(reader.text())) {
                    content.refused = broken();
                    return content;
                }
                if (lastWasText)
                    written.apart();
                if (reader.isCDATA())
                    written.cdata(reader.text());
                else
                    written.text(reader.text());
                lastWasText = true;
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        // Qt's reader gives nothing for it either, but acts on what comes before the fault.
        content.refused = QStringLiteral("an SVG that does not read as XML: %1").arg(reader.errorString());
        return content;
    }
    if (styleSheet > MaximumStyleSheet) {
        content.refused = QStringLiteral("an SVG of more than %1 characters of style sheets").arg(MaximumStyleSheet);
        return content;
    }
    // A sheet is matched against every element; a selector of siblings walks all before each.
    const qint64 matching = styleSheet * qint64(elements.size()) * (siblingSelectors ? std::max(mostChildren, 1) : 1);
    if (matching > MaximumStyleMatching) {
        content.refused = QStringLiteral("an SVG whose style sheets of %1 characters are matched against %2 elements")
                              .arg(styleSheet)
                              .arg(elements.size());
        return content;
    }

    // Each element weighs itself, its children and the heaviest element its reference may name
    // (Qt takes the first of the elements an id names, not always of the kind referred to). The
    // elements an id names are weighed together once, as a node of their own after the
    // elements, however many references name it.
    const size_t count = elements.size();
    std::vector<const QVector<int> *> named;
    QHash<QString, int> groupOf;
    std::vector<int> linked(count, -1);
    for (size_t index = 0; index < count; ++index) {
        const QString &link = elements[index].link;
        if (link.isEmpty())
            continue;
        const auto found = ids.constFind(link);
        if (found == ids.constEnd())
            continue;
        auto group = groupOf.constFind(link);
        if (group == groupOf.constEnd()) {
            group = groupOf.insert(link, int(count + named.size()));
            named.push_back(&found.value());
        }
        linked[index] = group.value();
    }
    const size_t nodes = count + named.size();
    std::vector<qint64> weight(nodes, 0);
    std::vector<qint64> stops(nodes, 0);
    std::vector<char> state(nodes, 0); // 0 not reached, 1 under way, 2 weighed
    struct Frame
    {
        int index;
        int child;
        int target;
    };
    std::vector<Frame> frames;
    const auto isGroup = [count](int index) { return size_t(index) >= count; };
    const auto opened = [&](int index) -> Frame {
        return {index, isGroup(index) ? -1 : elements[size_t(index)].firstChild, 0};
    };
    qint64 total = 0;
    for (size_t start = 0; start < count; ++start) {
        if (state[start] != 0)
            continue;
        state[start] = 1;
        frames.push_back(opened(int(start)));
        while (!frames.empty()) {
            Frame &frame = frames.back();
            int next = -1;
            if (frame.child >= 0) {
                next = frame.child;
                frame.child = elements[size_t(next)].nextSibling;
            } else if (isGroup(frame.index)) {
                const QVector<int> &targets = *named[size_t(frame.index) - count];
                if (frame.target < targets.size())
                    next = targets.at(frame.target++);
            } else if (frame.target == 0 && linked[size_t(frame.index)] >= 0) {
                frame.target = 1;
                next = linked[size_t(frame.index)];
            }
            if (next >= 0) {
                if (state[size_t(next)] == 1) {
                    // Qt stops such a loop only where a <use> stands inside what it names.
                    content.refused = QStringLiteral("an SVG whose references lead back to themselves");
                    return content;
                }
                if (state[size_t(next)] == 0) {
                    state[size_t(next)] = 1;
                    frames.push_back(opened(next));
                }
                continue;
            }
            const int index = frame.index;
            frames.pop_back();
            state[size_t(index)] = 2;
            if (isGroup(index)) {
                qint64 heaviest = 0;
                qint64 mostStops = 0;
                for (const int target : *named[size_t(index) - count]) {
                    heaviest = std::max(heaviest, weight[size_t(target)]);
                    if (elements[size_t(target)].gradient)
                        mostStops = std::max(mostStops, stops[size_t(target)]);
                }
                weight[size_t(index)] = heaviest;
                stops[size_t(index)] = mostStops;
                continue;
            }
            const Element &element = elements[size_t(index)];
            qint64 sum = capped(element.own, element.ownStops);
            for (int child = element.firstChild; child >= 0; child = elements[size_t(child)].nextSibling)
                sum = capped(sum, weight[size_t(child)]);
            const int group = linked[size_t(index)];
            weight[size_t(index)] = capped(sum, group >= 0 ? weight[size_t(group)] : 0);
            stops[size_t(index)] = element.ownStops + (group >= 0 ? stops[size_t(group)] : 0);
            if (element.gradient && stops[size_t(index)] > MaximumGradientStops) {
                content.refused = QStringLiteral("an SVG gradient of more than %1 stops").arg(MaximumGradientStops);
                return content;
            }
            if (element.topLevel)
                total = capped(total, weight[size_t(index)]);
        }
    }
    if (total > MaximumWeight) {
        content.refused = heavier();
        return content;
    }
    content.weight = total;
    written.bytes.squeeze();
    content.bytes = written.bytes;
    return content;
}

QString drawingRefusal(const Content &content, QSvgRenderer &renderer, int width, int height)
{
    if (width <= 0 || height <= 0)
        return QString();
    if (content.weight * width * height > MaximumDrawing) {
        return QStringLiteral("an SVG drawing %1 elements, characters of text and gradient stops into %2 x %3 pixels")
            .arg(content.weight)
            .arg(width)
            .arg(height);
    }
    if (drawingCost(renderer, width, height, double(MaximumDrawingCost)) > double(MaximumDrawingCost)) {
        return QStringLiteral("an SVG whose outlines take more than %1 steps to draw into %2 x %3 pixels")
            .arg(MaximumDrawingCost)
            .arg(width)
            .arg(height);
    }
    return QString();
}

} // namespace SvgContent

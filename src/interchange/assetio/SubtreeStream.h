#pragma once

#include "util/documents/XmlUtils.h"

#include <QByteArray>
#include <QLatin1String>
#include <QLoggingCategory>
#include <QPair>
#include <QString>
#include <QVector>
#include <QXmlStreamReader>

#include <array>

namespace AssetIO {

// Element subtrees read in one streaming pass as the readers over the DOM take them: of an
// element, the first descendant of each name it asks for, and of that the text its first child
// holds (text, CDATA or a comment; anything else gives none). A text node is the character data
// between two pieces of markup, and one of white space alone is none, as in the DOM that
// XmlUtils::loadDomDocument builds; nesting and entities are bounded as there. A reader names its
// fields (at most MaximumFields) and keeps per target what Extra holds.
template<typename Extra>
class SubtreeStream
{
public:
    static constexpr int MaximumFields = 16;

    explicit SubtreeStream(const QVector<QLatin1String> &fields)
        : m_fields(fields)
    {
    }
    virtual ~SubtreeStream() = default;

    // Reads the bytes to their end; false, with the loader's warning, when they are not
    // well-formed XML or break the bounds (error() then says why).
    bool read(const QByteArray &bytes, const QLoggingCategory &category)
    {
        m_reader.setNamespaceProcessing(false);
        XmlUtils::addBoundedData(m_reader, bytes);
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (token == QXmlStreamReader::Characters && !m_reader.isCDATA()) {
                m_run += m_reader.text();
                continue;
            }
            if (!m_run.isEmpty()) {
                if (!isBlank(m_run))
                    deliver(m_run, false);
                // Kept for the next run when nothing took it: most runs are the indentation.
                m_run.resize(0);
            }
            switch (token) {
            case QXmlStreamReader::Characters:
                deliver(m_reader.text().toString(), false);
                break;
            case QXmlStreamReader::Comment:
                deliver(m_reader.text().toString(), true);
                break;
            case QXmlStreamReader::ProcessingInstruction:
                resolveProbes(QString());
                break;
            case QXmlStreamReader::StartElement:
                resolveProbes(QString());
                if (m_depth >= XmlUtils::MaximumDepth) {
                    m_reader.raiseError(XmlUtils::nestingError());
                    break;
                }
                ++m_depth;
                probe();
                startElement();
                break;
            case QXmlStreamReader::EndElement:
                resolveProbes(QString());
                endElement();
                --m_depth;
                break;
            default:
                break;
            }
        }
        if (!m_reader.hasError())
            return true;
        qCWarning(category) << "readXMLFile:" << m_reader.errorString() << "(" << m_reader.lineNumber() << ","
                            << m_reader.columnNumber() << ")";
        return false;
    }

    // Why the read stopped (XmlUtils::readerError); empty when it did not.
    QString error() const { return XmlUtils::readerError(m_reader); }

protected:
    struct Target : Extra
    {
        quint32 wanted = 0;
        quint32 own = 0;
        quint32 found = 0;
        std::array<QString, MaximumFields> values;
    };

    const QXmlStreamReader &reader() const { return m_reader; }
    int depth() const { return m_depth; }

    // A target asking, for the element now starting, for the fields of the mask (bit i for field
    // i): their first texts are filled in while it is open. The fields of own it does not take
    // from inside a target opened within it that asks for them: those are that one's. Its index.
    int openTarget(quint32 wanted, quint32 own = 0)
    {
        Target target;
        target.wanted = wanted;
        target.own = own & wanted;
        m_targets.append(target);
        m_openTargets.append(m_targets.size() - 1);
        return m_targets.size() - 1;
    }
    void closeTarget(int target) { m_openTargets.removeOne(target); }
    Target &target(int index) { return m_targets[index]; }
    const Target &target(int index) const { return m_targets.at(index); }
    // The first text of the field below the target: null when there was no such element or its
    // first child held no text.
    QString firstText(int index, int field) const { return m_targets.at(index).values[size_t(field)]; }
    // What ended targets held, once nothing asks for it any more.
    void dropTargets() { m_targets.clear(); }

    // The reader is at the start or end tag; the depth counts the element.
    virtual void startElement() = 0;
    virtual void endElement() = 0;
    // Every text node and CDATA section in document order; comments are not text.
    virtual void characters(const QString &text) { Q_UNUSED(text) }

private:
    static bool isBlank(const QString &text)
    {
        for (const QChar c : text) {
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
                return false;
        }
        return true;
    }

    void probe()
    {
        const QStringRef name = m_reader.qualifiedName();
        for (int field = 0; field < m_fields.size(); ++field) {
            if (name.size() != m_fields.at(field).size() || name != m_fields.at(field))
                continue;
            const quint32 bit = 1u << field;
            bool inner = false; // a target opened later asks for the field
            for (int k = m_openTargets.size() - 1; k >= 0; --k) {
                const int index = m_openTargets.at(k);
                Target &open = m_targets[index];
                if (!(open.wanted & bit))
                    continue;
                const bool taken = !(open.own & bit) || !inner;
                inner = true;
                if (taken && !(open.found & bit)) {
                    open.found |= bit;
                    m_probes.append({index, field});
                }
            }
            return;
        }
    }

    void resolveProbes(const QString &text)
    {
        for (const auto &probe : qAsConst(m_probes))
            m_targets[probe.first].values[size_t(probe.second)] = text;
        m_probes.clear();
    }

    void deliver(const QString &text, bool comment)
    {
        resolveProbes(text);
        if (!comment)
            characters(text);
    }

    const QVector<QLatin1String> m_fields;
    QXmlStreamReader m_reader;
    int m_depth = 0;
    QVector<Target> m_targets;
    QVector<int> m_openTargets;
    // The targets waiting for the first child of the element just started, and the field.
    QVector<QPair<int, int>> m_probes;
    QString m_run;
};

} // namespace AssetIO

#include "interchange/assetio/SubtreeWalk.h"

#include "util/documents/XmlUtils.h"

#include <QDomNode>

namespace AssetIO {

SubtreeWalk::SubtreeWalk(const QVector<QLatin1String> &fields)
    : m_fields(fields)
{
    Q_ASSERT(fields.size() <= MaximumFields);
}

SubtreeWalk::~SubtreeWalk() = default;

void SubtreeWalk::walk(const QDomNode &top)
{
    if (top.isElement())
        enter(top.toElement());
    // Without recursion: a tree given from outside may be deeper than any stack.
    QDomNode node = top.firstChild();
    while (!node.isNull()) {
        if (node.isElement())
            enter(node.toElement());
        if (node.hasChildNodes()) {
            node = node.firstChild();
            continue;
        }
        if (node.isElement())
            leave(node.toElement());
        while (!node.isNull() && node.nextSibling().isNull()) {
            node = node.parentNode();
            if (node == top)
                node = QDomNode();
            else if (node.isElement())
                leave(node.toElement());
        }
        if (!node.isNull())
            node = node.nextSibling();
    }
    if (top.isElement())
        leave(top.toElement());
}

void SubtreeWalk::walkChildren(const QDomNode &node)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        walk(child);
}

int SubtreeWalk::openTarget(quint32 wanted, quint32 own)
{
    Target target;
    target.wanted = wanted;
    target.own = own & wanted;
    m_targets.append(target);
    m_openTargets.append(m_targets.size() - 1);
    return m_targets.size() - 1;
}

QDomElement SubtreeWalk::first(int target, int field) const
{
    return m_targets.at(target).elements[size_t(field)];
}

QString SubtreeWalk::firstText(int target, int field) const
{
    const QDomElement element = first(target, field);
    return element.isNull() ? QString() : XmlUtils::readNodeText(element);
}

void SubtreeWalk::endElement(const QDomElement &element)
{
    Q_UNUSED(element)
}

void SubtreeWalk::enter(const QDomElement &element)
{
    // The targets round the element look for it before it opens any of its own.
    probe(element.nodeName(), element);
    m_marks.append(m_openTargets.size());
    startElement(element);
}

void SubtreeWalk::leave(const QDomElement &element)
{
    endElement(element);
    m_openTargets.resize(m_marks.takeLast());
}

void SubtreeWalk::probe(const QString &name, const QDomElement &element)
{
    for (int field = 0; field < m_fields.size(); ++field) {
        if (name != m_fields.at(field))
            continue;
        const quint32 bit = 1u << field;
        bool inner = false; // a target opened later asks for the field
        for (int k = m_openTargets.size() - 1; k >= 0; --k) {
            Target &open = m_targets[m_openTargets.at(k)];
            if (!(open.wanted & bit))
                continue;
            const bool taken = !(open.own & bit) || !inner;
            inner = true;
            if (taken && !(open.found & bit)) {
                open.found |= bit;
                open.elements[size_t(field)] = element;
            }
        }
        return;
    }
}

} // namespace AssetIO

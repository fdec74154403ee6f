#pragma once

#include <QDomElement>
#include <QLatin1String>
#include <QString>
#include <QVector>

#include <array>

class QDomNode;

namespace AssetIO {

// Element subtrees of a tree read in one walk as SubtreeStream reads them from bytes: of an
// element a reader makes a target, the first descendant of each name it asks for. A lookup per
// element (XmlUtils::readTextContainingElement) walks each one's whole subtree again, the targets
// inside it included; the walk meets every node once however the targets nest. A reader names
// its fields (at most MaximumFields).
class SubtreeWalk
{
public:
    static constexpr int MaximumFields = 16;

    explicit SubtreeWalk(const QVector<QLatin1String> &fields);
    virtual ~SubtreeWalk();
    SubtreeWalk(const SubtreeWalk &) = delete;
    SubtreeWalk &operator=(const SubtreeWalk &) = delete;

    // Every element of the subtree in document order: the node itself when it is one, and all
    // below it (the nodes below an entity reference too, as an element's own lookup meets them).
    void walk(const QDomNode &node);
    // The same below the node, the node itself left out.
    void walkChildren(const QDomNode &node);

protected:
    // A target asking, for the element now starting, for the fields of the mask (bit i for field
    // i): their first elements are found while it is open, which it is until its element ends.
    // The fields of own it does not take from inside a target opened within it that asks for
    // them: those are that one's. Its index.
    int openTarget(quint32 wanted, quint32 own = 0);
    // The first element of the field below the target; null when there was none.
    QDomElement first(int target, int field) const;
    // Its text as XmlUtils::readNodeText gives it: null when there was no such element or its
    // first child held no text.
    QString firstText(int target, int field) const;

    // The walk enters the element, and leaves it once all below it are walked.
    virtual void startElement(const QDomElement &element) = 0;
    virtual void endElement(const QDomElement &element);

private:
    struct Target
    {
        quint32 wanted = 0;
        quint32 own = 0;
        quint32 found = 0;
        std::array<QDomElement, MaximumFields> elements;
    };

    void enter(const QDomElement &element);
    void leave(const QDomElement &element);
    void probe(const QString &name, const QDomElement &element);

    const QVector<QLatin1String> m_fields;
    QVector<Target> m_targets;
    QVector<int> m_openTargets;
    // Per open element, how many targets were open before it.
    QVector<int> m_marks;
};

} // namespace AssetIO

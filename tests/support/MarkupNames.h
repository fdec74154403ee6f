#pragma once

#include <QAbstractTextDocumentLayout>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QUrl>
#ifdef QT_WIDGETS_LIB
#include <QLabel>
#endif
#include <QtTest>

// Names, comments and messages as another user, a server or a card may write them: texts that
// Qt would take as markup, one naming a picture it would load. Wherever such a text is shown it
// must read exactly as written.
namespace MarkupNames {

// The "name" column and its rows, for a test's _data function.
inline void addRows()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("bold and a picture") << QStringLiteral(
        "<b>Interview</b><img src=\"data:image/svg+xml;base64,PHN2ZyB3aWR0aD0iOTk5OTkiIGhlaWdodD0iOTk5OTkiLz4=\">");
    QTest::newRow("a local picture") << QStringLiteral("<img src=\"file:///etc/passwd\" width=\"20000\">");
    QTest::newRow("a table") << QStringLiteral("<table><tr><td>Take</td><td>2</td></tr></table>");
    QTest::newRow("escaped markup") << QStringLiteral("&lt;b&gt;Take 2");
    QTest::newRow("ampersand") << QStringLiteral("Tom & Jerry &amp; friends");
    QTest::newRow("plain") << QStringLiteral("Interview 2");
}

// A document that notes every resource its layout asks for instead of loading it.
class RecordingDocument : public QTextDocument
{
public:
    QStringList requested;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        requested << name.toString();
        return QTextDocument::loadResource(type, QUrl());
    }
};

// What a label or tooltip shows for the text: rendered when Qt takes it as rich text, as it is
// otherwise. Resources the rendering asked for land in requested.
inline QString shownText(const QString &text, QStringList *requested = nullptr)
{
    if (!Qt::mightBeRichText(text))
        return text;
    RecordingDocument document;
    document.setHtml(text);
    // Pictures are asked for when the text is laid out.
    document.documentLayout()->documentSize();
    if (requested)
        *requested = document.requested;
    return document.toPlainText();
}

#ifdef QT_WIDGETS_LIB
// What the label shows: its text as it is when it is plain, rendered when Qt takes it as rich.
inline QString shownText(const QLabel *label, QStringList *requested = nullptr)
{
    if (label->textFormat() == Qt::PlainText)
        return label->text();
    if (label->textFormat() == Qt::RichText)
        return shownText(QStringLiteral("<qt>%1</qt>").arg(label->text()), requested);
    return shownText(label->text(), requested);
}
#endif

} // namespace MarkupNames

// The text as shown reads as written, and showing it loads nothing.
#define VERIFY_SHOWN_AS_WRITTEN(shown, name)                                                                           \
    do {                                                                                                               \
        QStringList requested_;                                                                                        \
        QCOMPARE(MarkupNames::shownText((shown), &requested_), QString(name));                                         \
        QCOMPARE(requested_, QStringList());                                                                           \
    } while (false)

#pragma once

// What the roads that type log entries share: in the child, the steps that type one as a user
// does and what the panel and the line under its table show; on the test's side, what the
// stand-in stores of them.
#include "Road.h"

#include "app/logging/Panel.h"

#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <QtTest>

#include <functional>

namespace Road {

// The comments the logging panel lists, in its order; none without a panel.
inline QStringList panelComments(Logging::Panel *panel)
{
    QStringList comments;
    for (int row = 0; panel && row < panel->count(); ++row)
        comments << panel->at(static_cast<unsigned int>(row)).comments();
    return comments;
}

// The line under the log table while it is shown, "none" otherwise.
inline QString unsentNote(QMainWindow *window)
{
    const auto *note = window->findChild<QLabel *>(QStringLiteral("unsentNote"));
    return note && note->isVisible() ? note->text() : QStringLiteral("none");
}

// Click into the text entry, one key a tick, then Return; done once the panel lists it. gaveUp
// says what a step waits for while it is not there yet.
inline QList<std::function<bool()>> typeEntrySteps(QMainWindow *window, const std::function<Logging::Panel *()> &panel,
    const std::function<bool(const QString &)> &gaveUp, const QString &text)
{
    QList<std::function<bool()>> steps;
    steps << [window, gaveUp] { return focusEntry(window) || gaveUp(QStringLiteral("the text entry")); };
    for (const QChar key : text) {
        steps << [window, key] {
            QTest::keyClick(window->windowHandle(), key.toLatin1());
            return true;
        };
    }
    steps << [window] {
        QTest::keyClick(window->windowHandle(), Qt::Key_Return);
        return true;
    };
    steps << [panel, gaveUp, text] {
        return panelComments(panel()).contains(text) || gaveUp(QStringLiteral("%1 not listed").arg(text));
    };
    return steps;
}

// How many of the log entry records hold each comment that begins with the prefix and "-".
inline QMap<QString, int> commentCounts(const QVariantList &records, const QString &prefix)
{
    QMap<QString, int> counts;
    for (const QVariant &record : records) {
        const QString comment = record.toMap().value(QStringLiteral("comment")).toString();
        if (comment.startsWith(prefix + QLatin1Char('-')))
            ++counts[comment];
    }
    return counts;
}

} // namespace Road

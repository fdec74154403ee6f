#pragma once

#include "records/naming/StringToken.h"

#include <QStringList>
#include <QWidget>

class DragArea;
class StringTokenWidget;

// A name template as a row of chips on a drag area: the user reorders chips by dragging, selects
// one by clicking and fills in the values of free-text, list and number chips. text() is the
// name the filled-in template gives.
class StringTokenListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit StringTokenListWidget(QWidget *parent = nullptr);
    ~StringTokenListWidget() override;

    // Replaces every chip.
    void setTokens(const StringTokenList &tokens);
    void addToken(const StringToken &token);
    // The tokens of the chips in order, with their values.
    StringTokenList tokens() const;
    QString text() const;
    // Fills the values: the text goes into a lone free-text token; otherwise one value per
    // token, and a count that does not match clears every chip. A name is never split.
    void setText(const QString &text, const QStringList &values);
    // Positions outside the row change nothing.
    void updateToken(int index, const StringToken &token);
    void removeToken(int index);

    int currentIndex() const;
    void setCurrentIndex(int index);
    // The empty token when nothing is selected.
    StringToken currentToken() const;
    StringTokenWidget *currentSelectedTokenWidget() const;
    // The empty token for a position outside the row.
    StringToken token(int index) const;
    int count() const;

    void setMovable(bool movable);
    void setSelectable(bool selectable);
    void setHighlight(bool highlight);
    void setEditable(bool editable);
    bool editable() const { return m_editable; }

    // The trailing space is shown unless a free-text chip can take the spare width.
    void updateSpacing();

    DragArea *dragArea() const { return m_area; }

signals:
    // The user changed a chip's value; the new name.
    void textEdited(const QString &text);
    void selectionChanged(StringToken token);
    // The user moved a chip.
    void layoutChanged();

public slots:
    void onDragAreaSelectionChanged(QWidget *selected);
    void onDragAreaLayoutChanged();
    void onDragAreaValueChanged();

private:
    StringTokenWidget *chip(int index) const;

    DragArea *m_area;
    bool m_editable = true;
};

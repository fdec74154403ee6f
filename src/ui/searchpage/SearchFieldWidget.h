#pragma once

#include "records/metadata/CustomMetaDataFieldData.h"
#include "records/searchdescription/SearchDescription.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

// One condition row of a search: which field, how to compare it and with what value. The row
// knows nothing of the other rows; its search item adds and removes rows on its signals.
class SearchFieldWidget : public QFrame
{
    Q_OBJECT

public:
    // One choice of the field combo box.
    struct FieldEntry
    {
        QString label;
        Search::SearchField field;
        int type = 0;
        QStringList values;
        // Display texts of the values; empty shows the values themselves.
        QStringList valueTexts;
        int minimum = -1;
        int maximum = -1;
    };

    class SearchFieldWidgetPrivate;

    explicit SearchFieldWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SearchFieldWidget() override;

    // Builds the field list; the setters before it only store.
    void init();
    void setCustomFields(const QList<Qorm::CustomMetaDataFieldData> &fields);
    void setMediaSpaces(const QStringList &names);
    void setGroups(QList<Search::Group> groups);
    void showFiltersFields(bool show);
    void showButtons(bool show);
    void showMatch(bool show);
    void showEdit(bool show);
    // Takes effect at the next rebuild of the field list.
    void setShowType(int type);
    // Takes effect at the next change of field.
    void setFillInDefaults(bool fill);

    void setFilter(const Search::Filter &filter);
    // With force, an empty or unusable value still gives the row's filter.
    Search::Filter filter(bool force) const;
    // The condition as one line; empty when the row has no usable value.
    QString description() const;

signals:
    void addClicked();
    void removeClicked();
    void activated();
    void changed();

private:
    SearchFieldWidgetPrivate *d;
};

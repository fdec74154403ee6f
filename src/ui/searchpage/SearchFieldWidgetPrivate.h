#pragma once

#include "ui/searchpage/SearchFieldWidget.h"

#include <QObject>

class CustomUIWidget;
class ImageButton;
class QComboBox;
class QHBoxLayout;

class SearchFieldWidget::SearchFieldWidgetPrivate : public QObject
{
    Q_OBJECT

public:
    explicit SearchFieldWidgetPrivate(SearchFieldWidget *row);
    ~SearchFieldWidgetPrivate() override;

    // The field table: rebuilds the entries from the inputs, then shows the last filter again.
    void updateFieldList();
    void addFieldEntry(QList<FieldEntry> &target, const FieldEntry &entry, int showTags) const;
    void addCustomFieldEntry(QList<FieldEntry> &target, const Qorm::CustomMetaDataFieldData &field) const;
    // Refills the match combo box for the current entry.
    void updateMatches();

    void fillFieldCombo();
    FieldEntry currentEntry() const;
    // A new editor's signal and place in the row.
    void adoptEditor(CustomUIWidget *newEditor);
    void deleteEditor();

    struct Ui
    {
        QHBoxLayout *horizontalLayout = nullptr;
        QComboBox *field = nullptr;
        QComboBox *match = nullptr;
        QHBoxLayout *fieldValueLayout = nullptr;
        ImageButton *add = nullptr;
        ImageButton *remove = nullptr;
    };

    SearchFieldWidget *q;
    Ui ui;
    QList<FieldEntry> entries;
    CustomUIWidget *editor = nullptr;
    bool editorIsFileSize = false;
    bool updating = false;
    Search::Filter lastFilter;
    QList<Search::Group> groups {Search::SEARCH_ALL_FIELDS};
    QList<Qorm::CustomMetaDataFieldData> customFields;
    QStringList mediaSpaces;
    bool initialised = false;
    int showType = 3;
    bool fillInDefaults = true;
    bool filtersFieldsShown = false;
    bool editShown = true;

public slots:
    void onCurrentFieldChanged();
    void onFieldValueChanged();
    void onCurrentMatchChanged();
    void onReturnPressed();
};

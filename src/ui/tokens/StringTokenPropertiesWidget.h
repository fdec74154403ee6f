#pragma once

#include "records/metadata/CustomMetaDataFieldData.h"
#include "records/naming/StringToken.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;

// The panel in which the user sets the type and the properties of one token of a name template.
// Every edit replaces the panel's token by a new one built from the fields and reports it. Only
// the types its creator offers can be chosen; metadata tokens name a fixed search field or one of
// the custom metadata fields given.
class StringTokenPropertiesWidget : public QWidget
{
    Q_OBJECT

public:
    StringTokenPropertiesWidget(const QList<StringToken::TokenType> &types, QWidget *parent = nullptr);
    ~StringTokenPropertiesWidget() override;

    void setToken(const StringToken &token);
    StringToken token() const { return m_token; }
    // The type of the type selector's current entry; 0 without one.
    int currentTokenType() const;
    // The page of a type's properties, whether or not it is offered; null for a type without one.
    QWidget *widgetForTokenType(StringToken::TokenType type) const;

    // The SDI capture fields among the metadata choices.
    void setIncludeSDIOptions(bool include);
    // Refills the metadata choices, also for the same list.
    void setCustomMetadataFields(const QList<Qorm::CustomMetaDataFieldData> &fields);
    // "<no_list>" without custom fields, "<not_found>" for a key none of them has.
    QString customMetadataFieldUserName(const QString &key) const;

    void updateMetadataFields();
    void updateTokenPropertiesUI();
    void setupTypesSelector();
    void maybeAddType(const QString &text, StringToken::TokenType type);

    // The form's fields, by their object names.
    struct Form
    {
        QLabel *label = nullptr;
        QComboBox *comboBox_TokenType = nullptr;
        QLabel *label_2 = nullptr;
        QStackedWidget *stackedWidget_TokenProperties = nullptr;
        QWidget *page_free_text = nullptr;
        QLineEdit *lineEdit_free_text = nullptr;
        QWidget *page_fixed_text = nullptr;
        QLineEdit *lineEdit_fixed_text = nullptr;
        QWidget *page_allowed_value = nullptr;
        QLineEdit *lineEdit_allowed_values = nullptr;
        QLineEdit *lineEdit_allowed_default = nullptr;
        QWidget *page_number = nullptr;
        QSpinBox *spinBox_min = nullptr;
        QSpinBox *spinBox_max = nullptr;
        QSpinBox *spinBox_padding = nullptr;
        QSpinBox *spinBox_default = nullptr;
        QWidget *page_time = nullptr;
        QComboBox *comboBox_time = nullptr;
        QWidget *page_metadata = nullptr;
        QComboBox *comboBox_metadata = nullptr;
        QWidget *page_auto_increment = nullptr;
        QSpinBox *spinBox_min_2 = nullptr;
        QSpinBox *spinBox_padding_2 = nullptr;
    };
    const Form &form() const { return ui; }

signals:
    void tokenPropertiesEdited(const StringToken &token);

public slots:
    void onTokenTypeSelected();
    void onTimeFormatSelected();
    void onMetadataFormatSelected();
    void onFreeTextEdited();
    void onFixedTextEdited();
    void onAllowedValuesTextEdited();
    void onNumberChanged(int value);

private:
    void setupUi();
    bool offered(StringToken::TokenType type) const { return m_types.contains(type); }
    // The user format a metadata token's chip shows.
    QString metadataUserFormat(const StringToken &token) const;
    void edited(const StringToken &token);

    Form ui;
    StringToken m_token;
    QList<StringToken::TokenType> m_types;
    QList<Qorm::CustomMetaDataFieldData> m_customFields;
    bool m_includeSDI = false;
    bool m_updating = false;

    friend class StringTokensEditor;
};

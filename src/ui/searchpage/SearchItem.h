#pragma once

#include "records/metadata/CustomMetaDataFieldData.h"
#include "records/searchdescription/SearchDescription.h"

#include <QFrame>
#include <QList>
#include <QStringList>

// The title bar of a search item: a frame that reports presses.
class SearchItemHeader : public QFrame
{
    Q_OBJECT

public:
    explicit SearchItemHeader(QWidget *parent = nullptr);

signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// One named search of the search page: its title bar and its condition rows, combined by all
// or any of them.
class SearchItem : public QFrame
{
    Q_OBJECT

public:
    class SearchItemPrivate;

    explicit SearchItem(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SearchItem() override;

    void setCurrent(bool current);
    bool isCurrent() const;
    void showTitleBar(bool show);
    void showMatchConditions(bool show);
    // Both only reach rows added later.
    void showFiltersFields(bool show);
    void setGroups(QList<Search::Group> groups);
    void setCustomFields(const QList<Qorm::CustomMetaDataFieldData> &fields);
    void setMediaSpaces(const QStringList &names);

    QString name() const;
    // The summary of the conditions, one a line.
    QString description() const;
    Search::Description searchDescription() const;
    // Keeps rows whose value is empty or unusable, so that they come back as they were.
    Search::Description searchDescriptionForSave() const;
    void setSearchDescription(const Search::Description &description);

signals:
    void headerClicked();
    void activated();
    void changed();

private:
    SearchItemPrivate *d;
};

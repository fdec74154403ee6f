#pragma once

// The project view's proxy: folders ahead of other rows, names in the user's locale, and the
// browser's text filter and kind switches through ProjectModel::shouldDisplay.

#include <QSortFilterProxyModel>

class ProjectSortModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ProjectSortModel(QObject *parent = nullptr);

    void setFilter(const QString &text, bool sequences, bool clips, bool files);
    QString filterText() const { return m_text; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QString m_text;
    // Everything shows until the owner's first setFilter.
    bool m_sequences = true;
    bool m_clips = true;
    bool m_files = true;
};

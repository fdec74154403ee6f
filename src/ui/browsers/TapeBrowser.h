#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>

// The tape names of the captures in the asset database, each once, sorted; empty names left out.
// A refresh reads them on a worker thread and resets the model when they have come. GUI thread.
class TapeModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TapeModel(QObject *parent = nullptr);

    QModelIndex index(int row, int column = 0, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QStringList tapes() const { return m_tapes; }
    // The names as the model keeps them: non-empty, sorted by code units.
    static QStringList cleaned(QStringList names);

public slots:
    void refresh();

signals:
    // A refresh's names have replaced the list.
    void refreshed();

private:
    QStringList m_tapes;
};

// A list of the tapes; activating one chooses it. A component for a host window.
class TapeBrowser : public QListView
{
    Q_OBJECT

public:
    class TapeBrowserPrivate;

    explicit TapeBrowser(QWidget *parent = nullptr);
    ~TapeBrowser() override;

    // Does nothing: the list has no current tape of its own.
    void setTape(const QString &tape);
    TapeModel *tapeModel() const;

signals:
    void tapeChosen(const QString &tape);

private:
    TapeBrowserPrivate *d;
};

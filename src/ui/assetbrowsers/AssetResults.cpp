#include "ui/assetbrowsers/AssetResults.h"

#include "LibraryLogging.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

class AssetResults::AssetResultsPrivate : public QObject
{
    Q_OBJECT

public:
    explicit AssetResultsPrivate(AssetResults *owner);

    void updateControls();

    AssetResults *owner;
    QHBoxLayout *layout = nullptr;
    QPushButton *previous = nullptr;
    QPushButton *next = nullptr;
    QLabel *label = nullptr;
    int pageCount = 0;
    int currentPageIndex = 0;

private slots:
    void onPrevious();
    void onNext();
};

AssetResults::AssetResultsPrivate::AssetResultsPrivate(AssetResults *widget)
    : QObject(widget)
    , owner(widget)
{
    if (owner->objectName().isEmpty())
        owner->setObjectName(QStringLiteral("AssetPagedResults"));
    owner->resize(355, 23);
    owner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    owner->setWindowTitle(QCoreApplication::translate("AssetPagedResults", "Form"));
    layout = new QHBoxLayout(owner);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    previous = new QPushButton(QCoreApplication::translate("AssetPagedResults", "Previous"), owner);
    previous->setObjectName(QStringLiteral("pushButton_prev"));
    layout->addWidget(previous);
    layout->addItem(new QSpacerItem(56, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label = new QLabel(QCoreApplication::translate("AssetPagedResults", "what of what"), owner);
    label->setObjectName(QStringLiteral("label"));
    QFont italic = label->font();
    italic.setItalic(true);
    label->setFont(italic);
    layout->addWidget(label);
    layout->addItem(new QSpacerItem(55, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    next = new QPushButton(QCoreApplication::translate("AssetPagedResults", "Next"), owner);
    next->setObjectName(QStringLiteral("pushButton_next"));
    layout->addWidget(next);
    connect(previous, &QPushButton::clicked, this, &AssetResultsPrivate::onPrevious);
    connect(next, &QPushButton::clicked, this, &AssetResultsPrivate::onNext);
    updateControls();
}

void AssetResults::AssetResultsPrivate::updateControls()
{
    // A page outside the count would read "Page 8 of 5" with both ways open; the last page (or
    // the first) stands in for it.
    if (currentPageIndex < 0)
        currentPageIndex = 0;
    if (pageCount > 0 && currentPageIndex > pageCount - 1)
        currentPageIndex = pageCount - 1;
    previous->setEnabled(pageCount >= 2 && currentPageIndex > 0);
    next->setEnabled(pageCount >= 2 && currentPageIndex != pageCount - 1);
    if (pageCount <= 0) {
        label->hide();
        return;
    }
    label->setText(QCoreApplication::translate("AssetResults::AssetResultsPrivate", "Page %1 of %2")
                       .arg(currentPageIndex + 1)
                       .arg(pageCount));
    label->show();
}

void AssetResults::AssetResultsPrivate::onPrevious()
{
    if (currentPageIndex <= 0)
        return;
    --currentPageIndex;
    emit owner->pageChanged(currentPageIndex);
}

void AssetResults::AssetResultsPrivate::onNext()
{
    if (currentPageIndex >= pageCount - 1)
        return;
    ++currentPageIndex;
    emit owner->pageChanged(currentPageIndex);
}

AssetResults::AssetResults(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new AssetResultsPrivate(this))
{
}

AssetResults::~AssetResults() = default;

void AssetResults::setPageCount(int count)
{
    d->pageCount = count;
    d->updateControls();
}

void AssetResults::setCurrentPage(int page)
{
    d->currentPageIndex = page;
    d->updateControls();
}

int AssetResults::currentPage() const
{
    return d->currentPageIndex;
}

#include "AssetResults.moc"

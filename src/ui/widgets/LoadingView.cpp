/*
 * Switches an item view's busy cursor and accessible description together, so that both follow the
 * same loading flag.
 */
#include "ui/widgets/LoadingView.h"

#include <QAbstractItemView>

namespace Widgets {

void showLoading(QAbstractItemView *view, bool loading, const QString &description)
{
    if (loading)
        view->viewport()->setCursor(Qt::BusyCursor);
    else
        view->viewport()->unsetCursor();
    view->setAccessibleDescription(loading ? description : QString());
}

} // namespace Widgets

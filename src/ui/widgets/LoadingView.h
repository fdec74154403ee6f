#pragma once

class QAbstractItemView;
class QString;

namespace Widgets {

// A view whose rows are read in the background says so while they come: a busy cursor over it
// and the description that assistive tools read; both go once the rows are in.
void showLoading(QAbstractItemView *view, bool loading, const QString &description);

} // namespace Widgets

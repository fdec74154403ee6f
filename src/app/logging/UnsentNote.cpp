#include "UnsentNote.h"

#include "util/translations/CountText.h"

#include <QCoreApplication>

namespace Logging {

namespace {

const char Context[] = "Logging::UnsentNote";

QString translated(const char *text)
{
    return QCoreApplication::translate(Context, text);
}

QString count(const LoggingModel::Unsent &unsent)
{
    return Util::countText(Context, "%n log entry is not stored yet",
        QT_TRANSLATE_N_NOOP("Logging::UnsentNote", "%n log entries are not stored yet"), unsent.count);
}

QString reason(const LoggingModel::Unsent &unsent)
{
    const QString detail = unsent.detail.isEmpty() ? translated("no word why") : unsent.detail;
    switch (unsent.reason) {
    case LoggingModel::Unsent::Slow:
        return translated("the metadata service is slow to answer.");
    case LoggingModel::Unsent::Unreachable:
        return translated("the metadata service cannot be reached (%1).").arg(detail);
    case LoggingModel::Unsent::Refused:
        return translated("the metadata service refused them (%1).").arg(detail);
    case LoggingModel::Unsent::None:
    case LoggingModel::Unsent::Sending:
        break;
    }
    return translated("they are on their way to the metadata service.");
}

} // namespace

UnsentNote::UnsentNote(LoggingModel *model, QWidget *parent)
    : QLabel(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("unsentNote"));
    setAccessibleName(translated("Log entries not stored yet"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setMargin(4);
    setStyleSheet(QStringLiteral("QLabel { background: #3a2a10; color: #ffb347; }"));
    hide();
    connect(model, &LoggingModel::unsentChanged, this, &UnsentNote::follow);
    follow();
}

QString UnsentNote::text(const LoggingModel::Unsent &unsent)
{
    if (!unsent.worthTelling())
        return QString();
    QString said = count(unsent) + QStringLiteral(": ") + reason(unsent);
    if (!unsent.notKept.isEmpty())
        said += QLatin1Char(' ')
            + translated("They cannot be kept on this computer (%1): they are lost if Zuredi ends before they are "
                         "stored.")
                  .arg(unsent.notKept);
    else if (unsent.kept && unsent.reason == LoggingModel::Unsent::Unreachable)
        said += QLatin1Char(' ') + translated("They are kept on this computer and sent once it answers.");
    else if (unsent.kept)
        said += QLatin1Char(' ') + translated("They are kept on this computer meanwhile.");
    return said;
}

QString UnsentNote::closeText(const LoggingModel::Unsent &unsent)
{
    return Util::countText(Context, "%n log entry is not stored on the metadata service yet.",
        QT_TRANSLATE_N_NOOP("Logging::UnsentNote", "%n log entries are not stored on the metadata service yet."),
        unsent.count);
}

QString UnsentNote::closeDetail(const LoggingModel::Unsent &unsent)
{
    const QString why = unsent.reason > LoggingModel::Unsent::Sending
        ? translated("Why: ") + reason(unsent) + QLatin1Char(' ')
        : QString();
    if (!unsent.notKept.isEmpty())
        return why
            + translated("They cannot be kept on this computer (%1): closing now loses them.").arg(unsent.notKept);
    if (unsent.kept)
        return why + translated("They are kept on this computer and will be sent at the next start.");
    return why + translated("Closing now loses them.");
}

void UnsentNote::follow()
{
    const QString said = m_model ? text(m_model->unsent()) : QString();
    setText(said);
    setVisible(!said.isEmpty());
}

} // namespace Logging

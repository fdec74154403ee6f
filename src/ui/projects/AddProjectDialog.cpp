/*
 * Asks for the name of a new project and checks it against the existing names, which are read in
 * the background. Add stays disabled until that read is delivered. Every edit by the user runs
 * checkName, which decides the button's state and its tooltip, and name() runs the same check
 * again, so a caller receives either a passing, trimmed name or an empty string.
 */
#include "ui/projects/AddProjectDialog.h"

#include "ui/projects/ProjectNamesRead.h"
#include "util/thread/BackgroundCall.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Looks the text up under a fixed context, not the class context that tr() uses here, so swapping
// one call for the other changes where the translation is sought.
QString formText(const char *text)
{
    return QCoreApplication::translate("add_project_dialog", text);
}

} // namespace

class AddProjectDialog::AddProjectDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit AddProjectDialogPrivate(AddProjectDialog *owner)
        : QObject(owner)
        , dialog(owner)
    {
        // Comes first because the lines below use the widgets. The dialog's own d is still unset
        // while this constructor runs, so nothing here may call onNameEdited or name() directly.
        buildWidgets();
        connect(name, &QLineEdit::textEdited, dialog, &AddProjectDialog::onNameEdited);
        // The names are read off the GUI thread; no name passes before they are in.
        loading = true;
        addButton->setEnabled(false);
        addButton->setToolTip(tr("Reading the names of the projects…"));
        // The reading lambda captures nothing and so touches no widget; all state is changed in
        // the second one.
        Thread::runInBackground(
            this, [] { return ProjectNamesRead::read(); },
            [this](const ProjectNamesRead &read) {
                allProjectNames = read.names;
                namesUnread = read.unread;
                loading = false;
                // Names that were not read let no name pass, and the dialog says why.
                unreadNote->setText(namesUnread);
                unreadNote->setVisible(!namesUnread.isEmpty());
                // The check is repeated if the user typed during the read, as that text was
                // refused only for loading, or if the read failed, to put the reason in the
                // tooltip. An untouched field skips it, so the dialog does not open with a
                // complaint about an empty name.
                if (edited || !namesUnread.isEmpty()) {
                    dialog->onNameEdited(name->text());
                } else {
                    addButton->setEnabled(true);
                    addButton->setToolTip(QString());
                }
            });
    }

    void buildWidgets()
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("add_project_dialog"));
        dialog->resize(389, 130);
        dialog->setProperty("qorm-custom-dialog", QStringLiteral("light"));
        dialog->setWindowTitle(formText("Add Project"));
        auto *verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        title = new QLabel(formText("title"), dialog);
        title->setObjectName(QStringLiteral("title"));
        title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        title->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(title);

        auto *gridLayout = new QGridLayout;
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
        auto *label = new QLabel(formText("Name:"), dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        gridLayout->addWidget(label, 0, 1);
        name = new QLineEdit(dialog);
        name->setObjectName(QStringLiteral("name"));
        name->setAccessibleName(formText("Name:"));
        gridLayout->addWidget(name, 0, 2);
        gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
        auto *placeholder = new QWidget(dialog);
        placeholder->setObjectName(QStringLiteral("type_placeholder"));
        placeholder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        gridLayout->addWidget(placeholder, 1, 2);
        verticalLayout->addLayout(gridLayout);
        unreadNote = new QLabel(dialog);
        unreadNote->setObjectName(QStringLiteral("names_unread"));
        unreadNote->setAccessibleName(tr("Why no name can be added"));
        // Keeps the reason from being interpreted as rich text, whatever characters it contains.
        unreadNote->setTextFormat(Qt::PlainText);
        unreadNote->setWordWrap(true);
        unreadNote->hide();
        verticalLayout->addWidget(unreadNote);

        auto *horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        addButton = new QPushButton(formText("Add"), dialog);
        addButton->setObjectName(QStringLiteral("add_button"));
        addButton->setMinimumWidth(100);
        // With autoDefault off on both buttons, focus on Cancel does not take the default role
        // from Add, and Enter does nothing while Add is disabled.
        addButton->setAutoDefault(false);
        addButton->setDefault(true);
        horizontalLayout->addWidget(addButton);
        auto *cancelButton = new QPushButton(formText("Cancel"), dialog);
        cancelButton->setObjectName(QStringLiteral("cancel_button"));
        cancelButton->setMinimumWidth(100);
        cancelButton->setAutoDefault(false);
        horizontalLayout->addWidget(cancelButton);
        horizontalLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout);
        connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
        connect(addButton, &QPushButton::clicked, dialog, &QDialog::accept);
    }

    // The message for a failing name; empty for "All" and for a name that passes.
    bool checkName(QString *message) const
    {
        const QString text = name->text().trimmed();
        message->clear();
        // Has to precede the list check: the list is still empty during the read, so every name
        // would look unused.
        if (loading) {
            *message = tr("Reading the names of the projects…");
            return false;
        }
        if (!namesUnread.isEmpty()) {
            *message = namesUnread;
            return false;
        }
        if (text.isEmpty()) {
            *message = tr("The Project name cannot be empty");
            return false;
        }
        // Refused without a message, leaving the button disabled with no tooltip. The match is
        // exact after trimming: " All " is refused here, while "all" goes on to the next check.
        if (text == tr("All"))
            return false;
        // Case is ignored, so an existing "News" also blocks "news".
        if (allProjectNames.contains(text, Qt::CaseInsensitive)) {
            *message = tr("The Project name is already in use");
            return false;
        }
        return true;
    }

    AddProjectDialog *dialog;
    QLabel *title = nullptr;
    QLineEdit *name = nullptr;
    QPushButton *addButton = nullptr;
    QLabel *unreadNote = nullptr;
    QStringList allProjectNames;
    // Why the names of the projects could not be read; empty once they are.
    QString namesUnread;
    bool loading = false;
    // Set by the first onNameEdited call and never cleared.
    bool edited = false;
};

AddProjectDialog::AddProjectDialog(QWidget *parent)
    : FramelessDialog(parent)
    , d(new AddProjectDialogPrivate(this))
{
    setTitleUI(d->title);
}

QString AddProjectDialog::name() const
{
    // The reason for a refusal is dropped here; the user sees it only through the tooltip or the
    // note.
    QString message;
    return d->checkName(&message) ? d->name->text().trimmed() : QString();
}

bool AddProjectDialog::isLoading() const
{
    // Also false after a failed read, when names are still refused.
    return d->loading;
}

// The argument is unused because checkName reads the field itself, which lets the read's callback
// call this too. A passing name leaves the message empty and so clears the old tooltip.
void AddProjectDialog::onNameEdited(const QString &)
{
    d->edited = true;
    QString message;
    d->addButton->setEnabled(d->checkName(&message));
    d->addButton->setToolTip(message);
}

#include "AddProjectDialog.moc"

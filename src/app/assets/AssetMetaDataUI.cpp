/*
 * Builds the two arrangements of the metadata panel on a given form widget. A wrapper does this
 * once, in its constructor, and afterwards only hands out the four tables. The helpers set up a
 * table or a column and return it; a column comes back without a parent, so the caller has to add
 * it to a layout. The tables get no model or delegate here, and the getters must not be used once
 * the form's children are deleted.
 */
#include "AssetMetaDataUI.h"

#include "ui/widgets/EditTableView.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace AssetMetaData {

namespace {

EditTableView *panelTable(QWidget *form, const char *name)
{
    auto *table = new EditTableView(form);
    table->setObjectName(QString::fromLatin1(name));
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    table->setFrameShape(QFrame::NoFrame);
    table->setFrameShadow(QFrame::Plain);
    return table;
}

// Stacks a label over the table. The text is looked up at run time in the AssetMetaDataPanel
// context and shown as it stands when no translation is found.
QVBoxLayout *headedTable(
    QWidget *form, const char *layoutName, const char *labelName, const char *text, EditTableView *table)
{
    auto *layout = new QVBoxLayout();
    layout->setObjectName(QString::fromLatin1(layoutName));
    auto *label = new QLabel(form);
    label->setObjectName(QString::fromLatin1(labelName));
    label->setIndent(4);
    label->setText(QCoreApplication::translate("AssetMetaDataPanel", text));
    layout->addWidget(label);
    layout->addWidget(table);
    return layout;
}

EditTableView *trayTable(QWidget *parent, const char *name, QSizePolicy::Policy horizontal)
{
    auto *table = new EditTableView(parent);
    table->setObjectName(QString::fromLatin1(name));
    // MinimumExpanding asks for spare height, where panelTable uses Minimum and leaves it to the
    // spacer below the tables.
    QSizePolicy policy(horizontal, QSizePolicy::MinimumExpanding);
    policy.setHorizontalStretch(1);
    table->setSizePolicy(policy);
    // A small floor that lets the tray shrink; the panel's fitTable sets a larger minimum for
    // tables with rows.
    table->setMinimumSize(10, 10);
    return table;
}

QVBoxLayout *trayColumn(const char *name)
{
    auto *layout = new QVBoxLayout();
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(5);
    return layout;
}

} // namespace

UIWrapper::~UIWrapper() = default;

// The form must not have a layout yet: Qt ignores a second one with a warning, and the tables
// would be left unplaced.
PanelUIWrapper::PanelUIWrapper(QWidget *form)
{
    // A name the caller has given is kept, so style sheets or lookups that go by it still match.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("AssetMetaDataPanel"));
    form->resize(584, 526);
    auto *vbox = new QVBoxLayout(form);
    vbox->setObjectName(QStringLiteral("vboxLayout"));

    auto *top = new QHBoxLayout();
    top->setObjectName(QStringLiteral("hboxLayout"));
    m_file = panelTable(form, "fileTableView");
    top->addLayout(headedTable(form, "vboxLayout1", "fileTableLabel", "File Information", m_file));
    m_videoAudio = panelTable(form, "videoAudioTableView");
    top->addLayout(headedTable(form, "vboxLayout2", "audioTableLabel", "Video and Audio", m_videoAudio));
    vbox->addLayout(top);

    auto *bottom = new QHBoxLayout();
    bottom->setObjectName(QStringLiteral("hboxLayout1"));
    m_timecode = panelTable(form, "timecodeTableView");
    bottom->addLayout(headedTable(form, "vboxLayout3", "timecodeTableLabel", "Timecode", m_timecode));
    m_other = panelTable(form, "otherTableView");
    bottom->addLayout(headedTable(form, "vboxLayout4", "otherTableLabel", "Other", m_other));
    vbox->addLayout(bottom);

    // Takes up the spare height, so the tables stay at the top of a tall panel. The layout owns
    // the spacer.
    vbox->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

QTableView *PanelUIWrapper::fileTableView()
{
    return m_file;
}

QTableView *PanelUIWrapper::videoAudioTableView()
{
    return m_videoAudio;
}

QTableView *PanelUIWrapper::timecodeTableView()
{
    return m_timecode;
}

QTableView *PanelUIWrapper::otherTableView()
{
    return m_other;
}

TrayUIWrapper::TrayUIWrapper(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("AssetMetaDataTray"));
    form->resize(735, 526);
    form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *outer = new QHBoxLayout(form);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setContentsMargins(0, 0, 0, 0);

    // The frame is the parent of all four tables, so deleting it takes them along.
    auto *frame = new QFrame(form);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    auto *grid = new QGridLayout(frame);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(10, 0, 10, 10);

    auto *fileColumn = trayColumn("vBoxLayout_file");
    m_file = trayTable(frame, "fileTableView", QSizePolicy::Expanding);
    fileColumn->addWidget(m_file);
    // This spacer can grow from height 0 and fills the column below the table when the column is
    // taller than the table's rows.
    fileColumn->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(fileColumn, 0, 0);

    auto *videoColumn = trayColumn("vBoxLayout_video");
    m_videoAudio = trayTable(frame, "videoAudioTableView", QSizePolicy::MinimumExpanding);
    videoColumn->addWidget(m_videoAudio);
    videoColumn->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(videoColumn, 0, 1);

    auto *timecodeColumn = trayColumn("vBoxLayout_timecode");
    m_timecode = trayTable(frame, "timecodeTableView", QSizePolicy::MinimumExpanding);
    timecodeColumn->addWidget(m_timecode);
    // Shares the third column with the timecode table, so it moves up when that one is hidden.
    m_other = trayTable(frame, "otherTableView", QSizePolicy::MinimumExpanding);
    timecodeColumn->addWidget(m_other);
    timecodeColumn->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding));
    grid->addLayout(timecodeColumn, 0, 2);

    auto *separator = new QFrame(frame);
    separator->setObjectName(QStringLiteral("separator_frame"));
    separator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    separator->setMinimumSize(0, 2);
    // The width limit is Qt's default maximum, that is none; only the height is held, at 2 pixels.
    separator->setMaximumSize(16777215, 2);
    separator->setStyleSheet(QString());
    separator->setFrameShape(QFrame::NoFrame);
    separator->setFrameShadow(QFrame::Plain);
    separator->setLineWidth(0);
    grid->addWidget(separator, 1, 0, 1, 3);

    outer->addWidget(frame);
}

QTableView *TrayUIWrapper::fileTableView()
{
    return m_file;
}

QTableView *TrayUIWrapper::videoAudioTableView()
{
    return m_videoAudio;
}

QTableView *TrayUIWrapper::timecodeTableView()
{
    return m_timecode;
}

QTableView *TrayUIWrapper::otherTableView()
{
    return m_other;
}

} // namespace AssetMetaData

#pragma once

class QTableView;
class QWidget;
class EditTableView;

namespace AssetMetaData {

// One built layout of the metadata panel. The widgets belong to the form widget: deleting the
// wrapper leaves them.
class UIWrapper
{
public:
    virtual ~UIWrapper();

    virtual QTableView *fileTableView() = 0;
    virtual QTableView *videoAudioTableView() = 0;
    virtual QTableView *timecodeTableView() = 0;
    virtual QTableView *otherTableView() = 0;
};

// A heading above each of the four tables, two by two.
class PanelUIWrapper : public UIWrapper
{
public:
    explicit PanelUIWrapper(QWidget *form);

    QTableView *fileTableView() override;
    QTableView *videoAudioTableView() override;
    QTableView *timecodeTableView() override;
    QTableView *otherTableView() override;

private:
    EditTableView *m_file = nullptr;
    EditTableView *m_videoAudio = nullptr;
    EditTableView *m_timecode = nullptr;
    EditTableView *m_other = nullptr;
};

// The compact tray: the tables side by side, without headings.
class TrayUIWrapper : public UIWrapper
{
public:
    explicit TrayUIWrapper(QWidget *form);

    QTableView *fileTableView() override;
    QTableView *videoAudioTableView() override;
    QTableView *timecodeTableView() override;
    QTableView *otherTableView() override;

private:
    EditTableView *m_file = nullptr;
    EditTableView *m_videoAudio = nullptr;
    EditTableView *m_timecode = nullptr;
    EditTableView *m_other = nullptr;
};

} // namespace AssetMetaData

#pragma once

#include <QString>

// ini/app.ini of the program directory.
QString AppIniFileName();

// One setting of an ini file, declared once with its file, section, key and
// default. It is read and written through IniFile, so the file keeps its format.
template<typename T>
class SettingValue
{
public:
    using FileNameFunction = QString (*)();

    SettingValue(FileNameFunction fileName, const QString &section, const QString &key, const T &defaultValue);

    QString fileName() const { return m_fileName(); }

    T get() const;
    // On failure gives the text to show the user ("Cannot save the setting to " and the file,
    // then the reason).
    bool set(const T &value, QString *error = nullptr) const;

private:
    FileNameFunction m_fileName;
    QString m_section;
    QString m_key;
    T m_default;
};

// The title printed on the due-list report. The title dialog writes the section
// as "Appname"; section names compare without regard to case, so it is the same
// section as the update server's.
extern const SettingValue<QString> ReportTitleSetting;
// Host (and port) of the update server, put unchanged between "http://" and "/download/".
extern const SettingValue<QString> UpdateIpSetting;

// Whether the due tab shows its balance chart ("1" or "0").
extern const SettingValue<QString> DueChartSetting;
// The span the due tab's period buttons move by: "month", "quarter", "year" or "next12".
extern const SettingValue<QString> DueSpanSetting;
// The main window's size ("1024x560") when it was last closed.
extern const SettingValue<QString> MainWindowSizeSetting;
// Where the due tab's divider between list and chart was ("420,180").
extern const SettingValue<QString> DueChartSplitSetting;
// The book the gate opened last.
extern const SettingValue<QString> LastBookSetting;

// The folder each kind of save dialog used last (section SaveFolders). A dialog
// starts there; an empty or vanished folder gives the documents folder.
extern const SettingValue<QString> ExportFolderSetting;
extern const SettingValue<QString> PdfFolderSetting;
extern const SettingValue<QString> BackupFolderSetting;
extern const SettingValue<QString> ContractFolderSetting;

// Where a save dialog of this kind starts: the folder used last while it exists,
// else ~/Documents (the home folder when that is missing), never the program's.
QString StartFolder(const SettingValue<QString> &folder);
// Remembers the folder of the file just saved for the next dialog of its kind;
// a setting that cannot be written only costs the next start folder.
void RememberFolder(const SettingValue<QString> &folder, const QString &savedFile);

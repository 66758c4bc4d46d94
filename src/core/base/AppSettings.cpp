/*
 * Declares the program's settings as SettingValue objects bound to ini/app.ini, and picks start
 * folders for save dialogs. Each get or set goes through a fresh IniFile, so nothing is cached and
 * a value written by another holder is seen at once. StartFolder reads a folder setting before a
 * save dialog, and RememberFolder writes it after one.
 */
#include "core/base/AppSettings.h"

#include "core/base/IniFile.h"
#include "core/base/ProgramDir.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

QString AppIniFileName()
{
    return ProgramDir() + u"ini/app.ini"_s;
}

template<typename T>
SettingValue<T>::SettingValue(FileNameFunction fileName, const QString &section, const QString &key,
                              const T &defaultValue)
    : m_fileName(fileName), m_section(section), m_key(key), m_default(defaultValue)
{
}

template<typename T>
T SettingValue<T>::get() const
{
    // The default comes back only when the section or key is missing. A key present as "key="
    // gives the empty string, not the default.
    return IniFile(fileName()).ReadString(m_section, m_key, m_default);
}

template<typename T>
bool SettingValue<T>::set(const T &value, QString *error) const
{
    IniFile ini(fileName());
    if (ini.WriteString(m_section, m_key, value))
        return true;
    if (error)
        *error = u"Cannot save the setting to "_s + QDir::toNativeSeparators(ini.fileName()) + u"\n"_s
                 + ini.errorString();
    return false;
}

// Only QString is instantiated, so a SettingValue of any other type has no definitions to link
// against.
template class SettingValue<QString>;

const SettingValue<QString> ReportTitleSetting(AppIniFileName, u"Appname"_s, u"ReportTitle"_s, u"Due List"_s);
const SettingValue<QString> UpdateIpSetting(AppIniFileName, u"AppName"_s, u"UpdateIP"_s, QString());
const SettingValue<QString> DueChartSetting(AppIniFileName, u"DueList"_s, u"ShowChart"_s, u"1"_s);
const SettingValue<QString> DueSpanSetting(AppIniFileName, u"DueList"_s, u"PeriodSpan"_s, u"month"_s);
const SettingValue<QString> MainWindowSizeSetting(AppIniFileName, u"MainWindow"_s, u"Size"_s, QString());
const SettingValue<QString> DueChartSplitSetting(AppIniFileName, u"DueList"_s, u"ChartSplit"_s, QString());
const SettingValue<QString> LastBookSetting(AppIniFileName, u"Gate"_s, u"LastBook"_s, QString());
const SettingValue<QString> ExportFolderSetting(AppIniFileName, u"SaveFolders"_s, u"Export"_s, QString());
const SettingValue<QString> PdfFolderSetting(AppIniFileName, u"SaveFolders"_s, u"Pdf"_s, QString());
const SettingValue<QString> BackupFolderSetting(AppIniFileName, u"SaveFolders"_s, u"Backup"_s, QString());
const SettingValue<QString> ContractFolderSetting(AppIniFileName, u"SaveFolders"_s, u"Contract"_s, QString());

QString StartFolder(const SettingValue<QString> &folder)
{
    const QString last = folder.get();
    // canonicalPath and canonicalFilePath give empty strings for paths that do not exist. An empty
    // lastPath never equals program, and the isDir test below rejects such a folder anyway.
    const QString program = QDir(ProgramDir()).canonicalPath();
    const QString lastPath = QFileInfo(last).canonicalFilePath();
    // Files saved among the program's own would be lost with its folder.
    const bool inProgram = lastPath == program || lastPath.startsWith(program + u'/');
    if (!last.isEmpty() && QFileInfo(last).isDir() && !inProgram)
        return QDir::cleanPath(last);
    // A dialog given a missing folder opens in the working folder, often the program's.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void RememberFolder(const SettingValue<QString> &folder, const QString &savedFile)
{
    if (savedFile.isEmpty())
        return;
    const QString path = QFileInfo(savedFile).absolutePath();
    // Written only when the folder changed, which spares a rewrite of app.ini. A failed set is
    // ignored here.
    if (folder.get() != path)
        folder.set(path);
}

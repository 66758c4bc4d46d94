/*
 * Reads and writes an ini file as a list of sections, each a list of key and value entries, which
 * load rebuilds from the file on every call. Readers load and search by case-insensitive name.
 * Writers load with a read check, change the list and hand it to save, which serializes it and
 * replaces the file through SafeFile. A file that exists but cannot be read makes every writer
 * fail through readFailed instead of overwriting it. Comment and blank lines are not kept in the
 * list, so any write drops them.
 */
#include "core/base/IniFile.h"

#include "core/base/SafeFile.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName)
{
}

// ok is false when the file is there but cannot be read: writing back what was
// read would then drop every other key.
QList<IniFile::Section> IniFile::load(bool *ok) const
{
    QList<Section> sections;
    if (ok)
        *ok = true;
    QFile file(m_fileName);
    // A missing file counts as empty and readable, so the first write creates it. A file that
    // exists but will not open is a read failure.
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = !file.exists();
        return sections;
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (ok)
            *ok = false;
        return sections;
    }
    // A UTF-8 byte order mark is removed so that it does not become part of the first section
    // name.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QString text = QString::fromUtf8(data);
    Section *current = nullptr;
    const auto lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        // Without ']' the rest of the line is the name. Text after ']' is ignored: "[ Gate ] x"
        // gives "Gate".
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            const QString name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // A repeated header continues the earlier section of that name, so its keys merge into
            // it, and the later copies of a key are dropped.
            current = nullptr;
            for (Section &s : sections) {
                if (s.name.compare(name, Qt::CaseInsensitive) == 0) {
                    current = &s;
                    break;
                }
            }
            if (!current) {
                sections.append(Section{name, {}});
                // current points into sections. It stays valid because sections only grows at a
                // header line, where current is set again.
                current = &sections.last();
            }
            continue;
        }
        // Lines before the first header belong to no section and are skipped.
        if (!current)
            continue;
        // The key ends at the first '=', so values may hold '=': "a=b=c" gives key "a" and value
        // "b=c". A line without '=' is a key with an empty value.
        const qsizetype eq = line.indexOf(u'=');
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        if (key.isEmpty())
            continue;
        bool found = false;
        for (const Entry &e : std::as_const(current->entries)) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                found = true; // the profile functions return the first of duplicate keys
                break;
            }
        }
        if (!found)
            current->entries.append(Entry{key, value});
    }
    return sections;
}

bool IniFile::save(const QList<Section> &sections)
{
    QByteArray out;
    for (const Section &s : sections) {
        // Each line ends in CRLF and no byte order mark is written, whatever the file held when it
        // was read.
        out += '[' + s.name.toUtf8() + "]\r\n";
        for (const Entry &e : s.entries)
            out += e.key.toUtf8() + '=' + e.value.toUtf8() + "\r\n";
    }
    return SafeFile::Write(m_fileName, out, &m_error);
}

// Opens the file only to get the reason for the error text. It always returns false, so a writer
// can return its result directly.
bool IniFile::readFailed()
{
    QFile file(m_fileName);
    file.open(QIODevice::ReadOnly);
    m_error = SafeFile::WriteErrorText(m_fileName, u"the file cannot be read: "_s + file.errorString());
    return false;
}

// "a\r\nb" becomes "a  b".
static QString oneLine(QString value)
{
    // Values are one line each; a line break would split the entry.
    return value.replace(u'\r', u' ').replace(u'\n', u' ');
}

// The first match wins. load has already merged sections that share a name.
static qsizetype findSection(const auto &sections, const QString &name)
{
    for (qsizetype i = 0; i < sections.size(); ++i)
        if (sections.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

static qsizetype findKey(const auto &entries, const QString &key)
{
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries.at(i).key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const auto sections = load();
    const qsizetype s = findSection(sections, section);
    if (s < 0)
        return defaultValue;
    const qsizetype k = findKey(sections.at(s).entries, key);
    return k < 0 ? defaultValue : sections.at(s).entries.at(k).value;
}

int IniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // A missing key gives an empty string, whose toInt fails. Text that is not a whole number such
    // as "12abc" also fails, and both give the default.
    const int v = ReadString(section, key, QString()).toInt(&ok);
    return ok ? v : defaultValue;
}

QStringList IniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    const auto sections = load();
    const qsizetype s = findSection(sections, section);
    if (s >= 0)
        for (const Entry &e : sections.at(s).entries)
            keys << e.key;
    return keys;
}

QStringList IniFile::ReadSections() const
{
    QStringList names;
    for (const Section &s : load())
        names << s.name;
    return names;
}

bool IniFile::SectionExists(const QString &section) const
{
    return findSection(load(), section) >= 0;
}

bool IniFile::ValueExists(const QString &section, const QString &key) const
{
    const auto sections = load();
    const qsizetype s = findSection(sections, section);
    return s >= 0 && findKey(sections.at(s).entries, key) >= 0;
}

bool IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    bool ok = false;
    auto sections = load(&ok);
    if (!ok)
        return readFailed();
    qsizetype s = findSection(sections, section);
    if (s < 0) {
        sections.append(Section{section, {}});
        s = sections.size() - 1;
    }
    // A found key keeps its spelling and only its value is replaced. A new section or key takes
    // the caller's spelling.
    const QString clean = oneLine(value);
    auto &entries = sections[s].entries;
    const qsizetype k = findKey(entries, key);
    if (k < 0)
        entries.append(Entry{key, clean});
    else
        entries[k].value = clean;
    return save(sections);
}

bool IniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool IniFile::EraseSection(const QString &section)
{
    bool ok = false;
    auto sections = load(&ok);
    if (!ok)
        return readFailed();
    const qsizetype s = findSection(sections, section);
    // A missing section is success without a write, so the file is neither created nor rewritten.
    if (s < 0)
        return true;
    sections.removeAt(s);
    return save(sections);
}

bool IniFile::DeleteKey(const QString &section, const QString &key)
{
    bool ok = false;
    auto sections = load(&ok);
    if (!ok)
        return readFailed();
    const qsizetype s = findSection(sections, section);
    if (s < 0)
        return true;
    const qsizetype k = findKey(sections.at(s).entries, key);
    // As with EraseSection, nothing to delete means no write.
    if (k < 0)
        return true;
    sections[s].entries.removeAt(k);
    return save(sections);
}

bool IniFile::WriteSection(const QString &section, const QList<std::pair<QString, QString>> &entries)
{
    bool ok = false;
    auto sections = load(&ok);
    if (!ok)
        return readFailed();
    qsizetype s = findSection(sections, section);
    if (entries.isEmpty()) {
        if (s < 0)
            return true;
        sections.removeAt(s);
        return save(sections);
    }
    // A rewritten section moves to the end, as erasing it and writing its keys would.
    if (s >= 0)
        sections.removeAt(s);
    Section fresh{section, {}};
    // Duplicate keys in entries keep their first value, as load does for duplicates in the file.
    for (const auto &[key, value] : entries)
        if (findKey(fresh.entries, key) < 0)
            fresh.entries.append(Entry{key, oneLine(value)});
    sections.append(fresh);
    return save(sections);
}

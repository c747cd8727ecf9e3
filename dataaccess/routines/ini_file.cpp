/*
 * Keeps an ini file as a list of its lines and reads or changes one key at a time by scanning that
 * list, so every untouched line is written back exactly as read. find_section gives the span of a
 * section and find_key searches inside that span; the queries and the key edits go through them.
 * Edits change only the list in memory until save writes it out whole; the ini_ routines below
 * each wrap one load, edit and save.
 */
#include "dataaccess/routines/ini_file.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/text_lists.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool same_name(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "[name]" gives name; anything else gives a null string.
QString section_name(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    // A header without "]" takes the rest of the line as its name, so "[abc" gives "abc"; text
    // after "]" is dropped.
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool is_comment(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';'));
}

// Splits "key = value" at the first "="; false for lines that hold no key.
bool split_key_line(const QString &line, QString *key, QString *value)
{
    if (is_comment(line))
        return false;
    // The first "=" splits, so "a=b=c" gives key "a" and value "b=c"; a line without any "=" is
    // not a key.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    if (key)
        *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

QString one_line(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(f.readAll());
    // A UTF-8 byte order mark would otherwise stick to the first line and hide its section or key.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The ending is kept for save: one CRLF anywhere makes the whole file written back with CRLF,
    // otherwise LF.
    if (text.contains(QLatin1String("\r\n")))
        m_eol = QStringLiteral("\r\n");
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Example: "a=1\r\nb=2\r\n" becomes "a=1", "b=2" and "", and the trailing empty piece is
    // dropped below, so save, which ends every line, writes the same bytes back.
    m_lines = text.split(QLatin1Char('\n'));
    // The last line break leaves one empty piece behind.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

IniFile::Range IniFile::find_section(const QString &section) const
{
    Range r;
    // The first header matching the name opens the range and the next header of any name closes
    // it, so a repeated section is never reached; without a match header stays -1.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString name = section_name(m_lines.at(i));
        if (name.isNull())
            continue;
        if (r.header >= 0) {
            r.end = i;
            return r;
        }
        if (same_name(name, section))
            r.header = i;
    }
    r.end = m_lines.size();
    return r;
}

qsizetype IniFile::find_key(const Range &range, const QString &key) const
{
    if (range.header < 0)
        return -1;
    QString k;
    // Starts past the header, so keys above the first header belong to no section and are never
    // found.
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        if (split_key_line(m_lines.at(i), &k, nullptr) && same_name(k, key))
            return i;
    }
    return -1;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return find_key(find_section(section), key) >= 0;
}

QString IniFile::value(const QString &section, const QString &key, const QString &default_value) const
{
    const qsizetype line = find_key(find_section(section), key);
    if (line < 0)
        return default_value;
    QString v;
    split_key_line(m_lines.at(line), nullptr, &v);
    return v;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const QString &line : m_lines) {
        const QString name = section_name(line);
        if (!name.isNull())
            names << name;
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    const Range r = find_section(section);
    if (r.header < 0)
        return names;
    QString k;
    for (qsizetype i = r.header + 1; i < r.end; ++i) {
        if (split_key_line(m_lines.at(i), &k, nullptr))
            names << k;
    }
    return names;
}

void IniFile::set_value(const QString &section, const QString &key, const QString &value)
{
    // Written as "key=value" with no blanks around "=", whatever spacing an older line had.
    const QString line = one_line(key).trimmed() + QLatin1Char('=') + one_line(value);
    const Range r = find_section(section);
    if (r.header < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines << QString();
        m_lines << QLatin1Char('[') + one_line(section).trimmed() + QLatin1Char(']') << line;
        return;
    }
    const qsizetype existing = find_key(r, key);
    if (existing >= 0) {
        m_lines[existing] = line;
        return;
    }
    // After the last non-blank line of the section, so the blank line before the next section stays.
    qsizetype at = r.end;
    while (at > r.header + 1 && m_lines.at(at - 1).trimmed().isEmpty())
        --at;
    m_lines.insert(at, line);
}

void IniFile::erase_section(const QString &section)
{
    const Range r = find_section(section);
    // Removes the header and every line up to the next header, its comments and trailing blank
    // lines included.
    if (r.header >= 0)
        m_lines.remove(r.header, r.end - r.header);
}

void IniFile::delete_key(const QString &section, const QString &key)
{
    const qsizetype line = find_key(find_section(section), key);
    if (line >= 0)
        m_lines.removeAt(line);
}

void IniFile::save()
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, which fails
    // when a write failed.
    QSaveFile f(m_path);
    bool ok = f.open(QIODevice::WriteOnly);
    if (ok) {
        QString text;
        for (const QString &line : std::as_const(m_lines))
            text += line + m_eol;
        f.write(text.toUtf8());
        ok = f.commit();
    }
    if (!ok)
        raise_error(QStringLiteral("Unable to write to ") + m_path);
}

QString ini_read(const QString &file_name, const QString &section, const QString &key)
{
    if (section.isEmpty() || key.isEmpty() || !QFileInfo::exists(file_name))
        return QString();
    return IniFile(file_name).value(section, key);
}

void ini_write(const QString &file_name, const QString &section, const QString &key, const QString &value)
{
    IniFile ini(file_name);
    ini.set_value(section, key, value);
    ini.save();
}

void ini_write_list(const QString &file_name, const QString &section, const QString &key,
                    const QStringList &list)
{
    const QString text = join_commas(list);
    if (!text.isEmpty())
        ini_write(file_name, section, key, text);
}

void ini_erase_section(const QString &file_name, const QString &section)
{
    // A missing file is left missing; loading and saving it would create an empty one.
    if (!QFileInfo::exists(file_name))
        return;
    IniFile ini(file_name);
    ini.erase_section(section);
    ini.save();
}

void ini_delete_key(const QString &file_name, const QString &section, const QString &key)
{
    if (!QFileInfo::exists(file_name))
        return;
    IniFile ini(file_name);
    ini.delete_key(section, key);
    ini.save();
}

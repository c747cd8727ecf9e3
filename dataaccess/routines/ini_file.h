#pragma once

#include <QString>
#include <QStringList>

// An ini file with the Windows rules: sections and keys compared without regard to case, blanks around
// names and values ignored, names may hold blanks, values kept as written (no escapes, no quoting).
// Writing keeps the rest of the file as it was: order, comments and other sections.
// (QSettings rewrites names and values and is not used for these files.)
class IniFile
{
public:
    // Reads the file when it exists; a missing file reads as empty and is created by save().
    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    bool contains(const QString &section, const QString &key) const;
    // The key's value, or default_value when the section or key is missing. The first of duplicates wins.
    QString value(const QString &section, const QString &key, const QString &default_value = {}) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // A new key goes after the last key of its section; a new section goes at the end of the file.
    // Line breaks inside a name or value are written as blanks, so a value cannot add keys of its own.
    void set_value(const QString &section, const QString &key, const QString &value);
    void erase_section(const QString &section);
    void delete_key(const QString &section, const QString &key);

    // Writes the file as a whole (a crash leaves the old file intact); raises "Unable to write to <file>".
    void save();

private:
    struct Range
    {
        qsizetype header = -1; // line of "[section]", -1 when missing
        qsizetype end = 0;     // first line after the section
    };
    Range find_section(const QString &section) const;
    qsizetype find_key(const Range &range, const QString &key) const;

    QString m_path;
    QStringList m_lines;
    QString m_eol = QStringLiteral("\n");
};

// The one-call routines of the screens: each opens the file, does its one thing and closes it.

// The key's text; empty when the file, the section or the key is missing, or section or key is empty
// (then the file is not opened at all).
QString ini_read(const QString &file_name, const QString &section, const QString &key);
void ini_write(const QString &file_name, const QString &section, const QString &key, const QString &value);
// The items joined by commas; an empty list writes nothing and leaves an older value in place.
void ini_write_list(const QString &file_name, const QString &section, const QString &key,
                    const QStringList &list);
void ini_erase_section(const QString &file_name, const QString &section);
void ini_delete_key(const QString &file_name, const QString &section, const QString &key);

#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the list-parameter editor that need no window: the keys it writes and how, the defaults of
// a program without rows, the statements of a save, the catalogue's name of a program and the parameters
// stored for it. The tables and fields it offers are table_fields_rules'.

enum class ParameterStore {
    Required,     // must not be empty; stored always
    WhenNotEmpty, // stored only when not empty
    Always,       // a tick: stored always as "Y"/"N"
};

struct EditorParameterKey
{
    const char *key;
    ParameterStore store;
    bool upperCase;
};

// The 27 keys in the order a save writes them (FORMCAPTION first, DETAILINVISIBLE last).
const QList<EditorParameterKey> &editor_parameter_keys();

// The child form a program without list parameters is proposed: the part of its id before the first
// "MAS", else before the first "HDR", else nothing, followed by "DTL" ("ZPGMMAS" gives "ZPGMDTL").
QString default_child_form(const QString &programId);
// The values a program without list parameters starts with: its English description as form caption,
// the child form above, the id followed by "1" as report form, master sort ticked, detail sort and
// invisible not.
QMap<QString, QString> default_parameter_values(const QString &programId, const QString &description);

// The statements of a save, to run as one request: the program's rows deleted, then one insert per
// key stored (see editor_parameter_keys), each value as it is stored (upper-cased where the key says so).
// values maps keys to the texts of the controls ("Y"/"N" for the ticks). Raises "Form Caption cannot be
// Blank!" and "Master Table Name cannot be Blank!", and for a value longer than the column holds
// (200 characters), before anything is built.
QStringList parameter_save_statements(const QString &programId, const QMap<QString, QString> &values);

// The "D" button: the four audit captions appended to a grid caption list unless it holds them already;
// a comma goes in front when the list does not end with one.
QString with_audit_captions(const QString &gridCaptions);

// A program's id and English description as the catalogue stores them.
struct CatalogueName
{
    QString programId;
    QString description;
};
// The catalogue's entry of the program; nothing when the catalogue has no such program.
std::optional<CatalogueName> catalogue_name(const QString &programId);

// The program's list parameters as stored: key (in capitals) to value; empty when it has none.
QMap<QString, QString> stored_parameter_values(const QString &programId);

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the menu bar and its dispatch that need no window: the menu definition and which of its
// entries a user sees, what the catalogue says of a program, the program parameters kept in the setup
// row, the temporary tables' clearing and the parameter dump.

// One entry of the menu definition. An entry without a parent is a menu of the bar; one without a program
// id a submenu; the program id "-" a separator.
struct MenuEntry
{
    QString menuId;
    QString title;
    QString programId;
    QString parentId;
    QString description;
};

// Whether a user of level may open the rights screen: the super users (level 99, SUPERVISOR and ADMIN
// among them), as the database lets only them grant rights; the name alone gives nothing.
bool may_grant_rights(int level);

// The menu definition in the language ("C" or "E"), in menu id order (SP_GETMENUITEM).
QList<MenuEntry> menu_definition(const QString &languageId);

// The entries user sees of entries: programs lists the program ids he may run (comma separated, whole
// ids, any case; "*" every program). Menus, submenus and separators stay; the database check, the program
// catalogue and the menu setup are the supervisor's alone.
QList<MenuEntry> menu_entries_for_user(const QList<MenuEntry> &entries, const QString &userId,
                                       const QString &programs);
// Whether the menus offer the program to the user: programs as above.
bool program_listed_for_user(const QString &programId, const QString &userId, const QString &programs);

// Copies the program parameters of the setup row into the session settings; nothing without the row.
void load_setup_program_parameters();

// True when the catalogue files the program under the new lists (report group "PGM2").
bool program_is_new_list(const QString &programId);

// How a program of the catalogue opens.
struct ProgramDefinition
{
    QString isReport; // "Y": a report
    QString key1id;   // not empty: the program has list parameters
};
// The catalogue's definition of the program; nothing when the catalogue has no such program.
std::optional<ProgramDefinition> program_definition(const QString &programId);

// Empties the temporary tables through the database's housekeeping procedure.
void clear_temp_tables();

// The lines of the parameter dump: every list parameter as key2id="value", grouped per program in
// "'  <PROGRAM'+" ... "'    />'+", between "'<PgmParameter>'+" and "'</PgmParameter>';".
QStringList parameter_dump_lines();

#pragma once

#include <QString>
#include <QStringList>

class TdbOClientDataset;

// The rules every register screen shares (items, vendors, customers, contracts, fixed assets): a master
// record with a code of its own, drawn from a key generator on insert, unique in its table, never
// deleted (status 'X' cancels it instead). No window is needed for any of them.

// What a register screen declares about its code.
struct TRegisterCode
{
    QString Field;         // the code column ("ITEMNO")
    QString ExistsSelect;  // the select that finds the code; the quoted code is appended
    QString ExistsMessage; // the refusal when the code is taken
    QString DeleteMessage; // the refusal of every delete
    // Trim the code, write it back and refuse the characters that break the lists' searches.
    bool CheckCharacters = true;
    QString Prefix; // the code must begin with it; empty for none
    QString PrefixMessage;
    // The other fields the screen's checks refuse empty; the field-information line marks them, and the
    // code, as required.
    QStringList RequiredFields;
};

// The refusal of a code with a character the lists cannot search for.
QString register_code_char_message();
// True for an empty code and for one holding a comma, an underscore, a percent sign, a question mark, a
// blank or a quote character (a quote would end the literal of every statement that names the code).
bool register_code_refused(const QString &code);

// True when the server finds the code with the definition's select (run on the framework module's first
// work dataset, which is closed again).
bool register_code_exists(const TRegisterCode &code, const QString &value);

// The checks of a new record's code, in order: trimmed and written back, refused characters, the prefix,
// and a code already stored. Raises the definition's message of the first that fails.
void check_new_register_code(TdbOClientDataset &ds, const TRegisterCode &code);

// The field a control binds to by its own name: the part after its first underscore ("Edit_CName" binds
// to "CName"); empty for a name without an underscore.
QString control_field_name(const QString &objectName);

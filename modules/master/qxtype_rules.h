#pragma once

#include "dataaccess/client/basic_codes.h"
#include "dataaccess/document/document_definition.h"
#include "dataaccess/routines/app_error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The basic codes (colours, units, item types, warehouses, departments): one header per type under the
// type's fixed key, the codes as its lines. The checks of the screen, free of windows; each raises
// AppError with the message the user sees.

// The code every type keeps for itself; the item master preselects it.
inline const QString kReservedBasicCode = QStringLiteral("000");

// Only these users change or delete codes; everybody may add them.
bool may_change_basic_codes(const QString &userCode);

// Editing a stored code: refused for everybody but SUPERVISOR and ADMIN.
void qxtype_check_edit_allowed(const QString &userCode);
// Deleting a code: refused for other users, then for the reserved code.
void qxtype_check_delete_allowed(const QString &userCode, const QString &code);

// A column that stores the codes of a type.
struct TBasicCodeUse
{
    QString Table;
    QString Column;
};
// Where the codes of a type are stored: the item master first, then the documents' lines and headers,
// then the stock rows the database posts. Empty for a type no table refers to.
QList<TBasicCodeUse> basic_code_uses(const QString &typeKey);
// Refuses deleting code when inUse(table, column, code) finds it in any column of the type; the message
// names the first table that holds it.
using TValueInUse = std::function<bool(const QString &table, const QString &column, const QString &value)>;
void qxtype_check_not_in_use(const QString &typeKey, const QString &code, const TValueInUse &inUse);

// The refusal of a new line whose code another line of the type has already: the screen tells it as
// information, not as an error, and the line stays open for another code.
class TCodeTakenError : public AppError
{
public:
    using AppError::AppError;
};

// The code of a line being confirmed: trimmed and upper case; refused when empty or, for a new line, when
// another line of the type already has it (otherCodes: the codes of the other lines) with TCodeTakenError.
QString qxtype_check_line_code(const QString &typed, bool newLine, const QStringList &otherCodes);

// The query that finds another stored header of the type (by its name or its fixed key).
QString qxtype_type_exists_sql(const QString &keyNo, const QString &fixedKey, const QString &type);

// A type a new header can be made for: its name and its fixed key.
struct TBasicType
{
    QString Name;
    QString Key;
};
// The types the database offers for a new header, in the order of their fixed keys; empty when it has
// none (or nothing could be asked).
QList<TBasicType> basic_types();

// The session's values the screen sets: the fixed key of the type picked for a new header.
inline const QString kChosenTypeKey = QStringLiteral("TypeKey");

// The basic-code document on the tables qxtypeh and qxtypel: no number, no party, no amounts.
const TDocumentDefinition &qxtype_document();

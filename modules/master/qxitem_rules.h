#pragma once

#include "dataaccess/client/basic_codes.h"
#include "framework/register_code_rules.h"

#include <QMap>
#include <QString>
#include <QStringList>

class TdbOClientDataset;

// The item master's rules: the basic-code lists it picks from, its defaults and its checks.

// The codes of one basic-code type and their names, entry i of one belonging to entry i of the other.
struct TCodeList
{
    QStringList codes;
    QStringList names;
};

// The statement that reads the codes of one type ("ALL": every type) from sp_getqxtype.
QString item_code_lists_sql(const QString &typeKey);
// The code lists of one type, or of the four types the item uses for "ALL", keyed by type key, in the
// procedure's order; codes of other types (departments) are left out.
QMap<QString, TCodeList> load_item_code_lists(const QString &typeKey);

// The entry that shows a stored code and name: the entry holding both; when the list has no such
// entry (the code was renamed or removed since) the stored pair is added to the end, so that the
// record keeps what it stored until the user picks another entry. -1 for an empty code.
int show_stored_code(TCodeList &list, const QString &code, const QString &name);
// The entry preselected for a new item: the code "000", else the first entry; -1 for an empty list.
int default_code_entry(const TCodeList &list);

TRegisterCode qxitem_register_code();
// A new item: KEYNO and ITEMNO from the "itemno" generator, status 'O', stock limits and prices.
void qxitem_insert_defaults(TdbOClientDataset &ds);
// A copy: a new KEYNO and ITEMNO, status 'O', no picture; everything else is kept.
void qxitem_copy_defaults(TdbOClientDataset &ds);
// The checks before the code's, in order; the two captions name the stock limits in their messages.
void qxitem_check(TdbOClientDataset &ds, const QString &minCaption, const QString &maxCaption);

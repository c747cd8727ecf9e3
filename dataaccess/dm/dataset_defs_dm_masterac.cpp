/*
 * Declares the account-master table datasets. Each entry gives a dataset name, the table behind
 * it, its columns as NAME;type;size groups and its key as NAME;type; pairs.
 */
#include "dataaccess/dm/dataset_defs.h"

const QList<TableDatasetDef> &dm_masterac_table_defs()
{
    // A function-local static, built once on the first call.
    static const QList<TableDatasetDef> defs = {
        {"cds_acc", "ACCM",
         "ACCOUNTNO;ftString;10;DESCRIPTION;ftString;60;TYPEID;ftString;2;"
         "ENTRYSIDE;ftString;1;LEVELNO;ftString;1;PARENTACCOUNT;ftString;12;"
         "ACCESSBYUSERLEVELNO;ftSmallint;0;CURRENCYID;ftString;3;STATUS;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10",
         "ACCOUNTNO;ftString;"},
        {"cds_acode", "ACODEM",
         "ANO;ftString;2;DESCRIPTION;ftString;60;STATUS;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10",
         "ANO;ftString;"},
    };
    return defs;
}

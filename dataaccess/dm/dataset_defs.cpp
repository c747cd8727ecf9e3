/*
 * Looks up dataset definitions across the three modules and pulls column names out of layout text.
 */
#include "dataaccess/dm/dataset_defs.h"

const TableDatasetDef *find_table_dataset_def(const QString &name)
{
    // Lists are searched framework, business, accounting; the first case-insensitive name match
    // wins.
    for (const QList<TableDatasetDef> *defs :
         {&zdm_master_table_defs(), &dm_master1_table_defs(), &dm_masterac_table_defs()}) {
        for (const TableDatasetDef &def : *defs) {
            if (name.compare(QLatin1StringView(def.name), Qt::CaseInsensitive) == 0)
                return &def;
        }
    }
    return nullptr;
}

QStringList layout_column_names(const char *layout)
{
    const QStringList parts = QString::fromLatin1(layout).split(u';', Qt::SkipEmptyParts);
    QStringList names;
    // Every third part is a name: "VID;ftString;30;VDESC;ftString;100" gives VID and VDESC.
    for (qsizetype i = 0; i < parts.size(); i += 3)
        names << parts.at(i);
    return names;
}

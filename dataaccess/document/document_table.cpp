/*
 * Finds or makes the dataset that a document table names on the business data module. One that
 * already exists under that name is returned as it is. A new one gets the table's audit stamping
 * chained onto its BeforePost and its new-record handler chained onto OnNewRecord.
 */
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/data_module_setup.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/document/document_definition.h"
#include "dataaccess/routines/app_error.h"

TdbOClientDataset *document_dataset(const TDocumentTable &table)
{
    if (!table.Dataset.name)
        raise_error(QStringLiteral("A document table without a dataset was asked for"));
    if (!dm_master1)
        raise_error(QStringLiteral("The business data module is not created"));
    const QString name = QString::fromLatin1(table.Dataset.name);
    // A dataset found by name gets no handlers here, so calling this again does not chain them a
    // second time.
    if (TdbOClientDataset *ds = dm_master1->dataset(name))
        return ds;
    TdbOClientDataset *ds = dm_master1->table_dataset(table.Dataset);
    // The handlers come after the module's wiring, as those of the datasets made at creation do.
    if (table.Stamped)
        chain_handler(ds->BeforePost, [first = table.First](TdbOClientDataset &target) {
            stamp_audit_fields(target, first);
        });
    if (table.NewRecord)
        chain_handler(ds->OnNewRecord, table.NewRecord);
    return ds;
}

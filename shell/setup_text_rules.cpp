/*
 * Reads and writes single columns of the company's setup row through the two shared datasets of
 * dm_master1. A write narrows the setup dataset to SEQNO=1 and afterwards puts back whatever
 * filter the caller had left on it.
 */
#include "shell/setup_text_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/app_error.h"

QString read_setup_text(const QString &column)
{
    // Without the data module there is nothing to ask, so the result is empty.
    if (!dm_master1)
        return QString();
    TdbOClientDataset *q = dm_master1->cds_query;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), q,
                     QStringLiteral("select ") + column + QStringLiteral(" from setup"));
    // The value comes from the first row of the answer. An inactive or empty answer gives an empty
    // string.
    const TDataField *text = q->Active() && !q->IsEmpty() ? q->FindField(column) : nullptr;
    const QString value = text ? text->asString() : QString();
    // Closing the shared query leaves it free for its next user.
    q->Close();
    return value;
}

void store_setup_text(const QString &column, const QString &text)
{
    TdbOClientDataset *setup = dm_master1->cds_setup;
    const QString filter = setup->Filter();
    setup->Close();
    setup->setFilter(QStringLiteral("SEQNO=1"));
    // The destructor closes the dataset and restores the caller's filter on every way out,
    // including the error raised for a missing row.
    struct Restore
    {
        TdbOClientDataset *ds;
        QString filter;
        ~Restore()
        {
            ds->Close();
            ds->setFilter(filter);
        }
    } restore{setup, filter};
    setup->Open();
    if (setup->IsEmpty())
        raise_error(QStringLiteral("Setup record not found!"));
    setup->Edit();
    setup->FieldByName(column)->setAsString(text);
    setup->Post();
    // Without cached updates, Post has already sent the change.
    if (setup->CachedUpdates())
        setup->ApplyUpdates();
}

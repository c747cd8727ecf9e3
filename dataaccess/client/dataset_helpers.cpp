#include "dataaccess/client/dataset_helpers.h"

#include "dataaccess/client/dbo_client_dataset.h"

void set_dataset_sql(TdbOClientDataset *dataset, const QString &text, bool append)
{
    if (!dataset)
        return;
    dataset->setSQL(append ? dataset->SQLText() + QLatin1Char(' ') + text : text);
}

int dataset_record_count(const TdbOClientDataset *dataset)
{
    return dataset ? dataset->RecordCount() : 0;
}

bool has_audit_columns(const TdbOClientDataset &ds)
{
    for (const char *name : {"LASTUPDATE", "LASTSTAFF", "FIRSTUPDATE", "FIRSTSTAFF"})
        if (ds.FindField(QString::fromLatin1(name)))
            return true;
    return false;
}

void stamp_audit_columns(TdbOClientDataset &ds, const QDateTime &time, const QString &user, FirstStamp first,
                         const AuditWrite &write)
{
    const auto put = [&](TDataField *field, const QVariant &value) {
        if (!field)
            return;
        if (write)
            write(field, value);
        else
            field->setValue(value);
    };
    put(ds.FindField(QStringLiteral("LASTUPDATE")), time);
    put(ds.FindField(QStringLiteral("LASTSTAFF")), user);
    TDataField *firstUpdate = ds.FindField(QStringLiteral("FIRSTUPDATE"));
    TDataField *firstStaff = ds.FindField(QStringLiteral("FIRSTSTAFF"));
    bool stampFirst = ds.State() == TDataSetState::dsInsert;
    if (first == FirstStamp::NewOrUnset)
        stampFirst = stampFirst || (firstUpdate && firstUpdate->isNull())
                     || (firstStaff && firstStaff->asString().isEmpty());
    if (stampFirst) {
        put(firstUpdate, time);
        put(firstStaff, user);
    }
}

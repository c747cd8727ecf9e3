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

QString field_text(const TdbOClientDataset &ds, const char *field)
{
    const TDataField *f = ds.FindField(QString::fromLatin1(field));
    return f ? f->asString() : QString();
}

double field_number(const TdbOClientDataset &ds, const char *field)
{
    const TDataField *f = ds.FindField(QString::fromLatin1(field));
    return f ? f->asFloat() : 0.0;
}

int field_integer(const TdbOClientDataset &ds, const char *field)
{
    const TDataField *f = ds.FindField(QString::fromLatin1(field));
    return f ? f->asInteger() : 0;
}

bool field_text_empty(const TdbOClientDataset &ds, const char *field, bool trimmed)
{
    const QString text = field_text(ds, field);
    return trimmed ? text.trimmed().isEmpty() : text.isEmpty();
}

void set_field(TdbOClientDataset &ds, const char *field, const QVariant &value)
{
    ds.FieldByName(QString::fromLatin1(field))->setValue(value);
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

/*
 * Thin wrappers over TdbOClientDataset, plus the one audit stamp. stamp_with holds the rule for
 * which of LASTUPDATE, LASTSTAFF, FIRSTUPDATE and FIRSTSTAFF receive the time or the user. Its
 * read and put callbacks let the same rule apply to the dataset's current record through
 * stamp_audit_columns and to a detached row of values through stamp_audit_values.
 */
#include "dataaccess/client/dataset_helpers.h"

#include "dataaccess/client/dbo_client_dataset.h"

void set_dataset_sql(TdbOClientDataset *dataset, const QString &text, bool append)
{
    if (!dataset)
        return;
    // Appending joins the old and new text with one blank.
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

namespace {

// The rule of the stamp over any store of values: read gives a column's value, put stores one.
template <class Read, class Put>
void stamp_with(const TdbOClientDataset &ds, bool isNew, FirstStamp first, const QDateTime &time,
                const QString &user, Read read, Put put)
{
    TDataField *lastUpdate = ds.FindField(QStringLiteral("LASTUPDATE"));
    TDataField *lastStaff = ds.FindField(QStringLiteral("LASTSTAFF"));
    TDataField *firstUpdate = ds.FindField(QStringLiteral("FIRSTUPDATE"));
    TDataField *firstStaff = ds.FindField(QStringLiteral("FIRSTSTAFF"));
    // New rows always get the first columns. NewOrUnset also stamps them when FIRSTUPDATE is null
    // or FIRSTSTAFF empty, so an edited row with an empty FIRSTSTAFF gets both; a missing column
    // never triggers it.
    bool stampFirst = isNew;
    if (first == FirstStamp::NewOrUnset)
        stampFirst = stampFirst || (firstUpdate && read(firstUpdate).isNull())
                     || (firstStaff && read(firstStaff).toString().isEmpty());
    const auto putIf = [&](TDataField *field, const QVariant &value) {
        if (field)
            put(field, value);
    };
    putIf(lastUpdate, time);
    putIf(lastStaff, user);
    if (stampFirst) {
        if (first != FirstStamp::NewStaffOnly)
            putIf(firstUpdate, time);
        putIf(firstStaff, user);
    }
}

} // namespace

void stamp_audit_columns(TdbOClientDataset &ds, const QDateTime &time, const QString &user, FirstStamp first,
                         const AuditWrite &write)
{
    // The record counts as new only while the dataset is in insert state.
    stamp_with(
        ds, ds.State() == TDataSetState::dsInsert, first, time, user,
        [](const TDataField *field) { return field->value(); },
        [&](TDataField *field, const QVariant &value) {
            if (write)
                write(field, value);
            else
                field->setValue(value);
        });
}

void stamp_audit_values(const TdbOClientDataset &ds, QVariantList &row, bool isNew, const QDateTime &time,
                        const QString &user, FirstStamp first)
{
    stamp_with(
        ds, isNew, first, time, user, [&](const TDataField *field) { return row.value(field->Index()); },
        [&](const TDataField *field, const QVariant &value) {
            if (field->Index() >= 0 && field->Index() < row.size())
                row[field->Index()] = value;
        });
}

/*
 * Reads and writes columns of a dataset's current row by name. The read helpers go through
 * FindField and fall back to empty text or 0 when it returns null. set_field goes through
 * FieldByName instead. append_record chains Append, set_field for each value and Post, and cancels
 * the row when any of these steps throws.
 */
#include "dataaccess/client/field_values.h"

#include "dataaccess/client/dbo_client_dataset.h"

QString field_text(const TdbOClientDataset &ds, const char *field)
{
    const TDataField *f = ds.FindField(QString::fromLatin1(field));
    return f ? f->asString() : QString();
}

QString field_trimmed(const TdbOClientDataset &ds, const char *field)
{
    return field_text(ds, field).trimmed();
}

double field_number(const TdbOClientDataset &ds, const char *field)
{
    const TDataField *f = ds.FindField(QString::fromLatin1(field));
    // A missing column reads as 0.0, the same as a column holding zero, so a caller cannot tell
    // the two apart.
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

void append_record(TdbOClientDataset &ds, std::initializer_list<std::pair<const char *, QVariant>> values)
{
    ds.Append();
    try {
        for (const auto &[field, value] : values)
            set_field(ds, field, value);
        ds.Post();
    } catch (...) {
        // Cancel drops the half-filled appended row before the original exception is rethrown.
        ds.Cancel();
        throw;
    }
}

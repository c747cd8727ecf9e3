#pragma once

#include "dataaccess/client/field_values.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class TDataField;
class TdbOClientDataset;

// Sets the dataset's SQL text: with append the old text + " " + text, otherwise text alone.
// Does nothing without a dataset.
void set_dataset_sql(TdbOClientDataset *dataset, const QString &text, bool append);

// The dataset's record count; 0 without a dataset.
int dataset_record_count(const TdbOClientDataset *dataset);

// The one equality of values: null equals only null; a number equals the text of the same number (a
// value read back from the server against one typed by the user); otherwise compare_field_values.
bool field_values_equal(const QVariant &a, const QVariant &b);

// When the two "first" audit columns are stamped.
enum class FirstStamp {
    NewOrUnset,   // on insert, or when FIRSTUPDATE is null or FIRSTSTAFF empty
    NewOnly,      // on insert only
    NewStaffOnly, // on insert, FIRSTSTAFF only: FIRSTUPDATE is the time the row was made, which the
                  // screen that made it gave it (a cash movement), not the time it is stored
};
// The one audit stamp: LASTUPDATE := time, LASTSTAFF := user, and FIRSTUPDATE, FIRSTSTAFF likewise as
// first says. Columns the dataset does not have are skipped. write stores a value (by default the
// field's own setter); a dataset that stamps itself passes one that passes over read-only flags.
using AuditWrite = std::function<void(TDataField *, const QVariant &)>;
void stamp_audit_columns(TdbOClientDataset &ds, const QDateTime &time, const QString &user,
                         FirstStamp first = FirstStamp::NewOrUnset, const AuditWrite &write = {});
// The same stamp on a row's values (a row to be sent, not the dataset's current record): the columns are
// found in ds's layout, isNew says whether the row is new to the database.
void stamp_audit_values(const TdbOClientDataset &ds, QVariantList &row, bool isNew, const QDateTime &time,
                        const QString &user, FirstStamp first = FirstStamp::NewOrUnset);
// True when the dataset has any audit column, so that a stamp needs the server's time.
bool has_audit_columns(const TdbOClientDataset &ds);

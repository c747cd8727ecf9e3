#include "dataaccess/client/dbo_client_dataset.h"

#include "dataaccess/client/dataset_sql_values.h"
#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/routines/app_error.h"

#include <algorithm>

// The statements a table dataset sends for its rows (keyed by the row as it was read and by its
// version), sent at once or queued as cached updates.

namespace {

// The column whose value tells one stored version of a row from the next: every save stamps it.
const QString kVersionField = QStringLiteral("LASTUPDATE");

// Whether a value of the type comes back from the client exactly as the database holds it, so that an
// update may name it as read: not floating point (its text may round), nor a time (the client holds
// milliseconds, the database tenths of them), nor text or binary blobs.
bool compares_exactly(TFieldType type)
{
    switch (type) {
    case TFieldType::ftDateTime:
    case TFieldType::ftTime:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftUnknown:
        return false;
    default:
        return true;
    }
}

} // namespace

QString TdbOClientDataset::BuildSelectSQL() const
{
    if (m_tableName.isEmpty())
        return {};
    QStringList columns;
    for (const FieldDef &d : m_fieldDefs)
        columns << d.name;
    QString sql = QStringLiteral("select ") + (columns.isEmpty() ? QStringLiteral("*") : columns.join(','))
                  + QStringLiteral(" from ") + m_tableName;
    if (!m_filter.trimmed().isEmpty())
        sql += QStringLiteral(" where ") + m_filter;
    if (!m_orderBy.trimmed().isEmpty())
        sql += QStringLiteral(" order by ") + m_orderBy;
    return sql;
}

QString TdbOClientDataset::keyWhere() const
{
    QVariantList old;
    for (const TDataField *f : m_fields)
        old << originalValue(f);
    return keyWhere(old);
}

QString TdbOClientDataset::keyWhere(const QVariantList &old, QStringList *params) const
{
    if (m_keyFields.isEmpty())
        raise_error(QStringLiteral("Cannot update table %1: it has no key fields").arg(m_tableName));
    QStringList parts;
    for (const QString &name : m_keyFields) {
        const TDataField *f = FieldByName(name);
        const QVariant v = old.value(f->m_index);
        if (!v.isValid() || v.isNull())
            parts << f->FieldName() + QStringLiteral(" is null");
        else
            parts << f->FieldName() + QLatin1Char('=') + sql_value(f->DataType(), v, params);
    }
    // The row must still be the version that was read: another workstation's save moved its stamp.
    const TDataField *version = FindField(kVersionField);
    if (version && !m_keyFields.contains(version->FieldName(), Qt::CaseInsensitive))
        parts << still_holds_condition(version->FieldName(), version->DataType(), old.value(version->m_index),
                                       params);
    return parts.join(QStringLiteral(" and "));
}

QVariantList TdbOClientDataset::RowValues(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariantList();
}

QString TdbOClientDataset::BuildInsertSQL(const QVariantList &row, QStringList *params) const
{
    QStringList columns;
    QStringList values;
    for (const TDataField *f : m_fields) {
        // A counter starts at 0 whatever the row shows; the database raises it from then on.
        const QVariant v =
            f->m_databaseKept && is_numeric_type(f->m_type) ? QVariant(0.0) : row.value(f->m_index);
        if (!v.isValid() || v.isNull())
            continue; // left to the column's default
        columns << f->FieldName();
        values << sql_value(f->DataType(), v, params);
    }
    // A new row of a table whose rows carry a version: when the key is taken meanwhile, another
    // workstation stored the same record first, and the server answers so instead of with the key.
    const QString mark = FindField(kVersionField) ? DBO_KEYED_ROW_MARK : QString();
    if (columns.isEmpty())
        return QStringLiteral("insert into %1 default values").arg(m_tableName) + mark;
    return QStringLiteral("insert into %1 (%2) values (%3)")
               .arg(m_tableName, columns.join(','), values.join(','))
           + mark;
}

QString TdbOClientDataset::BuildUpdateSQL(const QVariantList &row, const QVariantList &old,
                                          QStringList *params) const
{
    QStringList sets;
    QList<const TDataField *> changed;
    for (const TDataField *f : m_fields) {
        if (f->m_databaseKept)
            continue; // the database's own figure, never put back from a copy
        const QVariant now = row.value(f->m_index);
        if (!field_values_equal(now, old.value(f->m_index))) {
            sets << f->FieldName() + QLatin1Char('=') + sql_value(f->DataType(), now, params);
            changed << f;
        }
    }
    if (sets.isEmpty())
        return {};
    QString where = keyWhere(old, params);
    // A table without a version stamp (a counter, a parameter): the columns the save changes must still
    // hold what was read, checked by the update itself where the row is kept, so a value changed
    // elsewhere meanwhile (a number drawn from the counter) is never overwritten with a stale one.
    if (!FindField(kVersionField)) {
        for (const TDataField *f : std::as_const(changed)) {
            if (!compares_exactly(f->DataType()) || m_keyFields.contains(f->FieldName(), Qt::CaseInsensitive))
                continue;
            where += QStringLiteral(" and ")
                     + still_holds_condition(f->FieldName(), f->DataType(), old.value(f->m_index), params);
        }
    }
    return QStringLiteral("update %1 set %2 where %3").arg(m_tableName, sets.join(','), where)
           + DBO_KEYED_ROW_MARK;
}

QString TdbOClientDataset::BuildDeleteSQL(const QVariantList &old, QStringList *params) const
{
    return QStringLiteral("delete from %1 where %2").arg(m_tableName, keyWhere(old, params))
           + DBO_KEYED_ROW_MARK;
}

QString TdbOClientDataset::BuildTouchSQL(const QVariantList &old, QStringList *params) const
{
    // Setting the key to itself changes nothing but locks the row as an update does.
    const QString key = FieldByName(m_keyFields.value(0))->FieldName();
    return QStringLiteral("update %1 set %2=%2 where %3").arg(m_tableName, key, keyWhere(old, params))
           + DBO_KEYED_ROW_MARK;
}

QString TdbOClientDataset::BuildInsertSQL() const
{
    return BuildInsertSQL(RowValues(m_cur));
}

QString TdbOClientDataset::BuildUpdateSQL() const
{
    if (m_state != TDataSetState::dsEdit)
        return {};
    QVariantList old;
    for (const TDataField *f : m_fields)
        old << originalValue(f);
    return BuildUpdateSQL(RowValues(m_cur), old);
}

QString TdbOClientDataset::BuildDeleteSQL() const
{
    return QStringLiteral("delete from %1 where %2").arg(m_tableName, keyWhere()) + DBO_KEYED_ROW_MARK;
}

void TdbOClientDataset::sendOrQueue(const QString &statement)
{
    if (m_cachedUpdates) {
        m_updateLog.Add(statement, [this] { return rowsBeforeChange(); });
        return;
    }
    DboRequest req;
    // The update or delete of a row read goes where the server checks that it found the row.
    req.FunctionCode =
        statement.endsWith(DBO_KEYED_ROW_MARK) ? QStringLiteral("ExecCacheSQL") : QStringLiteral("ExecSql");
    req.SQL = QStringList{statement};
    execute(req);
}

QList<QVariantList> TdbOClientDataset::rowsBeforeChange() const
{
    QList<QVariantList> rows = m_rows;
    if (m_state == TDataSetState::dsInsert)
        rows.removeAt(m_cur);
    else if (m_state == TDataSetState::dsEdit)
        rows[m_cur] = m_oldRow;
    return rows;
}

// --- cached updates ---

void TdbOClientDataset::setCachedUpdates(bool on)
{
    if (m_cachedUpdates && !on)
        CancelUpdates();
    m_cachedUpdates = on;
}

void TdbOClientDataset::ApplyUpdates()
{
    CheckBrowseMode();
    if (m_updateLog.IsEmpty())
        return;
    DboRequest req;
    req.FunctionCode = QStringLiteral("ExecCacheSQL");
    req.SQL = m_updateLog.Statements();
    execute(req); // raises on failure: the queue stays for another try or CancelUpdates
    m_updateLog.Clear();
}

void TdbOClientDataset::CommitUpdates()
{
    m_updateLog.Clear();
}

void TdbOClientDataset::CancelUpdates()
{
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        Cancel();
    std::optional<QList<QVariantList>> rowsBefore = m_updateLog.TakeRowsBefore();
    if (!rowsBefore)
        return;
    emit aboutToReset();
    m_rows = std::move(*rowsBefore);
    m_cur = std::clamp(m_cur, 0, std::max(0, int(m_rows.size()) - 1));
    m_bof = m_eof = m_rows.isEmpty();
    emit dataReset();
    emit currentRowChanged(CurrentRow());
}

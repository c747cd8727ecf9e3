/*
 * Holds a dataset's columns and rows in memory and moves a cursor over them. TDataField objects
 * are owned by m_allFields, and m_fields is the active, ordered subset whose m_index picks the
 * column in each row's QVariantList. Navigation and sorting first call CheckBrowseMode, so a
 * pending edit or insert is posted if modified, or cancelled if not, before the cursor moves.
 * Edit, Insert and Append keep a copy of the row in m_oldRow, setFieldValue writes into
 * m_rows[m_cur], Post sends a statement when isRemote holds, and Cancel puts m_oldRow back or
 * removes the new row. Signals in the style of an item model bracket each change to the rows.
 */
#include "dataaccess/client/dbo_client_dataset.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/routines/app_error.h"

#include <algorithm>
#include <numeric>

// The dataset's fields and rows: in-memory use, navigation and editing. What a post or delete sends is
// built in dbo_client_dataset_statements.cpp.

// --- fields ---

TDataField *TdbOClientDataset::ensureField(const FieldDef &def)
{
    // Names match without regard to case, so a redefinition updates type and size in place and
    // keeps the same TDataField pointer that callers may already hold.
    for (const auto &f : m_allFields) {
        if (f->m_name.compare(def.name, Qt::CaseInsensitive) == 0) {
            f->m_type = def.type;
            f->m_size = def.size;
            return f.get();
        }
    }
    // An unknown name gets a new field owned by m_allFields; markDatabaseKept runs only here, so a
    // field found again keeps its earlier mark.
    m_allFields.push_back(std::make_unique<TDataField>(this, def.name, def.type, def.size));
    markDatabaseKept(m_allFields.back().get());
    return m_allFields.back().get();
}

void TdbOClientDataset::activateFields(const QList<FieldDef> &defs)
{
    // Every known field first goes inactive, so fields missing from defs drop out of m_fields
    // while their objects live on.
    for (const auto &f : m_allFields)
        f->m_index = -1;
    m_fields.clear();
    for (const FieldDef &d : defs) {
        TDataField *f = ensureField(d);
        if (f->m_index >= 0)
            continue; // a column named twice: the first one counts
        // The index is the field's position in m_fields and so its column in every row: defs A, B,
        // A give A index 0 and B index 1, and m_fields has two entries.
        f->m_index = int(m_fields.size());
        m_fields.append(f);
    }
}

TDataField *TdbOClientDataset::FindField(const QString &name) const
{
    const QString n = name.trimmed();
    for (TDataField *f : m_fields)
        if (f->FieldName().compare(n, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TDataField *TdbOClientDataset::FieldByName(const QString &name) const
{
    TDataField *f = FindField(name);
    // Unlike FindField, a missing name raises instead of returning null.
    if (!f)
        raise_error(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

QVariant TdbOClientDataset::FieldValue(int row, int column) const
{
    // Any row or column out of range yields an invalid QVariant rather than failing.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows.at(row).size())
        return {};
    return m_rows.at(row).at(column);
}

QVariant TdbOClientDataset::currentValue(const TDataField *field) const
{
    // Invalid when closed, when the field is inactive, or when there is no current row; value()
    // also gives invalid for an index past the row's end.
    if (!Active() || field->m_index < 0 || m_rows.isEmpty() || m_cur >= m_rows.size())
        return {};
    return m_rows.at(m_cur).value(field->m_index);
}

QVariant TdbOClientDataset::originalValue(const TDataField *field) const
{
    // During edit or insert this is the copy saved when editing began; otherwise it is the current
    // value.
    if ((m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) && field->m_index >= 0
        && field->m_index < m_oldRow.size())
        return m_oldRow.at(field->m_index);
    return currentValue(field);
}

void TdbOClientDataset::setFieldValue(const TDataField *field, const QVariant &value, bool checkReadOnly)
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        raise_error(QStringLiteral("Dataset not in edit or insert mode"));
    if (field->m_index < 0)
        raise_error(QStringLiteral("Field '%1' not found").arg(field->FieldName()));
    if (checkReadOnly && field->ReadOnly())
        raise_error(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()));
    // The value is converted to the field's type and size before it is stored.
    const QVariant v = field_value_coerce(field->DataType(), field->Size(), value);
    m_rows[m_cur][field->m_index] = v;
    // This flag decides whether CheckBrowseMode posts the row or cancels it.
    m_modified = true;
    emit rowChanged(m_cur);
}

void TdbOClientDataset::setOwnFieldValue(TDataField *field, const QVariant &value)
{
    // Same as setFieldValue but without the read-only check.
    setFieldValue(field, value, false);
}

// --- in-memory use ---

void TdbOClientDataset::AddFieldDef(const QString &name, TFieldType type, int size)
{
    // Definitions change only while closed, and each addition rebuilds m_fields at once.
    if (Active())
        raise_error(QStringLiteral("Cannot change the fields of an open dataset"));
    m_fieldDefs.append({name.trimmed(), type, size});
    activateFields(m_fieldDefs);
}

void TdbOClientDataset::ClearFieldDefs()
{
    if (Active())
        raise_error(QStringLiteral("Cannot change the fields of an open dataset"));
    m_fieldDefs.clear();
    m_fieldLayout.clear();
    activateFields({});
}

void TdbOClientDataset::CreateDataSet()
{
    // Any open data is closed first, and an empty definition list raises before any signal.
    Close();
    if (m_fieldDefs.isEmpty())
        raise_error(QStringLiteral("Cannot create a dataset without fields"));
    emit aboutToReset();
    activateFields(m_fieldDefs);
    m_rows.clear();
    m_cur = 0;
    // An empty dataset has its cursor at 0 with both bof and eof set.
    m_bof = m_eof = true;
    m_state = TDataSetState::dsBrowse;
    emit dataReset();
    emit stateChanged(m_state);
}

void TdbOClientDataset::EmptyDataSet()
{
    if (!Active())
        return;
    // A pending edit or insert is cancelled, not posted, before the rows go.
    if (m_state != TDataSetState::dsBrowse)
        Cancel();
    emit aboutToReset();
    m_rows.clear();
    m_cur = 0;
    m_bof = m_eof = true;
    emit dataReset();
    emit currentRowChanged(-1);
}

void TdbOClientDataset::CopyFrom(const TdbOClientDataset &source)
{
    if (&source == this)
        return;
    // Definitions and rows are copied out of the source; a closed source gives fields but no rows.
    const QList<FieldDef> defs = source.columnDefs();
    const QList<QVariantList> rows = source.Active() ? source.m_rows : QList<QVariantList>();
    Close();
    emit aboutToReset();
    m_fieldDefs = defs;
    activateFields(defs);
    m_rows = rows;
    m_cur = 0;
    // bof is always set; eof only when no rows came over.
    m_bof = true;
    m_eof = m_rows.isEmpty();
    m_state = TDataSetState::dsBrowse;
    emit dataReset();
    emit stateChanged(m_state);
    emit currentRowChanged(CurrentRow());
}

void TdbOClientDataset::SortBy(const QStringList &fieldNames, Qt::SortOrder order, Qt::CaseSensitivity cs)
{
    if (!Active())
        return;
    // A pending edit is resolved first, so the sort sees the posted values.
    CheckBrowseMode();
    QList<int> columns;
    for (const QString &name : fieldNames)
        if (!name.trimmed().isEmpty())
            columns << FieldByName(name)->Index();
    if (columns.isEmpty() || m_rows.size() < 2)
        return;
    // Row indices are sorted rather than rows, stably, so rows with equal keys keep their order
    // and the current row can be followed.
    std::vector<int> perm(m_rows.size());
    std::iota(perm.begin(), perm.end(), 0);
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
        for (int c : columns) {
            const int r = compare_field_values(m_rows.at(a).at(c), m_rows.at(b).at(c), cs);
            if (r != 0)
                return order == Qt::AscendingOrder ? r < 0 : r > 0;
        }
        return false;
    });
    emit aboutToReset();
    QList<QVariantList> sorted;
    sorted.reserve(m_rows.size());
    int newCur = 0;
    for (int i = 0; i < int(perm.size()); ++i) {
        sorted.append(m_rows.at(perm[i]));
        // Tracks where the old current row lands: rows c, a, b with the cursor on 0, sorted
        // ascending, give perm 1, 2, 0, so the cursor becomes 2.
        if (perm[i] == m_cur)
            newCur = i;
    }
    m_rows = sorted;
    m_cur = newCur;
    emit dataReset();
    emit currentRowChanged(CurrentRow());
}

// --- navigation ---

int TdbOClientDataset::RecordCount() const
{
    if (!Active())
        return 0;
    // A row being inserted already sits in m_rows but is not counted: 5 stored rows plus one being
    // inserted give 5.
    return int(m_rows.size()) - (m_state == TDataSetState::dsInsert ? 1 : 0);
}

void TdbOClientDataset::fire(const TDataSetNotifyEvent &event)
{
    // An unset handler is skipped.
    if (event)
        event(*this);
}

void TdbOClientDataset::moveTo(int row, bool scrollEvent)
{
    // No range check here; every caller clamps or checks the row first.
    m_cur = row;
    emit currentRowChanged(CurrentRow());
    if (scrollEvent)
        fire(AfterScroll);
}

void TdbOClientDataset::setRecNo(int recNo)
{
    if (!Active())
        return;
    CheckBrowseMode();
    if (m_rows.isEmpty())
        return;
    // recNo counts from 1 and is clamped: with 10 rows, 0 goes to row 0 and 99 to row 9.
    const int row = std::clamp(recNo - 1, 0, int(m_rows.size()) - 1);
    m_bof = m_eof = false;
    if (row != m_cur)
        moveTo(row);
}

void TdbOClientDataset::First()
{
    if (!Active())
        return;
    CheckBrowseMode();
    m_bof = true;
    // bof is set even with rows; eof only when there are none.
    m_eof = m_rows.isEmpty();
    if (!m_rows.isEmpty())
        moveTo(0);
}

void TdbOClientDataset::Next()
{
    if (!Active())
        return;
    CheckBrowseMode();
    // At the last loaded row, the next packet is fetched first, so rows are read only as
    // navigation reaches them.
    if (m_cur + 1 >= m_rows.size() && HasMorePackets())
        GetNextPacket();
    if (m_cur + 1 < m_rows.size()) {
        m_bof = m_eof = false;
        moveTo(m_cur + 1);
    } else {
        // With no further row, the cursor stays put and only eof is set.
        m_eof = true;
    }
}

void TdbOClientDataset::Prior()
{
    if (!Active())
        return;
    CheckBrowseMode();
    if (m_cur > 0 && !m_rows.isEmpty()) {
        m_bof = m_eof = false;
        moveTo(m_cur - 1);
    } else {
        // At row 0 the cursor stays and bof is set.
        m_bof = true;
    }
}

void TdbOClientDataset::Last()
{
    if (!Active())
        return;
    CheckBrowseMode();
    // Every packet is loaded so the move lands on the true last row.
    FetchAll();
    m_eof = true;
    m_bof = m_rows.isEmpty();
    if (!m_rows.isEmpty())
        moveTo(int(m_rows.size()) - 1);
}

bool TdbOClientDataset::Locate(const QString &keyFields, const QVariantList &values, TLocateOptions options)
{
    if (!Active())
        return false;
    CheckBrowseMode();
    QList<const TDataField *> fields;
    // Key fields are separated by semicolons and blank names are skipped; values beyond the key
    // count are ignored.
    for (const QString &name : keyFields.split(QLatin1Char(';')))
        if (!name.trimmed().isEmpty())
            fields << FieldByName(name);
    if (fields.isEmpty() || values.size() < fields.size())
        raise_error(QStringLiteral("Locate needs one value per key field"));
    // Either option turns the comparison into text matching.
    const bool textMatch = options & (loCaseInsensitive | loPartialKey);
    const Qt::CaseSensitivity cs = options & loCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // the values in the fields' own types, so that 5 finds 5.0 and "2026-01-02" finds a date
    QVariantList wanted;
    for (int i = 0; i < fields.size(); ++i) {
        const QVariant v = values.at(i);
        // Null wanted values are kept as they are, so they match only null cells.
        if (textMatch || !v.isValid() || v.isNull()) {
            wanted << v;
            continue;
        }
        try {
            wanted << field_value_coerce(fields.at(i)->DataType(), fields.at(i)->Size(), v);
        } catch (const AppError &) {
            return false; // a value the field cannot hold matches no row
        }
    }
    // The search always starts at row 0, not at the cursor, and the first match wins.
    for (int row = 0; row < m_rows.size(); ++row) {
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            const QVariant &have = m_rows.at(row).at(fields.at(i)->Index());
            const QVariant &want = wanted.at(i);
            if (!want.isValid() || want.isNull())
                match = !have.isValid() || have.isNull();
            else if (textMatch) {
                const QString h = field_value_text(have);
                const QString w = field_value_text(want);
                // A partial key matches a prefix: "Sm" finds "Smith".
                match = options & loPartialKey ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else
                match = field_values_equal(have, want);
        }
        if (match) {
            m_bof = m_eof = false;
            moveTo(row);
            return true;
        }
    }
    return false;
}

// --- editing ---

void TdbOClientDataset::setState(TDataSetState state)
{
    // The signal fires only on a real change.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void TdbOClientDataset::checkEditable() const
{
    if (!Active())
        raise_error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (m_readOnly)
        raise_error(QStringLiteral("Cannot modify a read-only dataset"));
}

void TdbOClientDataset::CheckBrowseMode()
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    // An untouched row is cancelled, so a new row that got only its defaults is removed rather
    // than posted.
    if (m_modified)
        Post();
    else
        Cancel();
}

void TdbOClientDataset::beginNewRow(int position)
{
    QVariantList row;
    for (const TDataField *f : m_fields)
        row.append(f->m_databaseKept && is_numeric_type(f->m_type) ? QVariant(0.0) : QVariant());
    emit rowsAboutToBeInserted(position, position);
    m_rows.insert(position, row);
    // The defaults become the original values that originalValue reports during the insert.
    m_oldRow = row;
    m_cur = position;
    m_bof = false;
    m_eof = false;
    // The insert state is set before OnNewRecord fires, so the handler may set field values.
    setState(TDataSetState::dsInsert);
    emit rowsInserted(position, position);
    emit currentRowChanged(m_cur);
    try {
        fire(OnNewRecord);
    } catch (...) {
        // a failed new-row handler leaves no half-made row behind
        emit rowAboutToBeRemoved(m_cur);
        m_rows.removeAt(m_cur);
        // The cursor falls back to the row before, clamped into range, or 0 when no rows remain.
        m_cur = std::clamp(m_cur - 1, 0, std::max(0, int(m_rows.size()) - 1));
        m_oldRow.clear();
        setState(TDataSetState::dsBrowse);
        emit rowRemoved(position);
        emit currentRowChanged(CurrentRow());
        throw;
    }
    // Set after the handler, so values that OnNewRecord wrote do not count as changes either.
    m_modified = false; // defaults alone do not make a row worth posting
}

void TdbOClientDataset::Append()
{
    checkEditable();
    CheckBrowseMode();
    fire(BeforeInsert);
    // Append adds after the last row; Insert adds at the cursor, pushing the current row down.
    beginNewRow(int(m_rows.size()));
    fire(AfterInsert);
}

void TdbOClientDataset::Insert()
{
    checkEditable();
    CheckBrowseMode();
    fire(BeforeInsert);
    beginNewRow(m_rows.isEmpty() ? 0 : m_cur);
    fire(AfterInsert);
}

void TdbOClientDataset::Edit()
{
    // Already editing: nothing happens and no events fire.
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        return;
    checkEditable();
    // Editing an empty dataset starts an insert instead.
    if (m_rows.isEmpty()) {
        Insert();
        return;
    }
    fire(BeforeEdit);
    // The snapshot that Cancel restores and that keys the update statement.
    m_oldRow = m_rows.at(m_cur);
    m_modified = false;
    setState(TDataSetState::dsEdit);
    fire(AfterEdit);
}

void TdbOClientDataset::DoBeforePost()
{
    fire(BeforePost);
}

bool TdbOClientDataset::isRemote() const
{
    // Remote posting needs both the flag and a table name.
    return m_remoteUpdate && !m_tableName.isEmpty();
}

void TdbOClientDataset::Post()
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    DoBeforePost();
    // The statement is built while m_oldRow still holds the values as read, since the update
    // compares against them; an empty statement, such as an update that changes nothing, is not
    // sent.
    if (isRemote()) {
        const QString statement = m_state == TDataSetState::dsInsert ? BuildInsertSQL() : BuildUpdateSQL();
        if (!statement.isEmpty())
            sendOrQueue(statement);
    }
    // The row keeps its edited values locally; only the snapshot goes.
    m_oldRow.clear();
    m_modified = false;
    setState(TDataSetState::dsBrowse);
    emit rowChanged(m_cur);
    fire(AfterPost);
}

void TdbOClientDataset::Cancel()
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    fire(BeforeCancel);
    if (m_state == TDataSetState::dsInsert) {
        const int row = m_cur;
        emit rowAboutToBeRemoved(row);
        m_rows.removeAt(row);
        // The cursor keeps its index, which now holds the row that followed; when the removed row
        // was last, it moves to the new last row.
        m_cur = std::clamp(row, 0, std::max(0, int(m_rows.size()) - 1));
        if (row >= m_rows.size() && row > 0)
            m_cur = int(m_rows.size()) - 1;
        m_oldRow.clear();
        m_modified = false;
        setState(TDataSetState::dsBrowse);
        emit rowRemoved(row);
        m_bof = m_eof = m_rows.isEmpty();
        emit currentRowChanged(CurrentRow());
    } else {
        // An edit is undone by restoring the snapshot.
        m_rows[m_cur] = m_oldRow;
        m_oldRow.clear();
        m_modified = false;
        setState(TDataSetState::dsBrowse);
        emit rowChanged(m_cur);
    }
    fire(AfterCancel);
}

void TdbOClientDataset::Delete()
{
    if (!Active())
        raise_error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    // Deleting a row that is still being inserted only cancels it, and no statement is sent.
    if (m_state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (m_rows.isEmpty())
        raise_error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    checkEditable();
    if (m_state == TDataSetState::dsEdit) {
        // the delete is keyed by the row as stored, not by what was typed into it
        m_rows[m_cur] = m_oldRow;
        m_oldRow.clear();
        m_modified = false;
        setState(TDataSetState::dsBrowse);
        emit rowChanged(m_cur);
    }
    fire(BeforeDelete);
    // The state is browse by now, so keyWhere reads the restored current row.
    if (isRemote())
        sendOrQueue(BuildDeleteSQL());
    const int row = m_cur;
    emit rowAboutToBeRemoved(row);
    m_rows.removeAt(row);
    // The cursor keeps its index unless the deleted row was last, when it moves to the new last
    // row.
    if (m_cur >= m_rows.size())
        m_cur = std::max(0, int(m_rows.size()) - 1);
    m_bof = m_rows.isEmpty();
    m_eof = m_rows.isEmpty();
    emit rowRemoved(row);
    fire(AfterDelete);
    // Runs after AfterDelete so listeners learn the current row once the removal is complete.
    moveTo(m_cur);
}

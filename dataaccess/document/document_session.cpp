#include "dataaccess/document/document_session.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/field_values.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/document/document_unit_of_work.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"

#include <QDate>
#include <QScopeGuard>

#include <cmath>

namespace {

bool editing(const TdbOClientDataset &ds)
{
    return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
}

void run(const std::function<void(TDocumentSession &)> &hook, TDocumentSession &session)
{
    if (hook)
        hook(session);
}

} // namespace

TDocumentSession::TDocumentSession(const TDocumentDefinition &definition, TdbOClientDataset *header,
                                   TdbOClientDataset *lines)
    : m_def(definition)
    , m_header(header)
    , m_lines(lines)
{
    if (!m_header && definition.HeaderTable.Dataset.name)
        m_header = document_dataset(definition.HeaderTable);
    if (!m_lines && definition.LineTable.Dataset.name)
        m_lines = document_dataset(definition.LineTable);
    if (!m_header || !m_lines)
        raise_error(
            QStringLiteral("The document %1 has no header or line dataset").arg(definition.ProgramId));
}

TDocumentSession::~TDocumentSession()
{
    Close();
}

void TDocumentSession::takeDatasets()
{
    if (m_taken)
        return;
    // While the document is edited nothing is sent and nothing is stamped per row: the save does both.
    for (auto [ds, saved] : {std::pair{m_header, &m_savedHeader}, std::pair{m_lines, &m_savedLines}}) {
        saved->remoteUpdate = ds->RemoteUpdate();
        saved->cachedUpdates = ds->CachedUpdates();
        saved->beforePost = ds->BeforePost;
        ds->setCachedUpdates(false);
        ds->setRemoteUpdate(false);
        ds->BeforePost = nullptr;
    }
    m_taken = true;
}

void TDocumentSession::giveBackDatasets()
{
    if (!m_taken)
        return;
    for (auto [ds, saved] : {std::pair{m_header, &m_savedHeader}, std::pair{m_lines, &m_savedLines}}) {
        ds->setRemoteUpdate(saved->remoteUpdate);
        ds->setCachedUpdates(saved->cachedUpdates);
        ds->BeforePost = saved->beforePost;
    }
    m_taken = false;
}

void TDocumentSession::Close()
{
    // Closed already: the datasets may belong to another session by now (a screen deleted later).
    if (!m_open && !m_taken)
        return;
    for (TdbOClientDataset *ds : {m_lines, m_header}) {
        if (editing(*ds))
            ds->Cancel();
        ds->Close();
    }
    giveBackDatasets();
    m_open = false;
    m_lineMode = lmNone;
}

void TDocumentSession::Open(TOpenMode mode, const QString &keyNo)
{
    Close();
    m_mode = mode;
    m_saved = false;
    m_lastSeq = 0;
    m_lineMode = lmNone;
    m_drawnNumber.clear();
    Values.clear();
    m_headerOriginal.clear();
    m_linesOriginal.clear();
    m_linesOriginalOrder.clear();
    takeDatasets();
    auto undo = qScopeGuard([this] { Close(); });

    const QString keyField = m_def.KeyField;
    if (mode == omNew) {
        m_header->setFilter(QStringLiteral("1=0"));
        m_header->Open();
        m_header->Append();
        SetHeader(keyField, next_key_no(QStringLiteral("genno")));
        const auto setIfPresent = [this](const QString &field, const QVariant &value) {
            if (!field.isEmpty() && m_header->FindField(field))
                SetHeader(field, value);
        };
        setIfPresent(m_def.PrefixField, m_def.Prefix);
        setIfPresent(m_def.DateField, QDateTime(QDate::currentDate(), QTime()));
        QStringList zeros{m_def.LineSumField, m_def.OtherAmountField, m_def.TotalField};
        zeros << m_def.HeaderZeroFields;
        for (const QString &f : std::as_const(zeros))
            if (!f.isEmpty() && m_header->FindField(f) && !m_header->FindField(f)->ReadOnly())
                SetHeader(f, 0.0);
        setIfPresent(m_def.StatusField, m_def.OpenStatus);
        setIfPresent(m_def.RemarkField, QString());
        run(m_def.NewHeaderValues, *this);
    } else {
        m_header->setFilter(keyField.toLower() + QLatin1Char('=') + quoted_str(keyNo));
        m_header->Open();
        if (m_header->IsEmpty())
            raise_error(QStringLiteral("错误:找不到此单据 !"));
        m_headerOriginal = m_header->RowValues(m_header->CurrentRow());
        if (mode == omEdit)
            m_header->Edit();
    }

    // Lines without numbers of their own (a code list) come in the order of the table's key.
    const bool numbered = !m_def.LineSeqField.isEmpty();
    m_lines->setOrderBy(numbered ? m_def.LineSeqField.toLower()
                                 : m_lines->KeyFields().join(QLatin1Char(',')).toLower());
    m_lines->setFilter(keyField.toLower() + QLatin1Char('=') + quoted_str(HeaderTrimmed(keyField)));
    m_lines->Open();
    const TDataField *seq = numbered ? m_lines->FieldByName(m_def.LineSeqField) : nullptr;
    for (int row = 0; row < m_lines->RowCount(); ++row) {
        const QVariantList values = m_lines->RowValues(row);
        if (seq)
            m_lastSeq = std::max(m_lastSeq, values.value(seq->Index()).toInt());
        const QString key = rowKey(values);
        m_linesOriginal.insert(key, values);
        m_linesOriginalOrder << key;
    }
    m_lines->First();
    m_open = true;
    undo.dismiss();
}

QString TDocumentSession::rowKey(const QVariantList &row) const
{
    // A line is known by its own key; a stored line without one by the table's key.
    if (const TDataField *f = m_lines->FindField(m_def.LineKeyField)) {
        const QString key = row.value(f->Index()).toString().trimmed();
        if (!key.isEmpty())
            return key;
    }
    QStringList parts;
    for (const QString &name : m_lines->KeyFields())
        if (const TDataField *f = m_lines->FindField(name))
            parts << row.value(f->Index()).toString();
    return QStringLiteral("\x01") + parts.join(QLatin1Char('\x01'));
}

// --- values ---

QString TDocumentSession::HeaderTrimmed(const QString &field) const
{
    m_header->FieldByName(field); // raises for a column the header does not have
    return field_trimmed(*m_header, field.toLatin1().constData());
}

double TDocumentSession::HeaderFloat(const QString &field) const
{
    return m_header->FieldByName(field)->asFloat();
}

QString TDocumentSession::LineTrimmed(const QString &field) const
{
    m_lines->FieldByName(field); // raises for a column the lines do not have
    return field_trimmed(*m_lines, field.toLatin1().constData());
}

void TDocumentSession::ReadDeduction(TdbOClientDataset &answer) const
{
    if (!m_def.Deduction.Sql)
        raise_error(QStringLiteral("The document %1 keeps no deduction rows").arg(m_def.ProgramId));
    answer.OnDataDone = m_header->OnDataDone;
    run_remote_query(m_header->Connection(), QStringLiteral("MetaSql"), &answer,
                     m_def.Deduction.Sql(LineTrimmed(m_def.KeyField),
                                         field_integer(*m_lines, m_def.LineSeqField.toLatin1().constData())));
}

double TDocumentSession::LineFloat(const QString &field) const
{
    return m_lines->FieldByName(field)->asFloat();
}

void TDocumentSession::SetHeader(const QString &field, const QVariant &value)
{
    m_header->FieldByName(field)->setValue(value);
}

void TDocumentSession::SetLine(const QString &field, const QVariant &value)
{
    m_lines->FieldByName(field)->setValue(value);
}

// --- lines ---

bool TDocumentSession::LineOpen() const
{
    return m_open && (m_lineMode == lmNew || m_lineMode == lmEdit) && editing(*m_lines);
}

void TDocumentSession::requireLines() const
{
    if (!m_open)
        raise_error(QStringLiteral("The document is not open"));
}

void TDocumentSession::NewLine()
{
    requireLines();
    if (!Editing() || LineOpen())
        return;
    run(m_def.CheckLineAllowed, *this);
    m_lines->Append();
    ++m_lastSeq;
    if (!m_def.LineSeqField.isEmpty())
        SetLine(m_def.LineSeqField, m_lastSeq);
    SetLine(m_def.KeyField, HeaderTrimmed(m_def.KeyField));
    for (const QString &f : m_def.NewLineZeroFields())
        if (const TDataField *field = m_lines->FindField(f); field && !field->ReadOnly())
            SetLine(f, 0.0);
    if (!m_def.LineAmountField.isEmpty() && m_lines->FindField(m_def.LineAmountField))
        SetLine(m_def.LineAmountField, 0.0);
    run(m_def.NewLineValues, *this);
    m_lineMode = lmNew;
}

void TDocumentSession::EditLine()
{
    requireLines();
    if (!Editing() || LineOpen() || m_lines->IsEmpty())
        return;
    run(m_def.CheckLineAllowed, *this);
    m_lines->Edit();
    m_lineMode = lmEdit;
}

void TDocumentSession::ViewLine()
{
    requireLines();
    if (LineOpen() || m_lines->IsEmpty())
        return;
    m_lineMode = lmView;
}

void TDocumentSession::ConfirmLine()
{
    requireLines();
    if (!LineOpen()) {
        m_lineMode = lmNone;
        return;
    }
    run(m_def.CheckLine, *this);
    run(m_def.LineConfirming, *this);
    m_lines->Post();
    m_lineMode = lmNone;
    WriteSums();
}

void TDocumentSession::CancelLine()
{
    requireLines();
    if (LineOpen()) {
        if (m_lineMode == lmNew && m_lines->State() == TDataSetState::dsInsert)
            --m_lastSeq;
        // Only the open line is dropped; lines confirmed or deleted before stay as they are.
        m_lines->Cancel();
    }
    m_lineMode = lmNone;
}

void TDocumentSession::DeleteLine()
{
    requireLines();
    if (!Editing() || LineOpen() || m_lines->IsEmpty())
        return;
    auto mark = qScopeGuard([this] { m_lineMode = lmDeleted; });
    run(m_def.CheckDeleteLine, *this);
    const int seq = m_def.LineSeqField.isEmpty() ? -1 : m_lines->FieldByName(m_def.LineSeqField)->asInteger();
    m_lines->Delete();
    if (seq == m_lastSeq)
        --m_lastSeq;
    WriteSums();
}

int TDocumentSession::ImportRows(int count, const std::function<void(TdbOClientDataset &, int)> &append)
{
    requireLines();
    if (!Editing() || LineOpen())
        return 0;
    int added = 0;
    try {
        for (int i = 0; i < count; ++i) {
            append(*m_lines, m_lastSeq + 1);
            ++m_lastSeq;
            ++added;
        }
    } catch (...) {
        WriteSums();
        throw;
    }
    WriteSums();
    return added;
}

void TDocumentSession::RowsImported(int lastSeq)
{
    requireLines();
    m_lastSeq = std::max(m_lastSeq, lastSeq);
    WriteSums();
}

// --- amounts ---

double TDocumentSession::LineSum() const
{
    if (m_def.LineAmountField.isEmpty() || !m_lines->Active())
        return 0;
    const TDataField *amount = m_lines->FindField(m_def.LineAmountField);
    if (!amount)
        return 0;
    const bool open = editing(*m_lines);
    double sum = 0;
    for (int row = 0; row < m_lines->RowCount(); ++row) {
        if (open && row == m_lines->CurrentRow()) {
            // the open line counts as it was before its edit, a new one not at all
            if (m_lines->State() == TDataSetState::dsEdit)
                sum += amount->oldValue().toDouble();
            continue;
        }
        sum += m_lines->RowValues(row).value(amount->Index()).toDouble();
    }
    return std::round(sum * 100.0) / 100.0;
}

double TDocumentSession::HeaderTotal() const
{
    const TDataField *other =
        m_def.OtherAmountField.isEmpty() ? nullptr : m_header->FindField(m_def.OtherAmountField);
    return LineSum() + (other ? other->asFloat() : 0.0);
}

void TDocumentSession::WriteSums()
{
    if (!editing(*m_header))
        return;
    if (TDataField *sum = m_def.LineSumField.isEmpty() ? nullptr : m_header->FindField(m_def.LineSumField))
        sum->setAsFloat(LineSum());
    if (TDataField *total = m_def.TotalField.isEmpty() ? nullptr : m_header->FindField(m_def.TotalField))
        total->setAsFloat(HeaderTotal());
}

// --- save ---

QVariantList TDocumentSession::stamped(const QVariantList &row, const QDateTime &stamp, bool isNew) const
{
    // The same stamp as a line posted outside a session gets: its table's rule says when the line's
    // "first" columns are set, so a line keeps the creation time its screen gave it where the rule says.
    QVariantList out = row;
    if (m_def.LineTable.Stamped)
        stamp_audit_values(*m_lines, out, isNew, stamp, rvglobal1().UserCode(), m_def.LineTable.First);
    return out;
}

QStringList TDocumentSession::buildStatements(const QDateTime &stamp, QList<QStringList> *params) const
{
    const bool stamping = stamp.isValid();

    struct Statement
    {
        QString sql;
        QStringList values;
    };
    // Each builder call fills its own statement's values (when marks are wanted).
    auto marks = [params](Statement &st) { return params ? &st.values : nullptr; };

    // The header: its row as a whole when new, else only what changed.
    QVariantList header = m_header->RowValues(m_header->CurrentRow());
    const bool newHeader = m_mode == omNew;
    QList<Statement> lineStatements;
    QHash<QString, bool> present;
    for (int row = 0; row < m_lines->RowCount(); ++row) {
        const QVariantList values = m_lines->RowValues(row);
        const QString key = rowKey(values);
        present.insert(key, true);
        const auto original = m_linesOriginal.constFind(key);
        Statement st;
        if (original == m_linesOriginal.constEnd()) {
            st.sql = m_lines->BuildInsertSQL(stamping ? stamped(values, stamp, true) : values, marks(st));
        } else if (!m_lines->BuildUpdateSQL(values, *original).isEmpty()) {
            st.sql = m_lines->BuildUpdateSQL(stamping ? stamped(values, stamp, false) : values, *original,
                                             marks(st));
        }
        if (!st.sql.isEmpty())
            lineStatements << st;
    }
    QList<Statement> deletes;
    for (const QString &key : m_linesOriginalOrder)
        if (!present.contains(key)) {
            Statement st;
            st.sql = m_lines->BuildDeleteSQL(m_linesOriginal.value(key), marks(st));
            deletes << st;
        }

    QList<Statement> all;
    if (newHeader) {
        if (stamping && m_def.HeaderTable.Stamped)
            stamp_audit_values(*m_header, header, true, stamp, rvglobal1().UserCode(),
                               m_def.HeaderTable.First);
        Statement st;
        st.sql = m_header->BuildInsertSQL(header, marks(st));
        all << st;
    } else {
        // Sums the database keeps go as they were read, so the update does not name them.
        if (m_def.SumsKeptByDatabase)
            for (const QString &name : {m_def.LineSumField, m_def.TotalField})
                if (const TDataField *f = name.isEmpty() ? nullptr : m_header->FindField(name))
                    header[f->Index()] = m_headerOriginal.value(f->Index());
        const bool changed = !m_header->BuildUpdateSQL(header, m_headerOriginal).isEmpty();
        // A save always updates the header as it was read, with its version: a document whose lines
        // changed is changed as a whole, so that two clerks who edited different lines of it, or the
        // header and a line, cannot both store theirs; the second is refused.
        if (stamping || changed || !deletes.isEmpty() || !lineStatements.isEmpty()) {
            // The header's first stamp stays as it was stored.
            if (stamping && m_def.HeaderTable.Stamped)
                stamp_audit_values(*m_header, header, false, stamp, rvglobal1().UserCode(),
                                   FirstStamp::NewOnly);
            Statement st;
            st.sql = m_header->BuildUpdateSQL(header, m_headerOriginal, marks(st));
            if (st.sql.isEmpty() && stamping) // a header without a stamp column
                st.sql = m_header->BuildTouchSQL(m_headerOriginal, marks(st));
            all << st;
        }
    }
    // Deletes first: a new line may take the number of a deleted one.
    all << deletes << lineStatements;
    QStringList out;
    for (const Statement &st : std::as_const(all)) {
        if (st.sql.isEmpty())
            continue;
        out << st.sql;
        if (params)
            *params << st.values;
    }
    return out;
}

QVariant TDocumentSession::StoredHeader(const QString &field) const
{
    if (!m_open || m_mode != omEdit)
        return {};
    const TDataField *f = m_header->FindField(field);
    return f ? m_headerOriginal.value(f->Index()) : QVariant();
}

QStringList TDocumentSession::PendingStatements() const
{
    return m_open ? buildStatements(QDateTime()) : QStringList();
}

QList<int> TDocumentSession::rowsWithoutKey() const
{
    QList<int> rows;
    const TDataField *keyField = m_lines->FindField(m_def.LineKeyField);
    if (!keyField)
        return rows;
    for (int row = 0; row < m_lines->RowCount(); ++row)
        if (m_lines->RowValues(row).value(keyField->Index()).toString().trimmed().isEmpty())
            rows << row;
    return rows;
}

void TDocumentSession::putLineKeys(const QList<int> &rows, const QStringList &keys)
{
    // Each line gets a key of its own from the block drawn for all new lines.
    const int current = m_lines->RecNo();
    for (int i = 0; i < rows.size(); ++i) {
        m_lines->setRecNo(rows.at(i) + 1);
        m_lines->Edit();
        SetLine(m_def.LineKeyField, keys.at(i));
        for (const QString &copy : m_def.LineKeyCopies)
            SetLine(copy, keys.at(i));
        m_lines->Post();
    }
    if (current > 0)
        m_lines->setRecNo(current);
}

QString TDocumentSession::Save(bool autoNumber, const QString &typedNumber, const QString &numberCaption)
{
    requireLines();
    // A document without a number (a code list) is saved all the same and gives an empty one.
    const bool numbered = !m_def.NumberField.isEmpty();
    if (!Editing() || m_saved)
        return numbered ? HeaderTrimmed(m_def.NumberField) : QString();
    const TSaveRequest request = PrepareSave(autoNumber, typedNumber, numberCaption);
    TDocumentUnitOfWork work(*m_header);
    for (qsizetype i = 0; i < request.Statements.size(); ++i)
        work.Add(request.Statements.at(i), request.Params.at(i));
    try {
        work.Commit();
    } catch (...) {
        forgetTakenNumber();
        throw;
    }

    m_saved = true;
    if (editing(*m_header))
        m_header->Post(); // locally: the row is stored
    return request.Number;
}

bool TDocumentSession::numberTaken(const QString &number, bool heard) const
{
    const QString key = m_def.KeyField;
    TdbOClientDataset probe;
    if (heard)
        probe.OnDataDone = m_header->OnDataDone;
    run_remote_query(m_header->Connection(), QStringLiteral("MetaSql"), &probe,
                     QStringLiteral("select ") + key + QStringLiteral(" from ") + m_header->ServerTableName()
                         + QStringLiteral(" where ") + key + QStringLiteral("<>")
                         + quoted_str(HeaderTrimmed(key)) + QStringLiteral(" and ") + m_def.NumberField
                         + QLatin1Char('=') + quoted_str(number));
    return probe.Active() && !probe.IsEmpty();
}

void TDocumentSession::forgetTakenNumber()
{
    // The drawn number is kept for the retry, unless another document carries it by now: stored with it
    // the retry could only fail again, so it draws a new one.
    if (m_drawnNumber.isEmpty() || m_def.NumberField.isEmpty())
        return;
    try {
        if (numberTaken(m_drawnNumber))
            m_drawnNumber.clear();
    } catch (const std::exception &) {
        // the save's own refusal is what the clerk must read
    }
}

TDocumentSession::TSaveRequest TDocumentSession::PrepareSave(bool autoNumber, const QString &typedNumber,
                                                             const QString &numberCaption)
{
    requireLines();
    const bool numbered = !m_def.NumberField.isEmpty();
    if (!Editing() || m_saved)
        raise_error(QStringLiteral("The document is not being edited"));
    if (LineOpen())
        raise_error(QStringLiteral("请先 确定 或 取消 明细操作 !"));
    run(m_def.CheckHeader, *this);
    WriteSums();

    QString number = numbered ? HeaderTrimmed(m_def.NumberField) : QString();
    // A save that failed after drawing its number keeps it: a retry draws no second one.
    const bool drawNumber = m_mode == omNew && numbered && autoNumber && m_drawnNumber.isEmpty();
    if (m_mode == omNew && numbered && !autoNumber) {
        number = typedNumber.trimmed();
        if (number.isEmpty())
            raise_error(numberCaption + QStringLiteral("不能为空!"));
        if (numberTaken(number, true))
            raise_error(numberCaption + QStringLiteral(" [") + number
                        + QStringLiteral("] 已经存在,不能重复 !"));
    }

    // The number, the new lines' keys and one server time for every stamp, in one request.
    const QList<int> newLines = rowsWithoutKey();
    TdbOClientDataset drawn;
    drawn.OnDataDone = m_header->OnDataDone;
    const TSaveStart start =
        draw_save_start(m_header->Connection(), &drawn, drawNumber ? m_def.ProgramId : QString(),
                        m_def.Prefix, QDate::currentDate(), int(newLines.size()));
    if (drawNumber) {
        if (start.Number.isEmpty())
            raise_error(QStringLiteral("Sequence No. Error, contact EDP!"));
        m_drawnNumber = start.Number;
    }
    if (m_mode == omNew && numbered) {
        if (autoNumber)
            number = m_drawnNumber;
        SetHeader(m_def.NumberField, number);
    }
    putLineKeys(newLines, start.Keys);
    TSaveRequest request;
    request.Number = number;
    request.Statements = buildStatements(start.Stamp, &request.Params);
    return request;
}

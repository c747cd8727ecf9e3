#include "framework/doclookup.h"

#include "dataaccess/client/dataset_model.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/doclookup_rules.h"
#include "dataaccess/routines/message_box.h"
#include "framework/error_guard.h"
#include "framework/ui_language.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>

// The rows of the list as the drop-down shows them: codes and names without the padding of fixed-width
// columns, so that a typed code finds its row.
class TLookupRowsModel : public DataSetModel
{
public:
    using DataSetModel::DataSetModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        QVariant v = DataSetModel::data(index, role);
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && v.typeId() == QMetaType::QString)
            return v.toString().trimmed();
        return v;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return DataSetModel::flags(index) & ~Qt::ItemIsEditable;
    }
};

// The rows left by the text typed so far: the code or one of the names starts with it.
class TLookupNarrowModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setList(TdbOClientDataset *list) { m_list = list; }
    void setNameFields(const QStringList &fields)
    {
        m_nameFields = fields;
        invalidateFilter();
    }
    void setText(const QString &text)
    {
        m_text = text.trimmed();
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override
    {
        if (m_text.isEmpty())
            return true;
        if (!m_list || !m_list->Active() || m_list->FieldCount() == 0 || sourceRow >= m_list->RowCount())
            return false;
        const auto startsWithText = [&](int column) {
            return m_list->FieldValue(sourceRow, column)
                .toString()
                .trimmed()
                .startsWith(m_text, Qt::CaseInsensitive);
        };
        if (startsWithText(0))
            return true;
        if (m_nameFields.isEmpty())
            return m_list->FieldCount() > 1 && startsWithText(1);
        for (const QString &name : m_nameFields)
            if (const TDataField *f = m_list->FindField(name); f && startsWithText(f->Index()))
                return true;
        return false;
    }

private:
    TdbOClientDataset *m_list = nullptr;
    QStringList m_nameFields;
    QString m_text;
};

namespace {

QTableView *make_list_view(QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setVisible(true);
    view->horizontalHeader()->setMinimumSectionSize(1); // a column kept for its value only is one pixel wide
    view->setShowGrid(false);
    view->setWordWrap(false);
    return view;
}

} // namespace

TDocLookup::TDocLookup(QWidget *parent)
    : QComboBox(parent)
    , m_list(new TdbOClientDataset(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);

    m_rows = new TLookupRowsModel(m_list, this);
    m_view = make_list_view(this);
    setModel(m_rows);
    setView(m_view);
    setModelColumn(0);

    // Typing narrows a second table under the box; the focus stays in the box meanwhile.
    m_narrowed = new TLookupNarrowModel(this);
    m_narrowed->setList(m_list);
    m_narrowed->setSourceModel(m_rows);
    m_completer = new QCompleter(this);
    m_completer->setModel(m_narrowed);
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionColumn(0);
    m_narrowView = make_list_view(nullptr);
    m_completer->setPopup(m_narrowView);
    setCompleter(m_completer);

    connect(this, &QComboBox::currentIndexChanged, this, guarded(this, [this](int index) { picked(index); }));
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) { textTyped(text); });
    // A code typed in full, or a row left by the typing, confirmed counts as picking that row.
    connect(lineEdit(), &QLineEdit::editingFinished, this, guarded(this, [this] { typedText(); }));
}

TDocLookup::~TDocLookup() = default;

void TDocLookup::LoadList(TdbOClientConnection *connection, TdbOClientDataset *query, const QString &sql)
{
    m_loading = true;
    m_list->Close();
    m_loading = false;
    read_lookup_rows(connection, query, sql);
    m_loading = true;
    m_list->CopyFrom(*query);
    m_loading = false;
    query->Close();
    refill();
}

void TDocLookup::ClearList()
{
    m_loading = true;
    m_list->Close();
    m_loading = false;
    refill();
}

void TDocLookup::SetListColumns(const QList<TLookupColumn> &columns)
{
    m_columns = columns;
    refill();
}

void TDocLookup::SetNameFields(const QStringList &fields)
{
    m_nameFields = fields;
    m_narrowed->setNameFields(fields);
}

void TDocLookup::applyColumns(QTableView *view) const
{
    // A width under 8 pixels keeps a value out of sight (a price the clerk may not see); any other width is
    // the least the column gets, so that long codes and size texts are not cut.
    constexpr int HiddenWidth = 8;
    QHeaderView *header = view->horizontalHeader();
    header->setMinimumSectionSize(1);
    int total = 0;
    for (int c = 0; c < m_rows->columnCount(); ++c) {
        const int width = c < m_columns.size() ? m_columns.at(c).Width : 0;
        if (width > 0 && width < HiddenWidth) {
            view->setColumnWidth(c, width);
        } else {
            view->resizeColumnToContents(c);
            if (header->sectionSize(c) < width)
                view->setColumnWidth(c, width);
        }
        total += header->sectionSize(c);
    }
    view->setMinimumWidth(total + 4);
}

void TDocLookup::refill()
{
    m_loading = true;
    QStringList fields;
    QStringList titles;
    if (!m_columns.isEmpty() && m_list->Active() && m_list->FieldCount() > 0) {
        // the code column comes first: the box shows and writes it
        const QString code = m_list->Fields().first()->FieldName();
        qsizetype at = 0;
        while (at < m_columns.size() && m_columns.at(at).Field.compare(code, Qt::CaseInsensitive) != 0)
            ++at;
        if (at == m_columns.size())
            m_columns.prepend(TLookupColumn{code, code, 0});
        else if (at > 0)
            m_columns.move(at, 0);
        for (const TLookupColumn &c : std::as_const(m_columns)) {
            fields << c.Field;
            titles << c.Title;
        }
    }
    m_rows->setFieldNames(fields);
    m_rows->setHeaderCaptions(titles);
    setModelColumn(0);
    m_narrowed->setText(QString());
    applyColumns(m_view);
    applyColumns(m_narrowView);
    m_loading = false;
    Refresh();
}

void TDocLookup::setDataField(TdbOClientDataset *dataset, const QString &fieldName)
{
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    m_fieldName = fieldName;
    if (dataset) {
        auto refresh = [this] { Refresh(); };
        connect(dataset, &TdbOClientDataset::dataReset, this, refresh);
        connect(dataset, &TdbOClientDataset::currentRowChanged, this, refresh);
        connect(dataset, &TdbOClientDataset::rowChanged, this, refresh);
        connect(dataset, &TdbOClientDataset::stateChanged, this, refresh);
        connect(dataset, &TdbOClientDataset::rowsInserted, this, refresh);
    }
    Refresh();
}

void TDocLookup::Refresh()
{
    QString text;
    if (m_dataset && m_dataset->Active() && m_dataset->RowCount() > 0) {
        if (TDataField *f = m_dataset->FindField(m_fieldName))
            text = f->asString().trimmed();
    }
    m_loading = true;
    // of rows sharing the code (a plan's lines, an item's warehouses) the one picked stays the current one
    const int index = text.isEmpty() ? -1
                      : itemText(currentIndex()).compare(text, Qt::CaseInsensitive) == 0
                          ? currentIndex()
                          : findText(text, Qt::MatchFixedString);
    setCurrentIndex(index);
    setEditText(text);
    m_narrowed->setText(QString());
    m_loading = false;
}

QVariant TDocLookup::ListValue(int column) const
{
    const int row = currentIndex();
    if (row < 0 || !m_list->Active() || column < 0 || column >= m_list->FieldCount()
        || row >= m_list->RowCount())
        return QVariant();
    return m_list->FieldValue(row, column);
}

QVariant TDocLookup::ListValue(const QString &field) const
{
    const TDataField *f = m_list->Active() ? m_list->FindField(field) : nullptr;
    return f ? ListValue(f->Index()) : QVariant();
}

bool TDocLookup::Pick(const QString &code)
{
    const int index = findText(code.trimmed(), Qt::MatchFixedString);
    if (index < 0)
        return false;
    if (index == currentIndex())
        picked(index);
    else
        setCurrentIndex(index);
    return true;
}

QStringList TDocLookup::NarrowedCodes() const
{
    QStringList codes;
    for (int row = 0; row < m_narrowed->rowCount(); ++row)
        codes << m_narrowed->data(m_narrowed->index(row, 0)).toString();
    return codes;
}

void TDocLookup::textTyped(const QString &text)
{
    if (m_loading)
        return;
    m_completer->setMaxVisibleItems(maxVisibleItems());
    m_narrowed->setText(text);
}

int TDocLookup::rowOfTyped(const QString &text) const
{
    // A code typed in full wins over the rows whose names start with the same text; left unchanged, the row
    // picked stays the current one.
    int index = itemText(currentIndex()).compare(text, Qt::CaseInsensitive) == 0
                    ? currentIndex()
                    : findText(text, Qt::MatchFixedString);
    if (index < 0) {
        m_narrowed->setText(text);
        if (m_narrowed->rowCount() > 0)
            index = m_narrowed->mapToSource(m_narrowed->index(0, 0)).row();
    }
    return index;
}

QString TDocLookup::shownCode() const
{
    if (m_dataset && m_dataset->Active() && m_dataset->RowCount() > 0)
        if (const TDataField *f = m_dataset->FindField(m_fieldName))
            return f->asString().trimmed();
    return currentIndex() >= 0 ? itemText(currentIndex()) : QString();
}

bool TDocLookup::focusNextPrevChild(bool next)
{
    // Tab looks up what was typed before leaving: a code or name the list has is picked, one it lacks is
    // said, and the box keeps the focus with the text selected for typing again.
    const QString text = currentText().trimmed();
    if (!m_loading && !text.isEmpty() && isEnabled() && lineEdit() && !lineEdit()->isReadOnly()
        && text.compare(shownCode(), Qt::CaseInsensitive) != 0 && rowOfTyped(text) < 0) {
        // Asked while the narrowed rows still stand: closing them moves the window's focus.
        const QString own = NotFoundMessage ? NotFoundMessage(text) : QString();
        m_narrowed->setText(QString());
        if (m_completer->popup())
            m_completer->popup()->hide();
        // The box keeps what was typed while the message has the focus, so it can be put right.
        m_loading = true;
        show_message_kind(own.isEmpty() ? text_by_language(QStringLiteral("错误:找不到编号 [ %1 ] !"),
                                                           QStringLiteral("Error: code [ %1 ] not found!"))
                                              .arg(text)
                                        : own,
                          mkError);
        m_loading = false;
        setFocus();
        setEditText(text);
        lineEdit()->selectAll();
        return true;
    }
    typedText();
    return QComboBox::focusNextPrevChild(next);
}

void TDocLookup::typedText()
{
    if (m_loading)
        return;
    const QString text = currentText().trimmed();
    if (text.isEmpty())
        return;
    const int index = rowOfTyped(text);
    if (m_completer->popup())
        m_completer->popup()->hide();
    m_narrowed->setText(QString());
    if (index >= 0 && index != currentIndex())
        setCurrentIndex(index);
    // The box shows the code of the record again, not the name typed nor a code the list lacks.
    if (m_dataset)
        Refresh();
    else
        setEditText(currentIndex() >= 0 ? itemText(currentIndex()) : QString());
}

void TDocLookup::picked(int index)
{
    if (m_loading || index < 0 || !m_dataset)
        return;
    const TDataSetState state = m_dataset->State();
    if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)
        return;
    const QString code = itemText(index);
    if (code.isEmpty())
        return;
    if (TDataField *f = m_dataset->FindField(m_fieldName)) {
        if (f->asString() != code)
            f->setAsString(code);
    }
    if (OnPicked)
        OnPicked();
}

#include "moc_doclookup.cpp"

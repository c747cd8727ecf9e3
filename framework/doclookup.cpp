#include "framework/doclookup.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "framework/error_guard.h"

#include <QLineEdit>

TDocLookup::TDocLookup(QWidget *parent) : QComboBox(parent), m_list(new TdbOClientDataset(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::currentIndexChanged, this, guarded(this, [this](int index) { picked(index); }));
    // A code typed in full and confirmed counts as picking its row.
    connect(lineEdit(), &QLineEdit::editingFinished, this, guarded(this, [this] { typedText(); }));
}

TDocLookup::~TDocLookup() = default;

void TDocLookup::LoadList(TdbOClientConnection *connection, TdbOClientDataset *query, const QString &sql)
{
    m_loading = true;
    clear();
    m_list->Close();
    m_loading = false;
    run_remote_query(connection, QStringLiteral("MetaSql"), query, sql);
    m_list->CopyFrom(*query);
    query->Close();
    refill();
}

void TDocLookup::refill()
{
    m_loading = true;
    clear();
    if (m_list->Active() && m_list->FieldCount() > 0) {
        for (int row = 0; row < m_list->RowCount(); ++row) {
            const QString code = m_list->FieldValue(row, 0).toString().trimmed();
            QStringList tip;
            for (int c = 1; c < m_list->FieldCount(); ++c)
                tip << m_list->FieldValue(row, c).toString();
            addItem(code);
            setItemData(count() - 1, tip.join(QStringLiteral("  ")), Qt::ToolTipRole);
        }
    }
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
    const int index = text.isEmpty() ? -1 : findText(text, Qt::MatchFixedString);
    setCurrentIndex(index);
    setEditText(text);
    m_loading = false;
}

QVariant TDocLookup::ListValue(int column) const
{
    const int row = currentIndex();
    if (row < 0 || !m_list->Active() || column < 0 || column >= m_list->FieldCount())
        return QVariant();
    return m_list->FieldValue(row, column);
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

void TDocLookup::typedText()
{
    if (m_loading)
        return;
    const QString code = currentText().trimmed().toUpper();
    if (code.isEmpty())
        return;
    const int index = findText(code, Qt::MatchFixedString);
    if (index >= 0 && index != currentIndex())
        setCurrentIndex(index);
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

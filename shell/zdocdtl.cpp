/*
 * Maintains one document numbering record from cds_doc. It shows the number, type, sequence
 * method, increment and table name, an example number, and 30 prefix and description pairs laid
 * out as three columns of ten. Four flags are bound but hidden. Prepare_screen locks the prefixes
 * for types with a fixed prefix and in view mode, and offers the example refresh only in insert,
 * edit or copy. The example is recomputed before each post. The first pair's label is a button
 * that sorts all 30 pairs through sort_document_prefixes and writes them back only when the order
 * changed.
 */
#include "shell/zdocdtl.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/error_guard.h"
#include "framework/ui_language.h"
#include "framework/widget_helpers.h"
#include "shell/document_numbering_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

Tfrm_zdocdtl::Tfrm_zdocdtl(QWidget *parent)
    : Tfrm_zdtlmas(parent)
{
    setWindowTitle(QStringLiteral("Document  Control"));
    setMasterDataSet(zdm_master->cds_doc);

    // The document number is read-only here, and uppercase.
    EditDocID = addEdit(QStringLiteral("DOCID"),
                        caption_by_language(QStringLiteral("Document No."), QStringLiteral("文档编号")),
                        UpperCase | ReadOnlyControl);
    // Not editable, so only the listed values can be chosen: "A" and "T" for the type,
    // sequence_methods() for the method.
    ComboTypeID = addCombo(QStringLiteral("TYPEID"),
                           caption_by_language(QStringLiteral("Document Type"), QStringLiteral("文档类型")),
                           {QStringLiteral("A"), QStringLiteral("T")});
    ComboTypeID->setEditable(false);
    ComboSeqMethod = addCombo(QStringLiteral("SEQMETHOD"),
                              caption_by_language(QStringLiteral("Seq. Method"), QStringLiteral("编号方式")),
                              sequence_methods());
    ComboSeqMethod->setEditable(false);
    EditDocIncrement =
        addEdit(QStringLiteral("DOCINCREMENT"),
                caption_by_language(QStringLiteral("Increment Value"), QStringLiteral("增量")), UpperCase);
    EditTableName = addEdit(QStringLiteral("TABLENAME"),
                            caption_by_language(QStringLiteral("Table Name"), QStringLiteral("表名")),
                            UpperCase | ReadOnlyControl);

    auto *exampleRow = new QWidget(Panel_master);
    auto *exampleLayout = new QHBoxLayout(exampleRow);
    exampleLayout->setContentsMargins(0, 0, 0, 0);
    EditExample = new QLineEdit(exampleRow);
    // Bound read-only: EXAMPLE is only written by btn_docexampleClick, from the button or before a
    // post.
    bindControl(EditExample, QStringLiteral("EXAMPLE"), nullptr, ReadOnlyControl);
    btn_docexample = new QToolButton(exampleRow);
    btn_docexample->setObjectName(QStringLiteral("btn_docexample"));
    btn_docexample->setText(QStringLiteral("Refresh Doc Example"));
    exampleLayout->addWidget(EditExample, 1);
    exampleLayout->addWidget(btn_docexample);
    masterLayout()->addRow(caption_by_language(QStringLiteral("Doc. Example"), QStringLiteral("编号例子")),
                           exampleRow);
    connect(btn_docexample, &QToolButton::clicked, this, guarded(this, [this] { btn_docexampleClick(); }));

    GroupPrefix = new QGroupBox(
        caption_by_language(QStringLiteral(" Document Prefix Setup "), QStringLiteral("文档编号设置")),
        Panel_master);
    GroupPrefix->setObjectName(QStringLiteral("GroupPrefix"));
    auto *grid = new QGridLayout(GroupPrefix);
    // Pair n goes to row (n-1)%10 and column ((n-1)/10)*3, followed by its prefix and description.
    // n=14 gives row 3 with label, prefix and description in columns 3, 4 and 5; n=30 gives row 9
    // in columns 6, 7 and 8.
    for (int n = 1; n <= 30; ++n) {
        const int row = (n - 1) % 10;
        const int column = ((n - 1) / 10) * 3;
        QWidget *label = nullptr;
        // The first pair's label is a flat tool button that also starts the sort.
        if (n == 1) {
            LabelSortPrefix = new QToolButton(GroupPrefix);
            LabelSortPrefix->setObjectName(QStringLiteral("LabelSortPrefix"));
            LabelSortPrefix->setText(QStringLiteral("1."));
            LabelSortPrefix->setAutoRaise(true);
            LabelSortPrefix->setToolTip(QStringLiteral("Click to sort Document Prefix (Ascending)"));
            connect(LabelSortPrefix, &QToolButton::clicked, this,
                    guarded(this, [this] { SortDocumentPrefix(); }));
            label = LabelSortPrefix;
        } else {
            label = new QLabel(QStringLiteral("%1.").arg(n), GroupPrefix);
        }
        auto *prefix = new QLineEdit(GroupPrefix);
        prefix->setObjectName(QStringLiteral("Edit") + prefix_column(n));
        prefix->setFixedWidth(40);
        bindControl(prefix, prefix_column(n), nullptr, UpperCase);
        auto *description = new QLineEdit(GroupPrefix);
        description->setObjectName(QStringLiteral("Edit") + description_column(n));
        bindControl(description, description_column(n));
        grid->addWidget(label, row, column);
        grid->addWidget(prefix, row, column + 1);
        grid->addWidget(description, row, column + 2);
        // EditPrefix and EditDescription hold pair n at index n-1, so EditFocusControl's first()
        // is pair 1.
        EditPrefix << prefix;
        EditDescription << description;
    }
    masterLayout()->addRow(GroupPrefix);

    // Kept hidden: the values pass through an edit unchanged.
    CheckUseCoPrefix = addCheck(QStringLiteral("USECOPREFIX"), QStringLiteral("Use Company Prefix"));
    CheckUsePrefix = addCheck(QStringLiteral("USEPREFIX"), QStringLiteral("Use Prefix"));
    CheckSystemGenerate = addCheck(QStringLiteral("SYSTEMGENERATE"), QStringLiteral("System Generate"));
    CheckCheckPeriod = addCheck(QStringLiteral("CHECKPERIOD"), QStringLiteral("Check Period"));
    for (QCheckBox *check : {CheckUseCoPrefix, CheckUsePrefix, CheckSystemGenerate, CheckCheckPeriod})
        check->setVisible(false);

    InsertFocusControl = ComboTypeID;
    EditFocusControl = EditPrefix.first();
}

void Tfrm_zdocdtl::Prepare_screen()
{
    // A type whose screens draw with a prefix of their own keeps the prefixes the numbering checks it by.
    const bool fixedPrefixes = !fixed_document_prefix(masterText(QStringLiteral("DOCID"))).isEmpty();
    GroupPrefix->setEnabled(!fixedPrefixes && DtlStatus != doView);
    // Copy counts as well, since it also produces a record being entered.
    btn_docexample->setEnabled(DtlStatus == doInsert || DtlStatus == doEdit || DtlStatus == doCopy);
}

void Tfrm_zdocdtl::DtlBeforePost()
{
    Tfrm_zdtlmas::DtlBeforePost();
    // Runs after the base's checks, so the stored EXAMPLE reflects the settings being saved.
    btn_docexampleClick();
}

QString Tfrm_zdocdtl::doc_number_example() const
{
    // The flags count only when they are exactly "Y"; the free function is called with the company
    // prefix and today's date.
    return ::doc_number_example(
        masterText(QStringLiteral("SEQMETHOD")), masterText(QStringLiteral("PREFIXID")),
        masterText(QStringLiteral("USEPREFIX")) == QLatin1String("Y"), rvglobal1().CompPfx(),
        masterText(QStringLiteral("USECOPREFIX")) == QLatin1String("Y"), QDate::currentDate());
}

void Tfrm_zdocdtl::btn_docexampleClick()
{
    // The focus is moved off the current input before the record's fields are read, the same first
    // step the sort takes.
    focus_next_control(this);
    TdbOClientDataset *ds = MasterDataSet();
    // Put into edit only from browse; a record already in edit or insert is written as it is.
    if (ds->State() == TDataSetState::dsBrowse)
        ds->Edit();
    ds->FieldByName(QStringLiteral("EXAMPLE"))->setAsString(doc_number_example());
}

void Tfrm_zdocdtl::SortDocumentPrefix()
{
    focus_next_control(this);
    TdbOClientDataset *ds = MasterDataSet();
    QList<PrefixPair> pairs;
    for (int n = 1; n <= 30; ++n)
        pairs.append(PrefixPair{masterText(prefix_column(n)), masterText(description_column(n))});
    const QList<PrefixPair> sorted = sort_document_prefixes(pairs);
    // When sorting changes nothing, the record is not put into edit at all.
    if (sorted == pairs)
        return;
    if (ds->State() == TDataSetState::dsBrowse)
        ds->Edit();
    for (int n = 1; n <= 30; ++n) {
        // All 30 columns are written back, so each description moves together with its prefix.
        ds->FieldByName(prefix_column(n))->setAsString(sorted.at(n - 1).prefix);
        ds->FieldByName(description_column(n))->setAsString(sorted.at(n - 1).description);
    }
}

#include "moc_zdocdtl.cpp"

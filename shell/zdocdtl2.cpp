/*
 * Shows, for the document type named by KeyValue, its sequence method and, for a chosen year and
 * prefix, each month's last sequence number beside its transaction count, with both summed below
 * the list. SetupForm reads the type once through document_type_numbering and keeps its numbering
 * in m_doc. Changing the year or the prefix then reruns SpinYearChange, which asks sequence_months
 * for that year's months and rebuilds the list and the totals. m_loading stops the change signals
 * that SetupForm itself causes from running a summary while the controls are still being filled.
 */
#include "shell/zdocdtl2.h"

#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/error_guard.h"
#include "shell/zdocdtl.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

Tfrm_zdocdtl2::Tfrm_zdocdtl2(QWidget *parent)
    : Tfrm_zlst3(parent)
{
    setWindowTitle(QStringLiteral("Document Sequence Summary"));
    // The form only shows figures, so it has nothing to confirm with OK.
    SetEnableOKBtn(false);
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    auto *form = new QFormLayout;
    EditDocID = new QLineEdit(body);
    EditDocID->setObjectName(QStringLiteral("EditDocID"));
    EditDocID->setReadOnly(true);
    EditSeqMethod = new QLineEdit(body);
    EditSeqMethod->setObjectName(QStringLiteral("EditSeqMethod"));
    EditSeqMethod->setReadOnly(true);
    SpinYear = new QSpinBox(body);
    SpinYear->setObjectName(QStringLiteral("SpinYear"));
    // SetupForm starts the spin on the current year; the range only bounds what the user may type.
    SpinYear->setRange(1900, 9999);
    ComboPrefix = new QComboBox(body);
    ComboPrefix->setObjectName(QStringLiteral("ComboPrefix"));
    form->addRow(QStringLiteral("Document No."), EditDocID);
    form->addRow(QStringLiteral("Sequence Method"), EditSeqMethod);
    form->addRow(QStringLiteral("Year"), SpinYear);
    form->addRow(QStringLiteral("Prefix ID"), ComboPrefix);
    layout->addLayout(form);
    ListSummary = new QTreeWidget(body);
    ListSummary->setObjectName(QStringLiteral("ListSummary"));
    ListSummary->setRootIsDecorated(false);
    ListSummary->setHeaderLabels({QStringLiteral("Prefix"), QStringLiteral("Month"),
                                  QStringLiteral("Last Seq. No."), QStringLiteral("No. of Transaction"),
                                  QStringLiteral("Remark")});
    layout->addWidget(ListSummary, 1);
    auto *totals = new QFormLayout;
    LabelTotalUsed = new QLabel(QStringLiteral("0"), body);
    LabelTotalUsed->setObjectName(QStringLiteral("LabelTotalUsed"));
    LabelTotalTransaction = new QLabel(QStringLiteral("0"), body);
    LabelTotalTransaction->setObjectName(QStringLiteral("LabelTotalTransaction"));
    totals->addRow(QStringLiteral("Total no. used"), LabelTotalUsed);
    totals->addRow(QStringLiteral("Total Transaction"), LabelTotalTransaction);
    layout->addLayout(totals);
    setClientBody(body);
    resize(560, 480);

    // Both controls run the same summary, so changing either one recomputes it for the year and
    // prefix as they stand together.
    connect(SpinYear, &QSpinBox::valueChanged, this, guarded(this, [this] { SpinYearChange(); }));
    connect(ComboPrefix, &QComboBox::currentIndexChanged, this, guarded(this, [this] { SpinYearChange(); }));
}

void Tfrm_zdocdtl2::SetupForm()
{
    // A blank key leaves every control empty and sets ShowFlag to N before anything is read.
    if (KeyValue.trimmed().isEmpty()) {
        ShowFlag = QStringLiteral("N");
        return;
    }
    const DocTypeNumbering type = document_type_numbering(KeyValue.trimmed());
    // setValue, clear and addItems all emit the signals connected above; with m_loading set,
    // SpinYearChange returns at once instead of running against half-filled controls.
    m_loading = true;
    EditDocID->setText(type.docId);
    m_doc = type.numbering;
    EditSeqMethod->setText(m_doc.method);
    SpinYear->setValue(QDate::currentDate().year());
    ComboPrefix->clear();
    ComboPrefix->addItems(type.prefixes);
    // No prefix is selected at first, so no summary is computed until the user picks one.
    ComboPrefix->setCurrentIndex(-1);
    m_loading = false;
}

void Tfrm_zdocdtl2::SpinYearChange()
{
    if (m_loading || ComboPrefix->currentIndex() < 0)
        return;
    const QString prefix = ComboPrefix->currentText().trimmed();
    BusyCursor busy;
    SetStatusText(PanelMsg, QStringLiteral("Processing..."));
    // The rows and totals are cleared first, so rows from an earlier year or prefix never mix with
    // the new ones.
    ListSummary->clear();
    LabelTotalUsed->setText(QStringLiteral("0"));
    LabelTotalTransaction->setText(QStringLiteral("0"));
    const int year = SpinYear->value();
    long long used = 0;
    long long transactions = 0;
    // Each month gives one ';'-separated text from sequence_summary_line, and its pieces fill the
    // five columns in order.
    for (const SequenceMonth &m : sequence_months(m_doc, prefix, year, rvglobal1().CompPfx())) {
        const QStringList line =
            sequence_summary_line(prefix, m.month, m.last, m.count).split(QLatin1Char(';'));
        new QTreeWidgetItem(ListSummary, line);
        // The totals add up each month's last number and count; for example, months ending at 5
        // and 7 with 4 and 6 transactions show 12 used and 10 transactions.
        used += m.last;
        transactions += m.count;
    }
    LabelTotalUsed->setText(QString::number(used));
    LabelTotalTransaction->setText(QString::number(transactions));
    SetStatusText(PanelMsg, QStringLiteral("Process is completed."));
}

#include "moc_zdocdtl2.cpp"

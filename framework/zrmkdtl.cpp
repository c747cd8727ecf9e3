/*
 * Builds the edit form for one remark of the master dataset cds_remark. Remark ID, description,
 * line limit and content are bound to fields through addEdit, bindControl and addMemo. The font
 * name, font size and content-width controls are not bound: Prepare_screen loads them from
 * REMARKFONTNAME, REMARKFONTSIZE and CONTENTWIDTH, and DtlBeforePost writes them back. While the
 * form is open, those three controls restyle and resize the content memo through their signal
 * handlers, so the memo shows the remark as it will be stored. FormKeyDown can swallow a plain
 * Enter in the memo, depending on the line limit.
 */
#include "framework/zrmkdtl.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/zdm_master.h"
#include "framework/zremark.h"

#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>

Tfrm_zrmkdtl::Tfrm_zrmkdtl(QWidget *parent)
    : Tfrm_zdtlmas(parent)
{
    setWindowTitle(QStringLiteral("Remark Reference Maintenance"));
    setMasterDataSet(zdm_master->cds_remark);
    EditRemarkID = addEdit(QStringLiteral("REMARKID"), QStringLiteral("Remark ID"), UpperCase | Required);
    EditDescription = addEdit(QStringLiteral("DESCRIPTION"), QStringLiteral("Description"));
    ComboFontName = new QFontComboBox(Panel_master);
    ComboFontName->setObjectName(QStringLiteral("ComboFontName"));
    masterLayout()->addRow(QStringLiteral("Font"), ComboFontName);
    ComboFontSize = new QComboBox(Panel_master);
    ComboFontSize->setObjectName(QStringLiteral("ComboFontSize"));
    // The size combo is editable so sizes missing from the list can be typed in; the handler below
    // skips any text that is not a positive number.
    ComboFontSize->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24})
        ComboFontSize->addItem(QString::number(size));
    masterLayout()->addRow(QStringLiteral("Size"), ComboFontSize);
    SpinLineLimit = new QSpinBox(Panel_master);
    SpinLineLimit->setRange(0, 9999);
    // Only the line limit is bound here; the font and width controls are kept in step with their
    // fields by hand in Prepare_screen and DtlBeforePost.
    bindControl(SpinLineLimit, QStringLiteral("LINELIMIT"));
    masterLayout()->addRow(QStringLiteral("Line Limit"), SpinLineLimit);
    TrackBarContentWidth = new QSlider(Qt::Horizontal, Panel_master);
    TrackBarContentWidth->setObjectName(QStringLiteral("TrackBarContentWidth"));
    TrackBarContentWidth->setRange(0, 600);
    // The slider row has an empty label, so it sits directly under the size row.
    masterLayout()->addRow(QString(), TrackBarContentWidth);
    MemoRemarkContent = addMemo(QStringLiteral("REMARKCONTENT"), QStringLiteral("Content"));
    MemoRemarkContent->setObjectName(QStringLiteral("MemoRemarkContent"));
    InsertFocusControl = EditRemarkID;
    EditFocusControl = EditDescription;

    connect(ComboFontName, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        // Only the family is replaced, so the memo keeps the point size already chosen in the size
        // combo.
        QFont f = MemoRemarkContent->font();
        f.setFamily(font.family());
        MemoRemarkContent->setFont(f);
    });
    connect(ComboFontSize, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        // toInt gives 0 for empty or non-numeric text, for example "" or "1a", so partly typed or
        // cleared text leaves the memo's size unchanged; negative numbers are skipped the same
        // way.
        if (text.toInt() <= 0)
            return;
        QFont f = MemoRemarkContent->font();
        f.setPointSize(text.toInt());
        MemoRemarkContent->setFont(f);
    });
    connect(TrackBarContentWidth, &QSlider::valueChanged, this, [this](int width) {
        // The memo is never narrower than 20 pixels: a slider value of 5 gives a 20-pixel memo,
        // while the tooltip still shows the raw "(5)".
        MemoRemarkContent->setFixedWidth(std::max(width, 20));
        TrackBarContentWidth->setToolTip(QStringLiteral("(%1)").arg(width));
    });
}

void Tfrm_zrmkdtl::Prepare_screen()
{
    TdbOClientDataset *ds = MasterDataSet();
    // A read-only dataset disables the three unbound controls, because DtlBeforePost would
    // otherwise store their values.
    const bool writable = !ds->ReadOnly();
    ComboFontName->setEnabled(writable);
    ComboFontSize->setEnabled(writable);
    TrackBarContentWidth->setEnabled(writable);
    const QString font = masterText(QStringLiteral("REMARKFONTNAME"));
    // A record with no stored font name shows the memo's current font and size, so a save writes
    // that font back rather than an empty name.
    if (!font.isEmpty()) {
        // Setting the combos fires their change handlers, which restyle the memo to the stored
        // font and size.
        ComboFontName->setCurrentFont(QFont(font));
        ComboFontSize->setCurrentText(masterText(QStringLiteral("REMARKFONTSIZE")));
    } else {
        ComboFontName->setCurrentFont(MemoRemarkContent->font());
        ComboFontSize->setCurrentText(QString::number(MemoRemarkContent->font().pointSize()));
    }
    // An empty or non-numeric width converts to 0 and falls back to 600, the slider's maximum; the
    // slider's valueChanged handler then sets the memo width.
    const int width = masterText(QStringLiteral("CONTENTWIDTH")).toInt();
    TrackBarContentWidth->setValue(width > 0 ? width : 600);
}

void Tfrm_zrmkdtl::DtlBeforePost()
{
    // The base preparation runs first; the three unbound fields are then overwritten with what the
    // controls show.
    Tfrm_zdtlmas::DtlBeforePost();
    TdbOClientDataset *ds = MasterDataSet();
    ds->FieldByName(QStringLiteral("REMARKFONTNAME"))->setAsString(ComboFontName->currentFont().family());
    // Non-numeric size text is stored as 0, which the memo's size handler ignores when the record
    // is loaded again.
    ds->FieldByName(QStringLiteral("REMARKFONTSIZE"))->setAsInteger(ComboFontSize->currentText().toInt());
    ds->FieldByName(QStringLiteral("CONTENTWIDTH"))->setAsInteger(TrackBarContentWidth->value());
}

void Tfrm_zrmkdtl::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // Ctrl+Enter and Shift+Enter are the host's; a plain Enter in the memo keeps to the line limit.
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Setting key to 0 marks the key as handled, the same convention the hosting forms test for,
    // so the memo takes no new line once remark_line_limit_takes_enter returns true for the
    // current limit.
    if (enter && !(shift & (Qt::ControlModifier | Qt::ShiftModifier))
        && QApplication::focusWidget() == MemoRemarkContent
        && remark_line_limit_takes_enter(MemoRemarkContent, SpinLineLimit->value()))
        key = 0;
}

#include "moc_zrmkdtl.cpp"

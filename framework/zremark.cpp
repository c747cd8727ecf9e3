/*
 * Edits one record's remark in a dialog and gives the record-edit base two helpers built on it.
 * The editor fills its controls from the stored row, from a draft the record form holds, or, for
 * an empty id, from nothing under a fresh number taken from the key generator. Save only builds
 * the storing statements and keeps them in m_statements. ProcessRemarkField opens the editor for a
 * record field, hands those statements to holdStatements under a per-remark key, records the edit
 * in m_remarkDrafts and writes the id back into the field. DisplayRemarkMemo shows a remark,
 * preferring that draft to the stored row.
 */
#include "framework/zremark.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/error_guard.h"
#include "framework/form_registry.h"
#include "framework/field_link.h"
#include "framework/lookup_picker.h"
#include "framework/zdtlmas.h"
#include "framework/remark_rules.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

Tfrm_zremark::Tfrm_zremark(QWidget *parent)
    : Tfrm_zform(parent)
{
    setWindowTitle(QStringLiteral("Remark Content Editing"));
    auto *top = new QFrame(this);
    auto *bar = new QHBoxLayout(top);
    bar->setContentsMargins(2, 2, 2, 2);
    btn_ok = new QToolButton(top);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setText(QStringLiteral("Save"));
    btn_ok->setToolTip(QStringLiteral("Save"));
    btn_cancel = new QToolButton(top);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    btn_cancel->setText(QStringLiteral("Cancel"));
    btn_cancel->setToolTip(QStringLiteral("Reject"));
    bar->addWidget(btn_ok);
    bar->addWidget(btn_cancel);
    bar->addStretch(1);
    insertTopWidget(top);

    auto *layout = new QVBoxLayout(clientArea());
    auto *form = new QFormLayout;
    auto *ref = new QHBoxLayout;
    EditRefRemark = new QLineEdit(clientArea());
    EditRefRemark->setObjectName(QStringLiteral("EditRefRemark"));
    btn_refsearch = new QToolButton(clientArea());
    btn_refsearch->setText(QStringLiteral("..."));
    btn_refsearch->setToolTip(QStringLiteral("Click to reference other remarks"));
    ref->addWidget(EditRefRemark);
    ref->addWidget(btn_refsearch);
    form->addRow(QStringLiteral("Reference Remark ID"), ref);
    EditRemarkID = new QLineEdit(clientArea());
    EditRemarkID->setObjectName(QStringLiteral("EditRemarkID"));
    EditRemarkID->setReadOnly(true);
    form->addRow(QStringLiteral("Doc Remark ID"), EditRemarkID);
    ComboFontName = new QFontComboBox(clientArea());
    ComboFontName->setObjectName(QStringLiteral("ComboFontName"));
    form->addRow(QStringLiteral("Font"), ComboFontName);
    ComboFontSize = new QComboBox(clientArea());
    ComboFontSize->setObjectName(QStringLiteral("ComboFontSize"));
    ComboFontSize->setEditable(true);
    // The combo is editable, so any typed size also reaches the currentTextChanged handler below,
    // not only these presets.
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24})
        ComboFontSize->addItem(QString::number(size));
    form->addRow(QStringLiteral("Size"), ComboFontSize);
    SpinLineLimit = new QSpinBox(clientArea());
    SpinLineLimit->setObjectName(QStringLiteral("SpinLineLimit"));
    SpinLineLimit->setRange(0, 9999);
    form->addRow(QStringLiteral("Line Limit"), SpinLineLimit);
    TrackBarContentWidth = new QSlider(Qt::Horizontal, clientArea());
    TrackBarContentWidth->setObjectName(QStringLiteral("TrackBarContentWidth"));
    TrackBarContentWidth->setRange(0, MaxContentWidth);
    // valueChanged is connected only further down, so this setValue does not size the memo; its
    // width is fixed only once SetContentWidth or a slider move calls setMemoWidth.
    TrackBarContentWidth->setValue(MaxContentWidth);
    form->addRow(QString(), TrackBarContentWidth);
    layout->addLayout(form);
    MemoRemarkContent = new QPlainTextEdit(clientArea());
    MemoRemarkContent->setObjectName(QStringLiteral("MemoRemarkContent"));
    layout->addWidget(MemoRemarkContent, 1);

    // This runs before the font handlers are connected, so syncing the combos to the memo's
    // default font writes nothing back into the memo.
    ComboFontSize->setCurrentText(QString::number(MemoRemarkContent->font().pointSize()));
    ComboFontName->setCurrentFont(MemoRemarkContent->font());

    connect(btn_ok, &QToolButton::clicked, this, guarded(this, [this] { btn_okClick(); }));
    connect(btn_cancel, &QToolButton::clicked, this, guarded(this, [this] { btn_cancelClick(); }));
    connect(btn_refsearch, &QToolButton::clicked, this,
            guarded(this, [this] { EditRefRemarkButtonClick(); }));
    // Only the family is taken from the chosen font, so the point size set through ComboFontSize
    // is kept.
    connect(ComboFontName, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        QFont f = MemoRemarkContent->font();
        f.setFamily(font.family());
        MemoRemarkContent->setFont(f);
    });
    connect(ComboFontSize, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        // toInt gives 0 for empty or non-numeric text, so such text leaves the memo's font
        // unchanged until a positive number is entered.
        const int size = text.toInt();
        if (size <= 0)
            return;
        QFont f = MemoRemarkContent->font();
        f.setPointSize(size);
        MemoRemarkContent->setFont(f);
    });
    connect(TrackBarContentWidth, &QSlider::valueChanged, this, [this](int width) { setMemoWidth(width); });
    enableKeyPreview();
}

void Tfrm_zremark::setMemoWidth(int width)
{
    // The width is floored at 20 pixels, so a slider at 0 still leaves a visible memo, while the
    // tooltip shows the raw value: slider 0 gives "(0)" over a 20-pixel memo.
    MemoRemarkContent->setFixedWidth(std::max(width, 20));
    TrackBarContentWidth->setToolTip(QStringLiteral("(%1)").arg(width));
}

void Tfrm_zremark::SetContentWidth(int pixels)
{
    // Zero or negative means the full MaxContentWidth; larger values are clamped by the slider's
    // range. The width is read back and applied explicitly because setValue emits nothing when the
    // value is unchanged, as with 600 on a new editor. For example, 800 becomes 600.
    TrackBarContentWidth->setValue(pixels > 0 ? pixels : MaxContentWidth);
    setMemoWidth(TrackBarContentWidth->value());
}

void Tfrm_zremark::applyFont(const QString &name, int size)
{
    // An empty name means the remark has no font of its own: the combos are synced to the memo's
    // current font instead of changing it.
    if (name.isEmpty()) {
        ComboFontName->setCurrentFont(MemoRemarkContent->font());
        ComboFontSize->setCurrentText(QString::number(MemoRemarkContent->font().pointSize()));
        return;
    }
    ComboFontName->setCurrentFont(QFont(name));
    // A size of 0 or less leaves the size combo, and so the memo's size, as it is.
    if (size > 0)
        ComboFontSize->setCurrentText(QString::number(size));
}

void Tfrm_zremark::LoadRemark(const QString &remarkId)
{
    BusyCursor busy;
    if (!remarkId.isEmpty()) {
        // A non-empty id whose row is not found leaves the controls at their defaults but keeps
        // the id, so a Save writes under it.
        if (const std::optional<TStoredRemark> stored = load_record_remark(remarkId)) {
            applyFont(stored->fontName, stored->fontSize);
            SpinLineLimit->setValue(stored->lineLimit);
            MemoRemarkContent->setPlainText(stored->content);
        }
        RemarkID = remarkId;
    } else {
        // A new remark takes its number here, when the editor is loaded, not when it is saved.
        RemarkID = next_key_no(QStringLiteral("genno"));
    }
    EditRemarkID->setText(RemarkID);
}

void Tfrm_zremark::LoadDraft(const QString &remarkId, const TRemarkDraft &draft)
{
    // The draft's contentWidth is not applied here; the width stays as SetContentWidth set it
    // before.
    applyFont(draft.fontName, draft.fontSize);
    SpinLineLimit->setValue(draft.lineLimit);
    MemoRemarkContent->setPlainText(draft.text);
    RemarkID = remarkId;
    EditRemarkID->setText(RemarkID);
}

TRemarkDraft Tfrm_zremark::Draft() const
{
    TRemarkDraft draft;
    draft.text = MemoRemarkContent->toPlainText();
    draft.fontName = ComboFontName->currentFont().family();
    // The size is the combo's text, so non-numeric text is stored as 0, which applyFont later
    // treats as no size.
    draft.fontSize = ComboFontSize->currentText().toInt();
    draft.lineLimit = SpinLineLimit->value();
    draft.contentWidth = TrackBarContentWidth->value();
    return draft;
}

void Tfrm_zremark::SetEditable(const QString &flag)
{
    // Only exactly "Y" enables editing; "y", an empty string or anything else gives view mode. The
    // font, line-limit and width controls stay usable either way.
    const bool editable = flag == QLatin1String("Y");
    btn_ok->setEnabled(editable);
    MemoRemarkContent->setReadOnly(!editable);
    SetStatusText(PanelMsg, editable ? QStringLiteral("Edit Mode") : QStringLiteral("View Mode only"));
}

void Tfrm_zremark::EditRefRemarkButtonClick()
{
    lookup_picker(QStringLiteral("Remark Reference Search"), QStringLiteral("ZRMKMAS"),
                  QStringLiteral("RemarkID"), QString(), EditRefRemark);
    // The id is read back from the field after the picker returns, so an empty field ends the
    // search with no change.
    const QString ref = EditRefRemark->text().trimmed();
    if (ref.isEmpty())
        return;
    // The library remark's font replaces the current one and its width is applied only when
    // positive. Its text is appended to what the memo holds, and its line limit is not taken.
    if (const std::optional<TStoredRemark> stored = load_library_remark(ref)) {
        applyFont(stored->fontName, stored->fontSize);
        if (stored->contentWidth > 0)
            SetContentWidth(stored->contentWidth);
        MemoRemarkContent->appendPlainText(stored->content);
    }
}

void Tfrm_zremark::btn_okClick()
{
    // FormKeyDown calls this directly on Ctrl+Enter, bypassing the button, so view mode is
    // enforced here as well.
    if (!btn_ok->isEnabled())
        return;
    setFocus();
    // m_statements is cleared first and assigned only after the block, so if building the
    // statements raises, no statements from an earlier Save are left behind.
    m_statements.clear();
    QStringList statements;
    {
        BusyCursor busy;
        const QString text = MemoRemarkContent->toPlainText();
        statements = store_remark_statements(
            RemarkID, {SpinLineLimit->value(), ComboFontName->currentFont().family(),
                       ComboFontSize->currentText().toInt(), TrackBarContentWidth->value(), text});
        // An emptied memo clears RemarkID after the statements are built under the old id. The
        // caller reads the empty id as "no remark": it blanks the field and drops the draft.
        if (text.isEmpty())
            RemarkID.clear();
    }
    m_statements = statements;
    done(QDialog::Accepted);
}

void Tfrm_zremark::btn_cancelClick()
{
    done(QDialog::Rejected);
}

void Tfrm_zremark::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // Setting key to 0 marks the key as used up, so it goes no further.
    if (key == Qt::Key_Escape) {
        key = 0;
        btn_cancelClick();
        return;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Ctrl+Enter saves from any control, the memo included.
    if (enter && (shift & Qt::ControlModifier)) {
        key = 0;
        btn_okClick();
        return;
    }
    // Plain Enter in the memo is consumed only when the line-limit helper moves the caret or
    // refuses a new line; otherwise the memo inserts the line break itself.
    if (enter && QApplication::focusWidget() == MemoRemarkContent
        && remark_line_limit_takes_enter(MemoRemarkContent, SpinLineLimit->value()))
        key = 0;
}

bool remark_line_limit_takes_enter(QPlainTextEdit *memo, int limit)
{
    // A limit of 0 means no limit, and Enter is then never taken.
    if (!memo || limit <= 0)
        return false;
    QTextCursor cursor = memo->textCursor();
    if (cursor.blockNumber() < memo->blockCount() - 1) {
        // within the text: go to the start of the next line instead of adding one
        cursor.movePosition(QTextCursor::NextBlock);
        memo->setTextCursor(cursor);
        return true;
    }
    // On the last line only the count matters: with limit 3, a memo of 3 lines refuses Enter,
    // while one of 2 lines lets it add a third.
    return memo->blockCount() >= limit;
}

// --- the record-edit base's remark helpers ---

void Tfrm_zdtlmas::ProcessRemarkField(TdbOClientDataset *DataSet, const QString &FieldName, int WidthLimit)
{
    // The unique_ptr deletes the editor on every return, the cancelled path included.
    std::unique_ptr<Tfrm_zremark> editor;
    QString editedId;
    {
        BusyCursor busy;
        editor.reset(make_form<Tfrm_zremark>());
        // A WidthLimit of 0 means the full width.
        editor->SetContentWidth(WidthLimit != 0 ? WidthLimit : Tfrm_zremark::MaxContentWidth);
        const QString id = DataSet->FieldByName(FieldName)->asString();
        // edited before in this command: the stored row is still the old one, the draft is what counts
        const auto draft = m_remarkDrafts.constFind(id);
        // An empty id never uses a draft and goes to LoadRemark, which numbers a new remark.
        if (!id.isEmpty() && draft != m_remarkDrafts.constEnd())
            editor->LoadDraft(id, *draft);
        else
            editor->LoadRemark(id);
        // The id is captured before exec because Save may clear editor->RemarkID; for a new remark
        // it is the freshly generated number, and it stays the key for both the held statements
        // and the draft.
        editedId = editor->RemarkID;
        // Editing is allowed only while the detail is being inserted, edited or copied.
        editor->SetEditable(DtlStatus == doInsert || DtlStatus == doEdit || DtlStatus == doCopy
                                ? QStringLiteral("Y")
                                : QStringLiteral("N"));
    }
    // A cancelled editor leaves the field, the drafts and any held statements untouched.
    if (editor->exec() != QDialog::Accepted)
        return;
    // what an earlier edit of this remark held is replaced: the save stores the remark once
    holdStatements(editor->Statements(), QStringLiteral("remark:") + editedId);
    // An emptied remark drops its draft; otherwise the draft is kept, so reopening or displaying
    // the remark before the record's save shows this edit.
    if (editor->RemarkID.isEmpty())
        m_remarkDrafts.remove(editedId);
    else
        m_remarkDrafts.insert(editedId, editor->Draft());
    TDataField *field = DataSet->FieldByName(FieldName);
    // The field is written only when the id changed, so saving an existing remark unchanged does
    // not put the dataset into edit. A new remark changes the field from empty to its generated
    // number.
    if (editor->RemarkID != field->asString()) {
        if (DataSet->State() == TDataSetState::dsBrowse)
            DataSet->Edit();
        field->setAsString(editor->RemarkID);
    }
}

void Tfrm_zdtlmas::DisplayRemarkMemo(QPlainTextEdit *Memo, const QString &RemarkID, int MaxWidth) const
{
    // The memo is cleared first, so an empty id or a missing row leaves it blank.
    Memo->clear();
    if (RemarkID.isEmpty())
        return;
    std::optional<TStoredRemark> shown;
    // edited in this command: the stored row is still the old one (or none yet) until the record's save
    if (const auto draft = m_remarkDrafts.constFind(RemarkID); draft != m_remarkDrafts.constEnd()) {
        // The draft is converted in field order: line limit, font name, size, width, text.
        shown = TStoredRemark{draft->lineLimit, draft->fontName, draft->fontSize, draft->contentWidth,
                              draft->text};
    } else {
        BusyCursor busy;
        shown = load_record_remark(RemarkID);
    }
    if (!shown)
        return;
    // Without a font name the memo keeps its own font, and a size alone is not applied.
    if (!shown->fontName.isEmpty()) {
        QFont f(shown->fontName);
        if (shown->fontSize > 0)
            f.setPointSize(shown->fontSize);
        Memo->setFont(f);
    }
    const int width = shown->contentWidth;
    // The memo is as wide as the stored width, capped by MaxWidth unless MaxWidth is 0, plus 20
    // pixels. For example, 600 with MaxWidth 400 gives 420, and 600 with MaxWidth 0 gives 620.
    Memo->setFixedWidth((MaxWidth != 0 && MaxWidth < width ? MaxWidth : width) + 20);
    Memo->setPlainText(shown->content);
}

#include "moc_zremark.cpp"

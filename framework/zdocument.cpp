/*
 * Builds a document entry screen on Tfrm_zsimple: a header panel with the number, a page control
 * whose list page shows the lines and whose detail page edits one of them, and an optional
 * deduction page. The field helpers only record bindings; Prepare_screen creates a
 * TDocumentSession and binds every recorded control, lookup and grid to its header and line
 * datasets. Line commands, saving and closing all go through the session. A page change made any
 * other way than through SetPage is turned back, and lookups from the definition are reloaded
 * whenever the header values their SQL depends on change.
 */
#include "framework/zdocument.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/dm/rights.h"
#include "dataaccess/routines/sql_builders.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/document/document_session.h"
#include "framework/display_format.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"
#include "framework/zselitem.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <algorithm>
#include <utility>
#include <QKeyEvent>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The editor a refusal is about: the one whose caption stands beside it on the panel (or is its label's
// buddy) and is the subject of the message: of the captions before "不能" or "必须" the last one
// ("付款账户[ X ]付款金额不能大于..." is about the amount), else the first the message holds. None when
// the message names no caption or the editor cannot take the focus.
QWidget *editor_named_in(QWidget *panel, const QString &message)
{
    // pivot is the earlier of the two verbs in the message, or -1 when it holds neither.
    qsizetype pivot = -1;
    for (const QString &verb : {QStringLiteral("不能"), QStringLiteral("必须")}) {
        const qsizetype at = message.indexOf(verb);
        if (at >= 0 && (pivot < 0 || at < pivot))
            pivot = at;
    }
    QLabel *best = nullptr;
    QString bestCaption;
    qsizetype bestAt = -1;
    for (QLabel *label : panel->findChildren<QLabel *>()) {
        QString caption = label->text().trimmed();
        // A trailing colon, ASCII or full-width, is dropped, so a label "付款金额:" matches "付款金额" in
        // the message.
        if (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QChar(0xFF1A)))
            caption.chop(1);
        // Single-character and hidden captions are skipped; one character would match too much
        // text by chance.
        if (caption.size() < 2 || !label->isVisible())
            continue;
        qsizetype at = message.indexOf(caption);
        if (pivot >= 0 && at >= 0 && at + caption.size() > pivot)
            at = -1; // named after the verb: what the subject is compared with
        if (at < 0)
            continue;
        // With a verb, the caption ending latest before it wins: in "付款账户[ X ]付款金额不能..." 付款金额 ends
        // later than 付款账户. Without a verb, the earliest caption wins, and of two at the same place
        // the longer one wins.
        const bool better =
            !best
            || (pivot >= 0 ? at + caption.size() > bestAt + bestCaption.size()
                           : at < bestAt || (at == bestAt && caption.size() > bestCaption.size()));
        if (better) {
            best = label;
            bestCaption = caption;
            bestAt = at;
        }
    }
    if (!best)
        return nullptr;
    // The label's buddy comes first; otherwise the grid cell that follows the label's span in its
    // row is taken as the editor.
    QWidget *editor = best->buddy();
    for (QGridLayout *grid : panel->findChildren<QGridLayout *>()) {
        if (editor)
            break;
        const int index = grid->indexOf(best);
        if (index < 0)
            continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        if (QLayoutItem *item = grid->itemAtPosition(row, column + columns))
            editor = item->widget();
    }
    // An editor that is hidden, disabled or outside the Tab chain is not returned, so the caller
    // gives no focus it could not keep.
    if (editor && editor->isVisible() && editor->isEnabled() && (editor->focusPolicy() & Qt::TabFocus))
        return editor;
    return nullptr;
}

// Raised by both Exit and Save while the detail page is shown, so a half-entered line is never
// left behind.
const QString kFinishLineFirst = QStringLiteral("请先 确定 或 取消 明细操作 !");

QToolButton *make_document_button(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(60);
    return b;
}

} // namespace

const QString Tfrm_zdocument::kQtyFormat = QStringLiteral(",0.00##;-,0.00##");
const QString Tfrm_zdocument::kPriceFormat = QStringLiteral(",0.####;-,0.####");
// Style sheets for a grey, show-only edit and a white edit that takes typing; cb_AutoClick
// switches Edit_VTXNO between them.
const QString Tfrm_zdocument::kGrey = QStringLiteral("background: #d4d0c8;");
const QString Tfrm_zdocument::kWhite = QStringLiteral("background: white;");

QLineEdit *Tfrm_zdocument::line_edit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // A maxLength of 0 or less keeps QLineEdit's default limit.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

TKWDBCurrencyEdit *Tfrm_zdocument::amount_edit(QWidget *parent, const char *name)
{
    auto *e = new TKWDBCurrencyEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setRange(-1e12, 1e12);
    return e;
}

TKWDBDateEdit *Tfrm_zdocument::date_edit(QWidget *parent, const char *name)
{
    auto *e = new TKWDBDateEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

TDocLookup *Tfrm_zdocument::lookup(QWidget *parent, const char *name)
{
    auto *l = new TDocLookup(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Chains the given widgets in Tab order as listed; null entries are skipped without breaking the
// chain.
void Tfrm_zdocument::follow_page_order(const QList<QWidget *> &editors)
{
    QWidget *previous = nullptr;
    for (QWidget *w : editors) {
        if (!w)
            continue;
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
}

// The edit is only recorded here; it is bound to ds_qxh or ds_qxl in Prepare_screen, once the
// session's datasets exist.
QLineEdit *Tfrm_zdocument::TextField(QWidget *panel, const char *name, const QString &field, int maxLength)
{
    QLineEdit *e = line_edit(panel, name, maxLength);
    BindField(e, field);
    return e;
}

QLineEdit *Tfrm_zdocument::ShownField(QWidget *panel, const char *name, const QString &field)
{
    QLineEdit *e = TextField(panel, name, field);
    set_show_only(e);
    e->setStyleSheet(kGrey);
    return e;
}

// An empty format keeps the edit's own display format; shownOnly makes the edit grey and show-only
// like ShownField.
TKWDBCurrencyEdit *Tfrm_zdocument::NumberField(QWidget *panel, const char *name, const QString &field,
                                               const QString &format, bool shownOnly)
{
    TKWDBCurrencyEdit *e = amount_edit(panel, name);
    if (!format.isEmpty())
        e->setDisplayFormat(format);
    if (shownOnly) {
        set_show_only(e);
        e->setStyleSheet(kGrey);
    }
    BindField(e, field);
    return e;
}

TKWDBDateEdit *Tfrm_zdocument::DateField(QWidget *panel, const char *name, const QString &field)
{
    TKWDBDateEdit *e = date_edit(panel, name);
    BindField(e, field);
    return e;
}

QLabel *Tfrm_zdocument::FieldLabel(QWidget *panel, const QString &field)
{
    auto *l = new QLabel(panel);
    BindField(l, field);
    return l;
}

void Tfrm_zdocument::BindField(QWidget *control, const QString &field)
{
    // An empty field name gives a control that is never bound; the screen fills it itself.
    if (!field.isEmpty())
        m_bindings << TBinding{control, field};
}

QToolButton *Tfrm_zdocument::Button(QWidget *panel, const char *name, const QString &text,
                                    const std::function<void()> &onClick)
{
    auto *b = new QToolButton(panel);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    // guarded runs the handler inside the screen's error handling, so a raise from it does not
    // escape the click signal.
    connect(b, &QToolButton::clicked, this, guarded(this, onClick));
    return b;
}

QComboBox *Tfrm_zdocument::ChoiceBox(QWidget *panel, const char *name, const QStringList &items)
{
    auto *c = new QComboBox(panel);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// The handler runs when typing ends (Enter or loss of focus). Only spin boxes and line edits are
// accepted, and anything else raises at once.
void Tfrm_zdocument::OnLeave(QWidget *editor, const std::function<void()> &onLeave)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor))
        connect(spin, &QAbstractSpinBox::editingFinished, this, guarded(this, onLeave));
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        connect(line, &QLineEdit::editingFinished, this, guarded(this, onLeave));
    else
        raise_error(QStringLiteral("%1 is not a text or number editor").arg(editor->objectName()));
}

// Lays rows of cells on a grid, one cell per TCell starting at the column where the previous one
// ended, and chains the editors in the order they were given.
QGridLayout *Tfrm_zdocument::LayRows(QWidget *panel, const QList<TRow> &rows)
{
    auto *grid = new QGridLayout;
    QList<QWidget *> placed;
    QSet<int> editorColumns;  // columns in which an editor starts
    QSet<int> captionColumns; // columns in which a caption or label starts
    int row = 0;
    for (const TRow &cells : rows) {
        int column = 0;
        for (const TCell &cell : cells) {
            QWidget *w = cell.Widget;
            // A cell with no widget but a caption becomes a label; a cell with neither only takes
            // up its span.
            if (!w && !cell.Caption.isEmpty())
                w = new QLabel(cell.Caption, panel);
            else if (w && w->focusPolicy() != Qt::NoFocus)
                placed << w;
            if (w)
                grid->addWidget(w, row, column, 1, cell.Span);
            if (w)
                (qobject_cast<QLabel *>(w) ? captionColumns : editorColumns).insert(column);
            column += cell.Span;
        }
        ++row;
    }
    // A column of captions keeps to their text, beside their editors; the other columns share the width.
    for (int column = 0; column < grid->columnCount(); ++column)
        grid->setColumnStretch(
            column,
            column == 0 || (captionColumns.contains(column) && !editorColumns.contains(column)) ? 0 : 1);
    // A panel that already stacks layouts vertically gets the grid appended. Otherwise the grid
    // becomes the panel's layout, and a stretching row below the last row keeps the rows at the
    // top.
    if (auto *stacked = qobject_cast<QVBoxLayout *>(panel->layout())) {
        stacked->addLayout(grid);
    } else {
        grid->setRowStretch(row, 1);
        panel->setLayout(grid);
    }
    follow_page_order(placed);
    return grid;
}

QHBoxLayout *Tfrm_zdocument::LayLine(QWidget *panel, const TRow &cells)
{
    auto *line = new QHBoxLayout(panel);
    QList<QWidget *> placed;
    for (const TCell &cell : cells) {
        // Unlike LayRows, a cell without a widget always becomes a label, even when its caption is
        // empty.
        QWidget *w = cell.Widget ? cell.Widget : new QLabel(cell.Caption, panel);
        line->addWidget(w);
        if (w->focusPolicy() != Qt::NoFocus)
            placed << w;
    }
    line->addStretch(1);
    follow_page_order(placed);
    return line;
}

double Tfrm_zdocument::field_number(TdbOClientDataset *ds, const char *name)
{
    return ::field_number(*ds, name);
}

QString Tfrm_zdocument::field_trimmed(TdbOClientDataset *ds, const char *name)
{
    return ::field_trimmed(*ds, name);
}

void Tfrm_zdocument::set_field(TdbOClientDataset *ds, const char *name, const QVariant &value)
{
    ::set_field(*ds, name, value);
}

bool Tfrm_zdocument::is_editing(const TdbOClientDataset *ds)
{
    // True only in edit or insert state; a null dataset counts as not editing.
    return ds && (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert);
}

// Builds the frame every document shares: the number row, the list page with its four line buttons
// and grid, and the detail page with 确定 and 取消. Screens put their own editors on P_Master and
// P_Detail afterwards.
Tfrm_zdocument::Tfrm_zdocument(QWidget *parent)
    : Tfrm_zsimple(parent)
{
    btn_ok->setToolTip(QStringLiteral("Ctrl+Enter - 全部保存并关闭"));
    btn_exit->setToolTip(QStringLiteral("Esc - 全部取消并退出"));
    // Exit asks its own question and refuses while a line is open.
    disconnect(btn_exit, nullptr, this, nullptr);
    // Exit's inherited handler is removed first, so that a click runs only btn_exitClick and not
    // the base class's close as well.
    connect(btn_exit, &QToolButton::clicked, this, guarded(this, [this] { btn_exitClick(); }));

    auto *body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(2, 2, 2, 2);

    P_Master = new QFrame(body);
    P_Master->setObjectName(QStringLiteral("P_Master"));
    P_Master->setFrameShape(QFrame::StyledPanel);
    auto *numberRow = new QHBoxLayout;
    Edit_PREFIXID = new QLineEdit(P_Master);
    Edit_PREFIXID->setObjectName(QStringLiteral("Edit_PREFIXID"));
    // The prefix edit is never shown or typed in; Prepare_screen fills it from the definition and
    // binds it to the prefix field when the header has one.
    Edit_PREFIXID->setVisible(false);
    Edit_PREFIXID->setEnabled(false);
    lbl_VTXNO = new QLabel(QStringLiteral("编号"), P_Master);
    Edit_VTXNO = new QLineEdit(P_Master);
    Edit_VTXNO->setObjectName(QStringLiteral("Edit_VTXNO"));
    Edit_VTXNO->setEnabled(false);
    lbl_VTXNO->setBuddy(Edit_VTXNO);
    cb_Auto = new QCheckBox(QStringLiteral("自动产生编号 "), P_Master);
    cb_Auto->setObjectName(QStringLiteral("cb_Auto"));
    // Automatic numbering is the default; cb_AutoClick decides whether the number may be typed.
    cb_Auto->setChecked(true);
    cb_Auto->setVisible(false);
    numberRow->addWidget(Edit_PREFIXID);
    numberRow->addWidget(lbl_VTXNO);
    numberRow->addWidget(Edit_VTXNO);
    numberRow->addWidget(cb_Auto);
    numberRow->addStretch(1);
    auto *masterLayout = new QVBoxLayout(P_Master);
    masterLayout->setContentsMargins(4, 4, 4, 4);
    masterLayout->addLayout(numberRow);
    bodyLayout->addWidget(P_Master);
    connect(cb_Auto, &QCheckBox::clicked, this, guarded(this, [this] { cb_AutoClick(); }));

    PC_detail = new QTabWidget(body);
    PC_detail->setObjectName(QStringLiteral("PC_detail"));
    // Only the screen's own commands change pages: the tabs take no clicks and no keys (Ctrl+Tab, too,
    // would leave a line open behind the list and let F2/F3/F4 post it unchecked).
    PC_detail->tabBar()->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    PC_detail->tabBar()->setFocusPolicy(Qt::NoFocus);
    // The filter on the page control swallows its Ctrl page keys (see eventFilter).
    PC_detail->installEventFilter(this);

    tabLIST = new QWidget;
    tabLIST->setObjectName(QStringLiteral("tabLIST"));
    auto *listLayout = new QHBoxLayout(tabLIST);
    auto *buttons = new QVBoxLayout;
    // AddListButton inserts later buttons into this layout, so it is kept.
    m_listButtons = buttons;
    btn_detailnew = make_document_button(tabLIST, "btn_detailnew", QStringLiteral("新增"),
                                         QStringLiteral("F2 - 新增记录"));
    btn_detailedit = make_document_button(tabLIST, "btn_detailedit", QStringLiteral("修改"),
                                          QStringLiteral("F3 - 修改记录"));
    btn_detaildel = make_document_button(tabLIST, "btn_detaildel", QStringLiteral("删除"),
                                         QStringLiteral("F4 - 删除记录"));
    btn_DetailView = make_document_button(tabLIST, "btn_DetailView", QStringLiteral("浏览"),
                                          QStringLiteral("F6 - 浏览记录"));
    for (QToolButton *b : {btn_detailnew, btn_detailedit, btn_detaildel, btn_DetailView})
        buttons->addWidget(b);
    buttons->addStretch(1);
    grid_detail = new TKWDBGrid(tabLIST);
    grid_detail->setObjectName(QStringLiteral("grid_detail"));
    // The line grid only shows and selects whole rows; lines are changed through the detail page.
    grid_detail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_detail->setSelectionBehavior(QAbstractItemView::SelectRows);
    listLayout->addLayout(buttons);
    listLayout->addWidget(grid_detail, 1);
    PC_detail->addTab(tabLIST, QStringLiteral("列表"));

    tabDETAIL = new QWidget;
    tabDETAIL->setObjectName(QStringLiteral("tabDETAIL"));
    auto *detailLayout = new QVBoxLayout(tabDETAIL);
    P_Detail = new QFrame(tabDETAIL);
    P_Detail->setObjectName(QStringLiteral("P_Detail"));
    detailLayout->addWidget(P_Detail, 1);
    auto *okRow = new QHBoxLayout;
    okRow->addStretch(1);
    btn_detailok = make_document_button(tabDETAIL, "btn_detailok", QStringLiteral("确定"),
                                        QStringLiteral("Ctrl+Enter - 确定"));
    btn_detailcancel = make_document_button(tabDETAIL, "btn_detailcancel", QStringLiteral("取消"),
                                            QStringLiteral("Esc - 取消"));
    okRow->addWidget(btn_detailok);
    okRow->addWidget(btn_detailcancel);
    detailLayout->addLayout(okRow);
    PC_detail->addTab(tabDETAIL, QStringLiteral("明细"));
    bodyLayout->addWidget(PC_detail, 1);

    setClientBody(body);

    connect(btn_detailnew, &QToolButton::clicked, this, guarded(this, [this] { btn_detailnewClick(); }));
    connect(btn_detailedit, &QToolButton::clicked, this, guarded(this, [this] { btn_detaileditClick(); }));
    connect(btn_detaildel, &QToolButton::clicked, this, guarded(this, [this] { btn_detaildelClick(); }));
    connect(btn_DetailView, &QToolButton::clicked, this, guarded(this, [this] { btn_DetailViewClick(); }));
    connect(btn_detailok, &QToolButton::clicked, this, guarded(this, [this] { btn_detailokClick(); }));
    connect(btn_detailcancel, &QToolButton::clicked, this,
            guarded(this, [this] { btn_detailcancelClick(); }));
    // An outside page switch, while m_page is set and SetPage is not running, is turned back to
    // the page SetPage last chose.
    connect(PC_detail, &QTabWidget::currentChanged, this, [this](int) {
        if (!m_pageChanging && m_page && PC_detail->currentWidget() != m_page)
            SetPage(m_page);
    });
}

// Only a pointer to definition is kept, so the definition must outlive the screen.
Tfrm_zdocument::Tfrm_zdocument(const TDocumentDefinition &definition, QWidget *parent)
    : Tfrm_zdocument(parent)
{
    m_definition = &definition;
    if (!definition.NumberCaption.isEmpty())
        lbl_VTXNO->setText(definition.NumberCaption);
    // A document without a number of its own (a code list, a bill of materials) shows none.
    lbl_VTXNO->setVisible(!definition.NumberField.isEmpty());
    Edit_VTXNO->setVisible(!definition.NumberField.isEmpty());
    // The lookups are built before the deduction page and the import button, which rely on the
    // list buttons and panels already being in place.
    BuildLookups(definition);
    if (definition.Deduction.Sql)
        BuildDeductionPage(definition.Deduction);
    if (!definition.ImportSource.isEmpty()) {
        // The import button exists only for definitions that name an import source.
        btn_DaoRu = AddListButton("btn_DaoRu", QStringLiteral("导入"), definition.ImportHint);
        connect(btn_DaoRu, &QToolButton::clicked, this, guarded(this, [this] { btn_DaoRuClick(); }));
    }
}

void Tfrm_zdocument::ImportLines(const std::function<void()> &run)
{
    // Import runs only while the document is being edited and the list page is shown.
    if (!Editing() || DetailShown() || DeductionShown())
        return;
    // The focus is moved to the header's remark edit so the editor being typed in gives it up
    // before CommitEditors stores the editors' values.
    if (QWidget *remark = HeaderRemarkEdit(); remark && remark->isEnabled())
        remark->setFocus();
    CommitEditors();
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    const TDocumentDefinition &def = Definition();
    // A definition with a party field refuses to import before a party is chosen, and raises its
    // PartyMissingMessage.
    if (!def.PartyField.isEmpty() && field_trimmed(ds_qxh, def.PartyField.toLatin1().constData()).isEmpty())
        raise_error(def.PartyMissingMessage);
    // The guard refreshes the line buttons and actions after run, whether it returns or raises.
    const auto follow = qScopeGuard([this] {
        UpdateLineButtons();
        UpdateActions();
    });
    run();
}

void Tfrm_zdocument::btn_DaoRuClick()
{
    ImportLines([this] {
        const TDocumentDefinition &def = Definition();
        // The base MakeImportPicker returns nullptr, so a screen that sets ImportSource without
        // overriding it raises here.
        std::unique_ptr<Tfrm_zSelItem> picker = MakeImportPicker();
        if (!picker)
            raise_error(
                QStringLiteral("The document %1 has no picker for %2").arg(def.ProgramId, def.ImportSource));
        picker->ensureFormCreated();
        // The picker gets the document's key and the last line sequence number, so new lines can
        // be numbered on from there; ImportFinished passes the sequence back to the session.
        picker->KeyNo = field_trimmed(ds_qxh, def.KeyField.toLatin1().constData());
        picker->LineSeq = LastSeq();
        ImportStarting(*picker);
        picker->LoadSelItem();
        picker->exec();
        ImportFinished(*picker);
    });
}

// Adds the 扣数 list button and a hidden page showing, for the current line, the rows the session
// reads through the deduction SQL.
void Tfrm_zdocument::BuildDeductionPage(const TDocumentDeduction &deduction)
{
    btn_KSView = AddListButton("btn_KSView", QStringLiteral("扣数"), QStringLiteral("查看扣数明细"));
    Tab_KouShu = new QWidget;
    Tab_KouShu->setObjectName(QStringLiteral("Tab_KouShu"));
    auto *page = new QVBoxLayout(Tab_KouShu);
    auto *title = new QHBoxLayout;
    lbl_KSISEQ = new QLabel(Tab_KouShu);
    lbl_KSItem = new QLabel(Tab_KouShu);
    lbl_KSQTY = new QLabel(Tab_KouShu);
    btn_KSCancel = make_document_button(Tab_KouShu, "btn_KSCancel", QStringLiteral("返回"), QString());
    const QString itemLookup = deduction.ItemLookup;
    const bool always = deduction.ItemReloadAlways;
    title->addWidget(new QLabel(QStringLiteral("序号"), Tab_KouShu));
    title->addWidget(lbl_KSISEQ);
    title->addWidget(new TClickLabel(QStringLiteral("物品"), Tab_KouShu, [this, itemLookup, always] {
        if (!FindLookup(itemLookup))
            return;
        // With ItemReloadAlways, clicking the caption reloads the item lookup even when it is
        // disabled; otherwise LabelClicked decides.
        always ? LoadLookup(itemLookup) : LabelClicked(itemLookup);
    }));
    title->addWidget(lbl_KSItem);
    title->addWidget(new QLabel(deduction.QtyCaption, Tab_KouShu));
    title->addWidget(lbl_KSQTY);
    title->addStretch(1);
    title->addWidget(btn_KSCancel);
    Grid_KouShu = new TKWDBGrid(Tab_KouShu);
    Grid_KouShu->setObjectName(deduction.GridName.isEmpty() ? QStringLiteral("Grid_KouShu")
                                                            : deduction.GridName);
    Grid_KouShu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page->addLayout(title);
    page->addWidget(Grid_KouShu, 1);
    PC_detail->addTab(Tab_KouShu, deduction.PageCaption);
    // The tab stays hidden; btn_KSViewClick shows the page through SetPage, and Prepare_screen
    // decides whether the tab is visible.
    PC_detail->setTabVisible(PC_detail->indexOf(Tab_KouShu), false);
    DeductionList = new TdbOClientDataset(this);
    DeductionList->setObjectName(QStringLiteral("DeductionList"));
    connect(btn_KSView, &QToolButton::clicked, this, guarded(this, [this] { btn_KSViewClick(); }));
    connect(btn_KSCancel, &QToolButton::clicked, this, guarded(this, [this] { btn_KSCancelClick(); }));
}

bool Tfrm_zdocument::DeductionShown() const
{
    return Tab_KouShu && PC_detail->currentWidget() == Tab_KouShu;
}

void Tfrm_zdocument::btn_KSViewClick()
{
    const TDocumentDefinition &def = Definition();
    if (!Tab_KouShu || !def.Deduction.Sql)
        return;
    const QByteArray keyField = def.KeyField.toLatin1();
    // A current line with a key is needed; an empty or closed line list raises instead.
    if (!ds_qxl || !ds_qxl->Active() || ds_qxl->IsEmpty()
        || field_trimmed(ds_qxl, keyField.constData()).isEmpty())
        raise_error(QStringLiteral("错误:表格中没有数据可以查看扣数明细!"));
    TdbOClientDataset answer;
    Session().ReadDeduction(answer);
    // The grid is detached before the list is closed and refilled, so it never shows a closed
    // dataset; the answer is copied into DeductionList, which the screen owns.
    Grid_KouShu->setDataSet(nullptr);
    DeductionList->Close();
    DeductionList->CopyFrom(answer);
    Grid_KouShu->setDataSet(DeductionList);
    // The layers' purchase prices are shown only to those who may see prices.
    setup_grid_columns(Grid_KouShu, AmountRight ? def.Deduction.PricedTitles : def.Deduction.Titles,
                       AmountRight ? def.Deduction.PricedColumns : def.Deduction.Columns,
                       QStringLiteral("vseq"));
    lbl_KSISEQ->setText(field_trimmed(ds_qxl, def.LineSeqField.toLatin1().constData()));
    lbl_KSItem->setText(field_trimmed(ds_qxl, "ITEMNO") + QLatin1Char(' ')
                        + field_trimmed(ds_qxl, "ITEMCNAME"));
    // The quantity is formatted to at most four decimals: 1234.5 shows as "1,234.5".
    lbl_KSQTY->setText(format_float(QStringLiteral("#,##0.####"),
                                    field_number(ds_qxl, def.Deduction.QtyField.toLatin1().constData())));
    SetPage(Tab_KouShu);
    UpdateActions();
}

void Tfrm_zdocument::btn_KSCancelClick()
{
    if (!Tab_KouShu)
        return;
    Grid_KouShu->setDataSet(nullptr);
    DeductionList->Close();
    ShowList();
}

std::unique_ptr<Tfrm_zSelItem> Tfrm_zdocument::MakeImportPicker()
{
    // The default is no picker; screens with an import override this.
    return nullptr;
}

void Tfrm_zdocument::ImportFinished(Tfrm_zSelItem &picker)
{
    Session().RowsImported(picker.LineSeq);
}

Tfrm_zdocument::~Tfrm_zdocument() = default;

// A screen built without a definition raises on first use, naming itself.
const TDocumentDefinition &Tfrm_zdocument::Definition() const
{
    if (!m_definition)
        raise_error(QStringLiteral("The document screen %1 has no definition").arg(objectName()));
    return *m_definition;
}

void Tfrm_zdocument::BuildLookups(const TDocumentDefinition &definition)
{
    // The party lookup is added first, so m_lookups.last() right after it is the party's entry.
    if (!definition.PartyField.isEmpty() && !definition.PartyList.Sql.isEmpty()) {
        TDocumentLookup party = definition.PartyList;
        party.Field = definition.PartyField;
        party.OnLines = false;
        // A party list with no row count set shows 20 rows.
        if (party.VisibleRows == 0)
            party.VisibleRows = 20;
        if (!definition.PartyNameField.isEmpty()) {
            // Picking a party copies list column 1 into the party name field as text.
            party.Fills = {{definition.PartyNameField, 1, false}};
            m_partyName = line_edit(P_Master, "Edit_party");
            // The object name given in line_edit is replaced by Edit_ followed by the name field.
            m_partyName->setObjectName(QStringLiteral("Edit_") + definition.PartyNameField);
            set_show_only(m_partyName);
        }
        AddLookup(party);
        m_partyLabel = m_lookups.last().Label;
        m_partyLookup = m_lookups.last().Box;
    }
    for (const TDocumentLookup &lookup : definition.Lookups)
        AddLookup(lookup);
}

// The name defaults to the field, so lookups are found by field unless they are named otherwise. A
// lookup with OnLines is placed on P_Detail and fills ds_qxl, the others P_Master and ds_qxh.
void Tfrm_zdocument::AddLookup(const TDocumentLookup &lookup)
{
    TBuiltLookup built;
    built.Def = lookup;
    if (built.Def.Name.isEmpty())
        built.Def.Name = lookup.Field;
    const QString name = built.Def.Name;
    QWidget *panel = lookup.OnLines ? static_cast<QWidget *>(P_Detail) : static_cast<QWidget *>(P_Master);
    built.Label = new TClickLabel(lookup.Caption, panel, [this, name] { LabelClicked(name); });
    built.Box = new TDocLookup(panel);
    built.Box->setObjectName(QStringLiteral("Lookup_") + name);
    if (lookup.VisibleRows > 0)
        built.Box->setMaxVisibleItems(lookup.VisibleRows);
    if (!lookup.Columns.isEmpty()) {
        QList<TLookupColumn> columns;
        for (const TDocumentColumn &c : lookup.Columns)
            columns << TLookupColumn{c.Field, c.Title, c.Width};
        built.Box->SetListColumns(columns);
    }
    if (!lookup.NameFields.isEmpty())
        built.Box->SetNameFields(lookup.NameFields);
    // On a pick, each fill copies a list column into its field, as a double when Number is set and
    // as text otherwise. A header pick then reloads the lookups that depend on the header.
    built.Box->OnPicked = [this, name] {
        const TBuiltLookup *l = FindLookup(name);
        if (!l)
            return;
        TdbOClientDataset *record = l->Def.OnLines ? ds_qxl : ds_qxh;
        for (const TDocumentFill &fill : l->Def.Fills) {
            const QVariant value = l->Box->ListValue(fill.ListColumn);
            ::set_field(*record, fill.Field.toLatin1().constData(),
                        fill.Number ? QVariant(value.toDouble()) : QVariant(value.toString()));
        }
        // Read before LookupPicked, so that no test goes through l once the override has run.
        const bool header = !l->Def.OnLines;
        LookupPicked(name);
        if (header)
            FollowHeader();
    };
    m_lookups << built;
}

void Tfrm_zdocument::LabelClicked(const QString &name)
{
    const TBuiltLookup *l = FindLookup(name);
    // A disabled lookup reloads only when its definition allows it.
    if (l && (l->Def.ReloadWhenDisabled || l->Box->isEnabled()))
        LoadLookup(name);
}

void Tfrm_zdocument::FollowHeader()
{
    // Only lookups whose SQL is built from the header reload, and only when that SQL differs from
    // what they last loaded, so an unchanged header costs no query.
    for (const TBuiltLookup &l : std::as_const(m_lookups))
        if (l.Def.HeaderSql && ds_qxh && ds_qxh->Active() && l.Def.HeaderSql(*ds_qxh) != l.LoadedSql)
            LoadLookup(l.Def.Name);
}

const Tfrm_zdocument::TBuiltLookup *Tfrm_zdocument::FindLookup(const QString &name) const
{
    // The match is case-insensitive and the first one wins; the pointer stays valid only while
    // m_lookups is unchanged.
    for (const TBuiltLookup &l : m_lookups)
        if (l.Def.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

TDocLookup *Tfrm_zdocument::LookupBox(const QString &name) const
{
    const TBuiltLookup *l = FindLookup(name);
    return l ? l->Box : nullptr;
}

QLabel *Tfrm_zdocument::LookupLabel(const QString &name) const
{
    const TBuiltLookup *l = FindLookup(name);
    return l ? l->Label : nullptr;
}

void Tfrm_zdocument::LoadLookup(const QString &name)
{
    auto l = std::find_if(m_lookups.begin(), m_lookups.end(), [&name](const TBuiltLookup &b) {
        return b.Def.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (l == m_lookups.end())
        raise_error(QStringLiteral("The document screen has no lookup %1").arg(name));
    // A fixed-SQL lookup loads its list every time it is asked.
    if (!l->Def.HeaderSql) {
        l->Box->LoadList(dm_master1->client_connection, zdm_master->cds_query1, l->Def.Sql);
        return;
    }
    // A closed header or an empty built SQL clears the list instead. LoadedSql remembers the SQL,
    // so FollowHeader can tell when it changes.
    const QString sql = ds_qxh && ds_qxh->Active() ? l->Def.HeaderSql(*ds_qxh) : QString();
    l->LoadedSql = sql;
    if (sql.isEmpty())
        l->Box->ClearList();
    else
        l->Box->LoadList(dm_master1->client_connection, zdm_master->cds_query1, sql);
}

void Tfrm_zdocument::FormCreate()
{
    Tfrm_zsimple::FormCreate();
    if (const QString caption = Definition().NumberCaption; !caption.isEmpty())
        lbl_VTXNO->setText(caption);
    // Every lookup is loaded once when the form is created; header-dependent ones give an empty
    // list until the header is open.
    for (const TBuiltLookup &l : std::as_const(m_lookups))
        LoadLookup(l.Def.Name);
}

void Tfrm_zdocument::BindLookups()
{
    // The session's datasets exist only after Prepare_screen, so the lookups are bound from there.
    for (const TBuiltLookup &l : std::as_const(m_lookups))
        l.Box->setDataField(l.Def.OnLines ? ds_qxl : ds_qxh, l.Def.Field);
    if (m_partyName)
        bind_sized(m_partyName, ds_qxh, Definition().PartyNameField);
}

bool Tfrm_zdocument::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+PageUp/PageDown on the page control are eaten.
    // ShortcutOverride is caught too, so no shortcut acts on them first.
    if (watched == PC_detail
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        if (ctrl
            && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_PageUp
                || key->key() == Qt::Key_PageDown)) {
            event->accept();
            return true;
        }
    }
    return Tfrm_zsimple::eventFilter(watched, event);
}

void Tfrm_zdocument::SetPage(QWidget *page)
{
    // m_pageChanging keeps the currentChanged handler from fighting this switch.
    m_pageChanging = true;
    m_page = page;
    PC_detail->setCurrentWidget(page);
    m_pageChanging = false;
    if (page == tabDETAIL)
        LineButtonsAfterEditors();
    // The message line says the keys of the page shown.
    SetStatusText(0, page == tabDETAIL ? QStringLiteral("Ctrl+Enter 确定   Esc 取消   Tab 下一栏")
                                       : QStringLiteral("F2 新增   F3 修改   F4 删除   F6 浏览   "
                                                        "Ctrl+Enter 保存   Esc 退出"));
}

void Tfrm_zdocument::LineButtonsAfterEditors()
{
    // The line's editors are made by each screen after the line buttons: left alone, Tab from the last of
    // them would wrap round to the document's Save. The line's 确定 and 取消 follow the last editor.
    QWidget *last = nullptr;
    // Walks the whole focus chain from the screen back to itself, keeping the last Tab-focusable
    // widget inside P_Detail; widgets with a focus proxy are skipped.
    QWidget *w = this;
    do {
        w = w->nextInFocusChain();
        if (w != P_Detail && P_Detail->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy())
            last = w;
    } while (w && w != this);
    if (!last)
        return;
    setTabOrder(last, btn_detailok);
    setTabOrder(btn_detailok, btn_detailcancel);
}

TDocumentSession &Tfrm_zdocument::Session() const
{
    // Session raises before Prepare_screen; DetailSum, LastSeq and LineMode give 0 instead.
    if (!m_session)
        raise_error(QStringLiteral("The document screen is not prepared"));
    return *m_session;
}

double Tfrm_zdocument::DetailSum() const
{
    return m_session ? m_session->LineSum() : 0.0;
}

int Tfrm_zdocument::LastSeq() const
{
    return m_session ? m_session->LastSeq() : 0;
}

int Tfrm_zdocument::LineMode() const
{
    return m_session ? m_session->LineMode() : 0;
}

QToolButton *Tfrm_zdocument::AddListButton(const char *name, const QString &text, const QString &hint)
{
    QToolButton *b = make_document_button(tabLIST, name, text, hint);
    // under the last button, above the stretch; the import button stays the last
    const int importAt = btn_DaoRu ? m_listButtons->indexOf(btn_DaoRu) : -1;
    // With no import button the new button goes before the stretch: with four buttons and the
    // stretch, count()-1 is 4, just under 浏览.
    m_listButtons->insertWidget(importAt >= 0 ? importAt : m_listButtons->count() - 1, b);
    return b;
}

QString Tfrm_zdocument::SavedMessage(const QString &number) const
{
    QString text = m_definition ? m_definition->SavedMessage : QString();
    if (text.isEmpty())
        text = QStringLiteral("保存成功,编号是 [ %1 ] !");
    // Every "%1" in the text is replaced, so the number "0012" turns the default message into
    // "保存成功,编号是 [ 0012 ] !".
    return text.replace(QStringLiteral("%1"), number);
}

bool Tfrm_zdocument::DetailShown() const
{
    return PC_detail->currentWidget() == tabDETAIL;
}

void Tfrm_zdocument::ShowList()
{
    SetPage(tabLIST);
    UpdateActions();
}

void Tfrm_zdocument::ShowDetail()
{
    SetPage(tabDETAIL);
    UpdateActions();
}

QScopeGuard<std::function<void()>> Tfrm_zdocument::FocusBackUnlessDone()
{
    // Storing what was typed takes the focus from its editor. A command that ends with the screen still
    // open, its editor still there and nothing else given the focus (a refusal) gives it back, so the
    // clerk types on where he was, not nowhere.
    const QPointer<QWidget> typingIn = focusWidget();
    return QScopeGuard<std::function<void()>>([this, typingIn] {
        if (isVisible() && !focusWidget() && typingIn && typingIn->isVisible() && typingIn->isEnabled())
            typingIn->setFocus();
    });
}

void Tfrm_zdocument::CommitEditors()
{
    // The pending edit is posted first; then every control whose field link holds an unstored
    // change writes it into its record.
    postPendingEdit();
    for (QWidget *w : findChildren<QWidget *>()) {
        if (TFieldLink *link = field_link_of(w); link && link->isModified())
            link->updateRecord();
    }
}

void Tfrm_zdocument::UpdateLineButtons()
{
    const bool haveLine = ds_qxl && ds_qxl->Active() && !ds_qxl->IsEmpty();
    // Edit and delete are changed only while editing; in view mode Prepare_screen keeps them
    // disabled.
    if (Editing()) {
        btn_detailedit->setEnabled(haveLine);
        btn_detaildel->setEnabled(haveLine);
    }
    btn_DetailView->setEnabled(haveLine);
}

void Tfrm_zdocument::WriteSums()
{
    if (m_session)
        m_session->WriteSums();
}

void Tfrm_zdocument::Prepare_screen()
{
    // A copy is refused before anything is built.
    if (OpenMode == omCopy) {
        // Nothing is prepared for a copy; a half-prepared screen would save an empty document.
        raise_error(QStringLiteral("此单据不能复制, 请用 新增 录入新单据 !"));
    }
    const TDocumentDefinition &def = Definition();
    // AmountRight is read from the program's function key flags and decides whether amounts and
    // priced deduction columns show.
    AmountRight = has_right_flag(rvglobal1().PgmFunkey(), 12);
    ShowAmounts(AmountRight);
    Edit_PREFIXID->setText(def.Prefix);
    if (!def.NumberCaption.isEmpty())
        lbl_VTXNO->setText(def.NumberCaption);

    // The grid is detached before the old session is destroyed, so it never points at freed
    // datasets.
    grid_detail->setDataSet(nullptr);
    m_session.reset();
    m_session = std::make_unique<TDocumentSession>(def);
    ds_qxh = &m_session->Header();
    ds_qxl = &m_session->Lines();
    // Any mode other than new or edit opens the document for viewing.
    m_session->Open(OpenMode == omNew    ? TDocumentSession::omNew
                    : OpenMode == omEdit ? TDocumentSession::omEdit
                                         : TDocumentSession::omView,
                    KeyNo);

    BindLookups();
    // The number and the prefix where the header has them, then the screen's own editors.
    for (const auto &[edit, field] :
         {std::pair{Edit_VTXNO, def.NumberField}, std::pair{Edit_PREFIXID, def.PrefixField}})
        if (!field.isEmpty() && ds_qxh->FindField(field))
            bind_sized(edit, ds_qxh, field);
    // A recorded control is bound to the line dataset when it lies on P_Detail, and to the header
    // otherwise.
    for (const TBinding &b : std::as_const(m_bindings))
        if (b.Control)
            bind_sized(b.Control, P_Detail->isAncestorOf(b.Control) ? ds_qxl : ds_qxh, b.Field);
    // A screen makes its header's editors after the pages of lines: they come first in the tab order, as
    // they stand on the screen, and the first one that takes input has the focus when the screen opens.
    QList<QWidget *> header;
    // The header's Tab-focusable editors are collected in focus chain order, then chained one
    // after another starting from btn_exit.
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if (P_Master->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            header << w;
    QWidget *previous = btn_exit;
    for (QWidget *w : std::as_const(header))
        setTabOrder(std::exchange(previous, w), w);
    grid_detail->setDataSet(ds_qxl);
    if (!def.GridTitles.isEmpty())
        setup_grid_columns(grid_detail, def.GridTitles, def.GridColumns, def.LineSeqField.toLower());
    SetPage(tabLIST);

    if (btn_DaoRu)
        btn_DaoRu->setEnabled(Editing());
    if (Editing()) {
        UpdateLineButtons();
    } else {
        SetLineEditorsEnabled(false);
        P_Master->setEnabled(false);
        btn_detailnew->setEnabled(false);
        btn_detailedit->setEnabled(false);
        btn_detaildel->setEnabled(false);
        SetViewMode();
        UpdateLineButtons();
    }
    // Header-dependent lookups load here, now that the header is open.
    FollowHeader();
    // With SupervisorOnly set, only the user code SUPERVISOR, in any case, sees the deduction
    // button and tab.
    if (Tab_KouShu) {
        // The deduction rows of some documents are the supervisor's alone.
        const bool shown =
            !def.Deduction.SupervisorOnly
            || rvglobal1().UserCode().trimmed().compare(QLatin1String("SUPERVISOR"), Qt::CaseInsensitive)
                   == 0;
        btn_KSView->setVisible(shown);
        PC_detail->setTabVisible(PC_detail->indexOf(Tab_KouShu), shown);
    }
    UpdateActions();
    // The first header editor that is enabled and visible takes the focus; a screen whose header
    // has none leaves the focus where it was.
    for (QWidget *w : std::as_const(header))
        if (w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus();
            break;
        }
}

void Tfrm_zdocument::cb_AutoClick()
{
    // The check box counts only for a new document; the number of a saved one stays as it is.
    if (OpenMode != omNew)
        return;
    const bool typed = !cb_Auto->isChecked();
    Edit_VTXNO->setEnabled(typed);
    Edit_VTXNO->setStyleSheet(typed ? kWhite : kGrey);
}

void Tfrm_zdocument::btn_detailnewClick()
{
    if (!Editing())
        return;
    // Typed values are stored and the header-dependent lookups refreshed before the session opens
    // a line, so the new line sees the current header.
    CommitEditors();
    FollowHeader();
    Session().NewLine();
    // A line the session refuses to open leaves the list page in place.
    if (!Session().LineOpen())
        return;
    ShowDetail();
    SetLineEditorsEnabled(true);
    FocusFirstLineEditor();
}

void Tfrm_zdocument::btn_detaileditClick()
{
    if (!Editing() || ds_qxl->IsEmpty())
        return;
    CommitEditors();
    FollowHeader();
    Session().EditLine();
    if (!Session().LineOpen())
        return;
    ShowDetail();
    SetLineEditorsEnabled(true);
    // LineEditStarted runs in place of FocusFirstLineEditor for an existing line.
    LineEditStarted();
}

void Tfrm_zdocument::btn_DetailViewClick()
{
    if (ds_qxl->IsEmpty())
        return;
    // Viewing opens the line with its editors disabled; 确定 and 取消 both only cancel it.
    Session().ViewLine();
    SetLineEditorsEnabled(false);
    ShowDetail();
}

void Tfrm_zdocument::btn_detaildelClick()
{
    if (!Editing() || ds_qxl->IsEmpty())
        return;
    // Anything but Yes to the question leaves the line in place.
    if (show_message_kind(QStringLiteral("你确定要删除当前记录吗?"), mkConfirmation) != mrYes)
        return;
    Session().DeleteLine();
    UpdateLineButtons();
    UpdateActions();
}

void Tfrm_zdocument::btn_detailcancelClick()
{
    // Cancel works without a session too, and always returns to the list.
    if (m_session)
        m_session->CancelLine();
    ShowList();
    UpdateLineButtons();
}

void Tfrm_zdocument::btn_detailokClick()
{
    // Outside editing, or with no line open, 确定 only closes the page.
    if (!Editing() || !Session().LineOpen()) {
        if (m_session)
            m_session->CancelLine(); // a viewed line: nothing to keep
        ShowList();
        return;
    }
    const auto focusBack = FocusBackUnlessDone(); // a refused line stays open to be put right
    if (QWidget *remark = HeaderRemarkEdit(); remark && remark->isEnabled())
        remark->setFocus();
    CommitEditors();
    try {
        Session().ConfirmLine();
    } catch (const AppError &e) {
        // A check that dropped the line (a duplicate) leaves nothing to finish on the detail page; a line
        // left open is put right where the message points.
        if (!Session().LineOpen()) {
            ShowList();
            UpdateLineButtons();
        } else if (QWidget *editor = editor_named_in(P_Detail, e.message())) {
            editor->setFocus(Qt::OtherFocusReason);
        }
        throw;
    } catch (...) {
        if (!Session().LineOpen()) {
            ShowList();
            UpdateLineButtons();
        }
        throw;
    }
    ShowList();
    UpdateLineButtons();
}

void Tfrm_zdocument::btn_exitClick()
{
    // Exit is refused while a line is open on the detail page.
    if (DetailShown())
        raise_error(kFinishLineFirst);
    if (ask_yes_cancel(QStringLiteral("你确定要关闭窗口吗?"), true) != mrYes)
        return;
    // Once the answer is Yes, the session is closed before the window closes.
    if (m_session)
        m_session->Close();
    close();
}

void Tfrm_zdocument::btn_okClick()
{
    const auto focusBack = FocusBackUnlessDone(); // a save not done: the question answered No, or refused
    // Typed values are stored even when only viewing, before the screen closes.
    CommitEditors();
    if (!Editing()) {
        close();
        return;
    }
    Tfrm_zsimple::btn_okClick(); // the question; any answer but Yes ends here silently
    // Stored again after the question, in case values changed while it was shown.
    CommitEditors();
    if (DetailShown())
        raise_error(kFinishLineFirst);

    // A typed number is used only when a new document has cb_Auto unchecked; an edited document
    // keeps its own.
    const bool autoNumber = OpenMode == omNew && cb_Auto->isChecked();
    QString number;
    try {
        SaveDocument(Edit_VTXNO->text(), autoNumber, &number);
    } catch (const AppError &e) {
        // A refused save puts the clerk in the header field the message names.
        if (QWidget *editor = editor_named_in(P_Master, e.message()))
            editor->setFocus(Qt::OtherFocusReason);
        throw;
    }
    // A new document hands its key to the list that opened it, which then shows it.
    if (OpenMode == omNew || OpenMode == omCopy)
        KeyNo = field_trimmed(ds_qxh, Definition().KeyField.toLatin1().constData());
    if (autoNumber)
        show_message_kind(SavedMessage(number), mkInformation);
    close();
}

void Tfrm_zdocument::SaveDocument(const QString &typedNumber, bool autoNumber, QString *number)
{
    // The request waits in an event loop: no click or key may reach the screen meanwhile.
    m_saving = true;
    setEnabled(false);
    // The guard re-enables the screen and clears m_saving whether Save returns or raises.
    auto restore = qScopeGuard([this] {
        setEnabled(true);
        m_saving = false;
    });
    BusyCursor busy;
    *number = Session().Save(autoNumber, typedNumber, lbl_VTXNO->text());
    if (OpenMode == omNew)
        Edit_VTXNO->setText(*number);
}

void Tfrm_zdocument::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // While saving, every key is dropped.
    if (m_saving) {
        key = 0;
        return;
    }
    if (DeductionShown()) {
        // The deduction page is left only by 返回 (or Esc); no line command and no save runs behind it.
        if (key == Qt::Key_Escape)
            btn_KSCancelClick();
        // Only the keys listed are consumed; others reach the deduction grid.
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2
            || key == Qt::Key_F3 || key == Qt::Key_F4 || key == Qt::Key_F6)
            key = 0;
        return;
    }
    const bool detail = DetailShown();
    if (key == Qt::Key_Escape) {
        key = 0;
        detail ? btn_detailcancelClick() : btn_exitClick();
        return;
    }
    // Ctrl+Enter confirms the line on the detail page and saves the document on the list page, and
    // only when the matching button is enabled.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (shift & Qt::ControlModifier)) {
        key = 0;
        if (detail) {
            if (btn_detailok->isEnabled()) {
                // The pending edit is posted first, so the value being typed is part of what gets
                // confirmed or saved.
                postPendingEdit();
                btn_detailokClick();
            }
        } else if (btn_ok->isEnabled()) {
            postPendingEdit();
            btn_okClick();
        }
        return;
    }
    if (key == Qt::Key_F2 || key == Qt::Key_F3 || key == Qt::Key_F4 || key == Qt::Key_F6) {
        const int pressed = key;
        key = 0;
        // F2, F3, F4 and F6 are consumed on the detail page too, but run nothing there.
        if (detail)
            return;
        if (pressed == Qt::Key_F2 && btn_detailnew->isEnabled())
            btn_detailnewClick();
        else if (pressed == Qt::Key_F3 && btn_detailedit->isEnabled())
            btn_detaileditClick();
        else if (pressed == Qt::Key_F4 && btn_detaildel->isEnabled())
            btn_detaildelClick();
        else if (pressed == Qt::Key_F6 && btn_DetailView->isEnabled())
            btn_DetailViewClick();
        return;
    }
    // Every other key goes on to the base screen's function keys.
    FunctionKeyDown(key);
}

void Tfrm_zdocument::FormClose(QCloseEvent *event)
{
    // Both grids are detached and the deduction list closed before the session closes, so no grid
    // holds a dataset that is being closed.
    grid_detail->setDataSet(nullptr);
    if (Grid_KouShu) {
        Grid_KouShu->setDataSet(nullptr);
        DeductionList->Close();
    }
    if (m_session)
        m_session->Close();
    Tfrm_zsimple::FormClose(event);
}

#include "moc_zdocument.cpp"

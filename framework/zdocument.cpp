#include "framework/zdocument.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/rights.h"
#include "dataaccess/routines/sql_builders.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/dm/zdm_master.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"

#include <QCheckBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kFinishLineFirst = QStringLiteral("请先 确定 或 取消 明细操作 !");

QToolButton *make_button(QWidget *parent, const char *name, const QString &text, const QString &hint)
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
const QString Tfrm_zdocument::kGrey = QStringLiteral("background: #d4d0c8;");
const QString Tfrm_zdocument::kWhite = QStringLiteral("background: white;");

TClickLabel::TClickLabel(const QString &text, QWidget *parent, std::function<void()> onClick)
    : QLabel(text, parent), m_onClick(std::move(onClick))
{
    setStyleSheet(QStringLiteral("color: blue;"));
    setCursor(Qt::PointingHandCursor);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    run_guarded(m_onClick);
}

QLineEdit *Tfrm_zdocument::line_edit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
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

double Tfrm_zdocument::field_float(TdbOClientDataset *ds, const char *name)
{
    return ds->FieldByName(QString::fromLatin1(name))->asFloat();
}

QString Tfrm_zdocument::field_text(TdbOClientDataset *ds, const char *name)
{
    return ds->FieldByName(QString::fromLatin1(name))->asString().trimmed();
}

void Tfrm_zdocument::set_field(TdbOClientDataset *ds, const char *name, const QVariant &value)
{
    ds->FieldByName(QString::fromLatin1(name))->setValue(value);
}

bool Tfrm_zdocument::is_editing(const TdbOClientDataset *ds)
{
    return ds && (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert);
}

Tfrm_zdocument::Tfrm_zdocument(QWidget *parent) : Tfrm_zsimple(parent)
{
    btn_ok->setToolTip(QStringLiteral("Ctrl+Enter - 全部保存并关闭"));
    btn_exit->setToolTip(QStringLiteral("Esc - 全部取消并退出"));
    // Exit asks its own question and refuses while a line is open.
    disconnect(btn_exit, nullptr, this, nullptr);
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
    Edit_PREFIXID->setVisible(false);
    Edit_PREFIXID->setEnabled(false);
    lbl_VTXNO = new QLabel(QStringLiteral("编号"), P_Master);
    Edit_VTXNO = new QLineEdit(P_Master);
    Edit_VTXNO->setObjectName(QStringLiteral("Edit_VTXNO"));
    Edit_VTXNO->setEnabled(false);
    lbl_VTXNO->setBuddy(Edit_VTXNO);
    cb_Auto = new QCheckBox(QStringLiteral("自动产生编号 "), P_Master);
    cb_Auto->setObjectName(QStringLiteral("cb_Auto"));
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
    // Only the screen's own commands change pages: the tabs take no clicks and no keys.
    PC_detail->tabBar()->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    PC_detail->tabBar()->setFocusPolicy(Qt::NoFocus);

    tabLIST = new QWidget;
    tabLIST->setObjectName(QStringLiteral("tabLIST"));
    auto *listLayout = new QHBoxLayout(tabLIST);
    auto *buttons = new QVBoxLayout;
    m_listButtons = buttons;
    btn_detailnew = make_button(tabLIST, "btn_detailnew", QStringLiteral("新增"), QStringLiteral("F2 - 新增记录"));
    btn_detailedit = make_button(tabLIST, "btn_detailedit", QStringLiteral("修改"), QStringLiteral("F3 - 修改记录"));
    btn_detaildel = make_button(tabLIST, "btn_detaildel", QStringLiteral("删除"), QStringLiteral("F4 - 删除记录"));
    btn_DetailView = make_button(tabLIST, "btn_DetailView", QStringLiteral("浏览"), QStringLiteral("F6 - 浏览记录"));
    for (QToolButton *b : {btn_detailnew, btn_detailedit, btn_detaildel, btn_DetailView})
        buttons->addWidget(b);
    buttons->addStretch(1);
    grid_detail = new TKWDBGrid(tabLIST);
    grid_detail->setObjectName(QStringLiteral("grid_detail"));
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
    btn_detailok = make_button(tabDETAIL, "btn_detailok", QStringLiteral("确定"), QStringLiteral("Ctrl+Enter - 确定"));
    btn_detailcancel = make_button(tabDETAIL, "btn_detailcancel", QStringLiteral("取消"), QStringLiteral("Esc - 取消"));
    okRow->addWidget(btn_detailok);
    okRow->addWidget(btn_detailcancel);
    detailLayout->addLayout(okRow);
    PC_detail->addTab(tabDETAIL, QStringLiteral("明细"));
    bodyLayout->addWidget(PC_detail, 1);

    QWidget *area = clientArea();
    if (!area->layout()) {
        auto *areaLayout = new QVBoxLayout(area);
        areaLayout->setContentsMargins(0, 0, 0, 0);
    }
    body->setParent(area);
    area->layout()->addWidget(body);

    connect(btn_detailnew, &QToolButton::clicked, this, guarded(this, [this] { btn_detailnewClick(); }));
    connect(btn_detailedit, &QToolButton::clicked, this, guarded(this, [this] { btn_detaileditClick(); }));
    connect(btn_detaildel, &QToolButton::clicked, this, guarded(this, [this] { btn_detaildelClick(); }));
    connect(btn_DetailView, &QToolButton::clicked, this, guarded(this, [this] { btn_DetailViewClick(); }));
    connect(btn_detailok, &QToolButton::clicked, this, guarded(this, [this] { btn_detailokClick(); }));
    connect(btn_detailcancel, &QToolButton::clicked, this, guarded(this, [this] { btn_detailcancelClick(); }));
}

Tfrm_zdocument::~Tfrm_zdocument() = default;

QToolButton *Tfrm_zdocument::AddListButton(const char *name, const QString &text, const QString &hint)
{
    QToolButton *b = make_button(tabLIST, name, text, hint);
    // under the last button, above the stretch
    m_listButtons->insertWidget(m_listButtons->count() - 1, b);
    return b;
}

QString Tfrm_zdocument::SavedMessage(const QString &number) const
{
    return QStringLiteral("保存成功,编号是 [ ") + number + QStringLiteral(" ] !");
}

bool Tfrm_zdocument::DetailShown() const
{
    return PC_detail->currentWidget() == tabDETAIL;
}

void Tfrm_zdocument::ShowList()
{
    PC_detail->setCurrentWidget(tabLIST);
    UpdateActions();
}

void Tfrm_zdocument::ShowDetail()
{
    PC_detail->setCurrentWidget(tabDETAIL);
    UpdateActions();
}

void Tfrm_zdocument::CommitEditors()
{
    postPendingEdit();
    for (QWidget *w : findChildren<QWidget *>()) {
        if (TFieldLink *link = field_link_of(w); link && link->isModified())
            link->updateRecord();
    }
}

void Tfrm_zdocument::UpdateLineButtons()
{
    const bool haveLine = ds_qxl && ds_qxl->Active() && !ds_qxl->IsEmpty();
    if (Editing()) {
        btn_detailedit->setEnabled(haveLine);
        btn_detaildel->setEnabled(haveLine);
    }
    btn_DetailView->setEnabled(haveLine);
}

void Tfrm_zdocument::WriteSums()
{
    TDataField *sum = ds_qxh->FindField(QStringLiteral("DTLSUMAMT"));
    TDataField *other = ds_qxh->FindField(QStringLiteral("OTAMT"));
    TDataField *all = ds_qxh->FindField(QStringLiteral("ALLAMT"));
    if (sum)
        sum->setAsFloat(DetailSum);
    if (all)
        all->setAsFloat(DetailSum + (other ? other->asFloat() : 0.0));
}

void Tfrm_zdocument::Prepare_screen()
{
    if (OpenMode == omCopy) {
        // Nothing is prepared for a copy; a half-prepared screen would save an empty document.
        raise_error(QStringLiteral("此单据不能复制, 请用 新增 录入新单据 !"));
    }
    AmountRight = has_right_flag(rvglobal1().PgmFunkey(), 12);
    ShowAmounts(AmountRight);
    LastLineUser.clear();
    DetailSum = 0;
    OldLineAmount = 0;
    LastSeq = 0;
    LineMode = lmNone;
    m_drawnNumber.clear();
    Edit_PREFIXID->setText(DocPrefix());

    BindDataSets();
    ds_qxh->Close();
    ds_qxl->Close();
    for (TdbOClientDataset *ds : {ds_qxh, ds_qxl}) {
        ds->CancelUpdates();
        ds->setCachedUpdates(Editing());
    }

    if (OpenMode == omNew) {
        ds_qxh->setFilter(QStringLiteral("1=0"));
        ds_qxh->Open();
        ds_qxh->Append();
        ds_qxh->FieldByName(QStringLiteral("KEYNO"))->setAsString(next_key_no(QStringLiteral("genno")));
        ds_qxh->FieldByName(QStringLiteral("PREFIXID"))->setAsString(DocPrefix());
        ds_qxh->FieldByName(QStringLiteral("BOOKDATE"))->setAsDateTime(QDateTime(QDate::currentDate(), QTime()));
        for (const char *f : {"DTLSUMAMT", "OTAMT", "ALLAMT", "PAIDAMT"})
            if (TDataField *field = ds_qxh->FindField(QString::fromLatin1(f)))
                field->setAsFloat(0);
        ds_qxh->FieldByName(QStringLiteral("STATUS"))->setAsString(QStringLiteral("O"));
        if (TDataField *remark = ds_qxh->FindField(QStringLiteral("REMARK")))
            remark->setAsString(QString());
        NewHeaderValues();
        DetailSum = 0;
    } else {
        ds_qxh->setFilter(QStringLiteral("keyno=") + quoted_str(KeyNo));
        ds_qxh->Open();
        if (ds_qxh->IsEmpty())
            raise_error(QStringLiteral("错误:找不到此单据 !"));
        if (TDataField *sum = ds_qxh->FindField(QStringLiteral("DTLSUMAMT")))
            DetailSum = sum->asFloat();
        if (OpenMode == omEdit)
            ds_qxh->Edit();
    }

    ds_qxl->setOrderBy(QStringLiteral("iseq"));
    ds_qxl->setFilter(QStringLiteral("keyno=")
                      + quoted_str(ds_qxh->FieldByName(QStringLiteral("KEYNO"))->asString()));
    ds_qxl->Open();

    BindControls();
    grid_detail->setDataSet(ds_qxl);
    SetGridColumns();
    PC_detail->setCurrentWidget(tabLIST);

    if (Editing()) {
        LastSeq = 0;
        if (!ds_qxl->IsEmpty()) {
            ds_qxl->Last();
            LastSeq = ds_qxl->FieldByName(QStringLiteral("ISEQ"))->asInteger();
            ds_qxl->First();
        }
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
    UpdateActions();
}

void Tfrm_zdocument::cb_AutoClick()
{
    if (OpenMode != omNew)
        return;
    const bool typed = !cb_Auto->isChecked();
    Edit_VTXNO->setEnabled(typed);
    Edit_VTXNO->setStyleSheet(typed ? QStringLiteral("background: white;") : QStringLiteral("background: #d4d0c8;"));
}

void Tfrm_zdocument::btn_detailnewClick()
{
    if (!Editing())
        return;
    CommitEditors();
    CheckLineAllowed();
    ds_qxl->Append();
    ++LastSeq;
    ds_qxl->FieldByName(QStringLiteral("ISEQ"))->setAsInteger(LastSeq);
    ds_qxl->FieldByName(QStringLiteral("KEYNO"))->setAsString(ds_qxh->FieldByName(QStringLiteral("KEYNO"))->asString());
    NewLineValues();
    ShowDetail();
    SetLineEditorsEnabled(true);
    FocusFirstLineEditor();
    LineMode = lmNew;
}

void Tfrm_zdocument::btn_detaileditClick()
{
    if (!Editing() || ds_qxl->IsEmpty())
        return;
    CommitEditors();
    CheckLineAllowed();
    ds_qxl->Edit();
    OldLineAmount = ds_qxl->FieldByName(LineAmountField())->asFloat();
    ShowDetail();
    SetLineEditorsEnabled(true);
    LineEditStarted();
    LineMode = lmEdit;
}

void Tfrm_zdocument::btn_DetailViewClick()
{
    if (ds_qxl->IsEmpty())
        return;
    SetLineEditorsEnabled(false);
    ShowDetail();
    LineMode = lmView;
}

void Tfrm_zdocument::btn_detaildelClick()
{
    if (!Editing() || ds_qxl->IsEmpty())
        return;
    auto mark = qScopeGuard([this] { LineMode = lmDeleted; });
    if (show_message_kind(QStringLiteral("你确定要删除当前记录吗?"), mkConfirmation) != mrYes)
        return;
    CheckDeleteLine();
    const double amount = ds_qxl->FieldByName(LineAmountField())->asFloat();
    const int seq = ds_qxl->FieldByName(QStringLiteral("ISEQ"))->asInteger();
    ds_qxl->Delete();
    // The sums follow only once the line is really gone from the cache.
    DetailSum -= amount;
    WriteSums();
    if (seq == LastSeq)
        --LastSeq;
    UpdateLineButtons();
    UpdateActions();
}

void Tfrm_zdocument::btn_detailcancelClick()
{
    if (Editing() && LineMode != lmView) {
        if (LineMode == lmNew && ds_qxl->State() == TDataSetState::dsInsert)
            --LastSeq;
        // Only the open line is dropped: lines confirmed or deleted before stay in the cache, in
        // agreement with the running sum.
        if (is_editing(ds_qxl))
            ds_qxl->Cancel();
    }
    ShowList();
    UpdateLineButtons();
}

void Tfrm_zdocument::btn_detailokClick()
{
    if (!Editing() || LineMode == lmView) {
        ShowList();
        return;
    }
    if (QWidget *remark = HeaderRemarkEdit(); remark && remark->isEnabled())
        remark->setFocus();
    CommitEditors();
    if (!is_editing(ds_qxl))
        return;
    CheckLine();
    const double amount = ds_qxl->FieldByName(LineAmountField())->asFloat();
    double newSum = DetailSum;
    if (LineMode == lmNew) {
        ds_qxl->FieldByName(QStringLiteral("SOURCENO"))->setAsString(next_key_no(QStringLiteral("genno")));
        newSum += amount;
    } else if (LineMode == lmEdit) {
        newSum = DetailSum - OldLineAmount + amount;
    }
    LineConfirming();
    ds_qxl->Post();
    // Sum and header change only once the line is in the cache, so that both always agree.
    DetailSum = newSum;
    WriteSums();
    ShowList();
    UpdateLineButtons();
}

void Tfrm_zdocument::btn_exitClick()
{
    if (DetailShown())
        raise_error(kFinishLineFirst);
    if (show_message_kind(QStringLiteral("你确定要关闭窗口吗?"), mkConfirmation) != mrYes)
        return;
    if (is_editing(ds_qxh))
        ds_qxh->Cancel();
    if (is_editing(ds_qxl))
        ds_qxl->Cancel();
    close();
}

void Tfrm_zdocument::btn_okClick()
{
    CommitEditors();
    if (!Editing()) {
        close();
        return;
    }
    Tfrm_zsimple::btn_okClick(); // the question; any answer but Yes ends here silently
    CommitEditors();
    if (DetailShown())
        raise_error(kFinishLineFirst);
    CheckHeader();

    QString number;
    const bool autoNumber = cb_Auto->isChecked();
    if (OpenMode == omNew) {
        if (autoNumber) {
            // A save that failed after drawing its number keeps it: a retry draws no second one.
            if (m_drawnNumber.isEmpty())
                m_drawnNumber = new_document_no(FormID(), Edit_PREFIXID->text(), QDate::currentDate());
            Edit_VTXNO->setText(m_drawnNumber);
        }
        number = Edit_VTXNO->text().trimmed();
        if (!autoNumber) {
            if (number.isEmpty())
                raise_error(lbl_VTXNO->text() + QStringLiteral("不能为空!"));
            const QString keyNo = ds_qxh->FieldByName(QStringLiteral("KEYNO"))->asString();
            run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), zdm_master->cds_query1,
                             NumberExistsSql(keyNo, number));
            const bool exists = !zdm_master->cds_query1->IsEmpty();
            zdm_master->cds_query1->Close();
            if (exists)
                raise_error(lbl_VTXNO->text() + QStringLiteral(" [") + number + QStringLiteral("] 已经存在,不能重复 !"));
        }
        ds_qxh->FieldByName(QStringLiteral("VTXNO"))->setAsString(number);
    }

    SaveDocument();

    if (OpenMode == omNew && autoNumber)
        show_message_kind(SavedMessage(number), mkInformation);
    close();
}

void store_document(TdbOClientDataset &header, TdbOClientDataset &lines)
{
    // The header's row goes with the lines' queue in one request: the database stores both or neither.
    if (header.BeforePost)
        header.BeforePost(header);
    else
        stamp_audit_fields(header);
    QStringList statements;
    const QString headerSql = header.State() == TDataSetState::dsInsert ? header.BuildInsertSQL()
                                                                       : header.BuildUpdateSQL();
    if (!headerSql.isEmpty())
        statements << headerSql;
    statements << lines.PendingStatements();
    if (statements.isEmpty())
        return;

    TdbOClientDataset request;
    request.setConnection(header.Connection());
    request.setServer(header.Server());
    request.setPort(header.Port());
    request.OnDataDone = header.OnDataDone;
    request.setFunctionCode(QStringLiteral("ExecCacheSQL"));
    request.setSQL(statements);
    request.Open();
    request.Close();
}

void Tfrm_zdocument::SaveDocument()
{
    // The request waits in an event loop: no click or key may reach the screen meanwhile.
    m_saving = true;
    setEnabled(false);
    auto restore = qScopeGuard([this] {
        setEnabled(true);
        m_saving = false;
    });
    BusyCursor busy;
    store_document(*ds_qxh, *ds_qxl);
    // Stored: the client's copies have nothing left to send.
    ds_qxh->Cancel();
    ds_qxl->setCachedUpdates(false);
    ds_qxh->setCachedUpdates(false);
}

void Tfrm_zdocument::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    if (m_saving) {
        key = 0;
        return;
    }
    const bool detail = DetailShown();
    if (key == Qt::Key_Escape) {
        key = 0;
        detail ? btn_detailcancelClick() : btn_exitClick();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (shift & Qt::ControlModifier)) {
        key = 0;
        if (detail) {
            if (btn_detailok->isEnabled()) {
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
    FunctionKeyDown(key);
}

void Tfrm_zdocument::CloseDataSets()
{
    for (TdbOClientDataset *ds : {ds_qxl, ds_qxh}) {
        if (!ds)
            continue;
        ds->Close();
        ds->setCachedUpdates(false);
        ds->CancelUpdates();
    }
}

void Tfrm_zdocument::FormClose(QCloseEvent *event)
{
    grid_detail->setDataSet(nullptr);
    CloseDataSets();
    Tfrm_zsimple::FormClose(event);
}

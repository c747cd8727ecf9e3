#include "modules/stockin.h"

#include "dataaccess/app_error.h"
#include "dataaccess/db_checks.h"
#include "dataaccess/dbo_client_dataset.h"
#include "dataaccess/dm_master1.h"
#include "dataaccess/month_lock.h"
#include "dataaccess/zdm_master.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "modules/selpo.h"
#include "modules/stockin_rules.h"

#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kQtyFormat = QStringLiteral(",0.00##;-,0.00##");
const QString kGrey = QStringLiteral("background: #d4d0c8;");
const QString kWhite = QStringLiteral("background: white;");

const QString kVendorSql =
    QStringLiteral("select v.vendorid,v.cname from vendor v where v.status<>'X' order by v.vendorid ");
const QString kItemSql = QStringLiteral(
    " select b.itemno,b.cname,b.whvno,b.whcname,b.unitvno,b.guige,b.unitcname,b.vendorunitprice from QXITEM b"
    " where b.status<>'X' order by b.itemno");
const QString kUnitSql = QStringLiteral(
    " select ovno as UNITNO,ocname,oename from sp_getqxtype('60000000000302','ALL') order by ovno");
const QString kWarehouseSql = QStringLiteral(
    " select ovno as WHVNO,ocname,oename from sp_getqxtype('60000000000306','ALL') order by ovno");

QLineEdit *line_edit(QWidget *parent, const char *name, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

TKWDBCurrencyEdit *amount_edit(QWidget *parent, const char *name)
{
    auto *e = new TKWDBCurrencyEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setRange(-1e12, 1e12);
    return e;
}

TKWDBDateEdit *date_edit(QWidget *parent, const char *name)
{
    auto *e = new TKWDBDateEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

TDocLookup *lookup(QWidget *parent, const char *name)
{
    auto *l = new TDocLookup(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A blue label with a hand cursor; a click reloads its lookup.
class TClickLabel : public QLabel
{
public:
    TClickLabel(const QString &text, QWidget *parent, std::function<void()> onClick)
        : QLabel(text, parent), m_onClick(std::move(onClick))
    {
        setStyleSheet(QStringLiteral("color: blue;"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        run_guarded(m_onClick);
    }

private:
    std::function<void()> m_onClick;
};

double field_float(TdbOClientDataset *ds, const char *name)
{
    return ds->FieldByName(QString::fromLatin1(name))->asFloat();
}

QString field_text(TdbOClientDataset *ds, const char *name)
{
    return ds->FieldByName(QString::fromLatin1(name))->asString().trimmed();
}

void set_field(TdbOClientDataset *ds, const char *name, const QVariant &value)
{
    ds->FieldByName(QString::fromLatin1(name))->setValue(value);
}

bool is_editing(const TdbOClientDataset *ds)
{
    return ds && (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert);
}

} // namespace

Tfrm_stockin::Tfrm_stockin(QWidget *parent) : Tfrm_zdocument(parent)
{
    setWindowTitle(QStringLiteral("采购入库"));
    lbl_VTXNO->setText(QStringLiteral("进货编号"));
    btn_DaoRu = AddListButton("btn_DaoRu", QStringLiteral("导入"), QStringLiteral("从采购订单中导入订单数据"));

    // Header panel.
    auto *header = new QGridLayout;
    lbl_BOOKDATE = new QLabel(QStringLiteral("进货日期"), P_Master);
    Edit_BOOKDATE = date_edit(P_Master, "Edit_BOOKDATE");
    lbl_Vendor = new TClickLabel(QStringLiteral("供应商"), P_Master, [this] { lbl_VendorClick(); });
    Lookup_VENDORID = lookup(P_Master, "Lookup_VENDORID");
    Lookup_VENDORID->setMaxVisibleItems(20);
    Edit_VENDORCNAME = line_edit(P_Master, "Edit_VENDORCNAME");
    Edit_VENDORCNAME->setReadOnly(true);
    Edit_REMARK = line_edit(P_Master, "Edit_REMARK", 120);
    header->addWidget(lbl_BOOKDATE, 0, 0);
    header->addWidget(Edit_BOOKDATE, 0, 1);
    header->addWidget(lbl_Vendor, 1, 0);
    header->addWidget(Lookup_VENDORID, 1, 1);
    header->addWidget(Edit_VENDORCNAME, 1, 2, 1, 2);
    header->addWidget(new QLabel(QStringLiteral("备注"), P_Master), 2, 0);
    header->addWidget(Edit_REMARK, 2, 1, 1, 3);

    P_AMT = new QFrame(P_Master);
    P_AMT->setObjectName(QStringLiteral("P_AMT"));
    auto *amounts = new QHBoxLayout(P_AMT);
    Edit_DTLSUMAMT = amount_edit(P_AMT, "Edit_DTLSUMAMT");
    Edit_DTLSUMAMT->setEnabled(false);
    Edit_OTAMT = amount_edit(P_AMT, "Edit_OTAMT");
    Edit_PAIDAMT = amount_edit(P_AMT, "Edit_PAIDAMT");
    Edit_PAIDAMT->setEnabled(false);
    Edit_ALLAMT = amount_edit(P_AMT, "Edit_ALLAMT");
    Edit_ALLAMT->setEnabled(false);
    // The receipt shows its total only; the sum of the lines, other charges and payments stay hidden.
    for (auto [caption, edit, shown] :
         {std::tuple{"下面加总金额", Edit_DTLSUMAMT, false}, std::tuple{"其他费用", Edit_OTAMT, false},
          std::tuple{"已付金额", Edit_PAIDAMT, false}, std::tuple{"总金额", Edit_ALLAMT, true}}) {
        auto *label = new QLabel(QString::fromUtf8(caption), P_AMT);
        label->setVisible(shown);
        edit->setVisible(shown);
        amounts->addWidget(label);
        amounts->addWidget(edit);
    }
    amounts->addStretch(1);
    header->addWidget(P_AMT, 3, 0, 1, 4);
    qobject_cast<QVBoxLayout *>(P_Master->layout())->addLayout(header);

    // Line editors.
    auto *lines = new QGridLayout(P_Detail);
    Edit_ISEQ = line_edit(P_Detail, "Edit_ISEQ");
    Edit_ISEQ->setEnabled(false);
    lbl_Item = new TClickLabel(QStringLiteral("物品信息"), P_Detail, [this] { lbl_ItemClick(); });
    Lookup_ITEMNO = lookup(P_Detail, "Lookup_ITEMNO");
    Edit_ITEMCNAME = line_edit(P_Detail, "Edit_ITEMCNAME");
    Edit_ITEMCNAME->setReadOnly(true);
    Edit_GUIGE = line_edit(P_Detail, "Edit_GUIGE");
    Edit_GUIGE->setReadOnly(true);
    lbl_WHNO = new TClickLabel(QStringLiteral("存放仓库"), P_Detail, [this] { lblWHNOClick(); });
    Lookup_WHVNO = lookup(P_Detail, "Lookup_WHVNO");
    Edit_WHCNAME = line_edit(P_Detail, "Edit_WHCNAME");
    Edit_WHCNAME->setReadOnly(true);
    Edit_PICI = line_edit(P_Detail, "Edit_PICI", 60);
    Edit_UNITQTY = amount_edit(P_Detail, "Edit_UNITQTY");
    Edit_UNITQTY->setDisplayFormat(kQtyFormat);
    lbl_UnitNo = new TClickLabel(QStringLiteral("进货单位"), P_Detail, [this] { lbl_UnitNoClick(); });
    Lookup_UNITNO = lookup(P_Detail, "Lookup_UNITNO");
    Lookup_UNITNO->setEnabled(false);
    Edit_UNITNAME = line_edit(P_Detail, "Edit_UNITNAME");
    Edit_UNITNAME->setReadOnly(true);
    Edit_QTY = amount_edit(P_Detail, "Edit_QTY");
    Edit_QTY->setDisplayFormat(kQtyFormat);
    Edit_QTY->setVisible(false);
    Edit_USEQTY = amount_edit(P_Detail, "Edit_USEQTY");
    Edit_USEQTY->setDisplayFormat(kQtyFormat);
    Edit_USEQTY->setReadOnly(true);
    Edit_PRODDATE = date_edit(P_Detail, "Edit_PRODDATE");
    Edit_ENDDATE = date_edit(P_Detail, "Edit_ENDDATE");
    Edit_BUYUSER = line_edit(P_Detail, "Edit_BUYUSER", 40);
    Edit_LREMARK = line_edit(P_Detail, "Edit_LREMARK", 120);

    int row = 0;
    lines->addWidget(new QLabel(QStringLiteral("序号"), P_Detail), row, 0);
    lines->addWidget(Edit_ISEQ, row++, 1);
    lines->addWidget(lbl_Item, row, 0);
    lines->addWidget(Lookup_ITEMNO, row, 1);
    lines->addWidget(Edit_ITEMCNAME, row, 2);
    lines->addWidget(Edit_GUIGE, row++, 3);
    lines->addWidget(lbl_WHNO, row, 0);
    lines->addWidget(Lookup_WHVNO, row, 1);
    lines->addWidget(Edit_WHCNAME, row++, 2);
    lines->addWidget(new QLabel(QStringLiteral("批次"), P_Detail), row, 0);
    lines->addWidget(Edit_PICI, row++, 1);
    lines->addWidget(new QLabel(QStringLiteral("进货数量"), P_Detail), row, 0);
    lines->addWidget(Edit_UNITQTY, row, 1);
    lines->addWidget(Edit_QTY, row++, 2);
    lines->addWidget(lbl_UnitNo, row, 0);
    lines->addWidget(Lookup_UNITNO, row, 1);
    lines->addWidget(Edit_UNITNAME, row++, 2);
    lines->addWidget(new QLabel(QStringLiteral("已用数量"), P_Detail), row, 0);
    lines->addWidget(Edit_USEQTY, row++, 1);
    lines->addWidget(new QLabel(QStringLiteral("生产日期"), P_Detail), row, 0);
    lines->addWidget(Edit_PRODDATE, row, 1);
    lines->addWidget(new QLabel(QStringLiteral("有效期至"), P_Detail), row, 2);
    lines->addWidget(Edit_ENDDATE, row++, 3);
    lines->addWidget(new QLabel(QStringLiteral("采购人"), P_Detail), row, 0);
    lines->addWidget(Edit_BUYUSER, row++, 1);
    lines->addWidget(new QLabel(QStringLiteral("备注"), P_Detail), row, 0);
    lines->addWidget(Edit_LREMARK, row++, 1, 1, 3);

    P_AMT1 = new QFrame(P_Detail);
    P_AMT1->setObjectName(QStringLiteral("P_AMT1"));
    auto *price = new QHBoxLayout(P_AMT1);
    Edit_UNITPRICE = amount_edit(P_AMT1, "Edit_UNITPRICE");
    Edit_UNITPRICE->setDisplayFormat(QStringLiteral(",0.00##;-,0.00##"));
    lbl_WHUNITNO = new QLabel(P_AMT1);
    Edit_AMOUNT = amount_edit(P_AMT1, "Edit_AMOUNT");
    Edit_AMOUNT->setReadOnly(true);
    price->addWidget(new QLabel(QStringLiteral("进货单价"), P_AMT1));
    price->addWidget(Edit_UNITPRICE);
    price->addWidget(new QLabel(QStringLiteral("/"), P_AMT1));
    price->addWidget(lbl_WHUNITNO);
    price->addWidget(new QLabel(QStringLiteral("金额"), P_AMT1));
    price->addWidget(Edit_AMOUNT);
    price->addStretch(1);
    lines->addWidget(P_AMT1, row, 0, 1, 4);
    lines->setRowStretch(row + 1, 1);

    Lookup_VENDORID->OnPicked = [this] { Lookup_VENDORIDPropertiesEditValueChanged(); };
    Lookup_ITEMNO->OnPicked = [this] { Lookup_ITEMNOPropertiesEditValueChanged(); };
    Lookup_UNITNO->OnPicked = [this] { Lookup_UNITNOPropertiesEditValueChanged(); };
    Lookup_WHVNO->OnPicked = [this] { Lookup_WHVNOPropertiesEditValueChanged(); };
    for (TKWDBCurrencyEdit *e : {Edit_UNITQTY, Edit_UNITPRICE})
        connect(e, &QAbstractSpinBox::editingFinished, this, guarded(this, [this] { Edit_UNITQTYExit(); }));
    connect(btn_DaoRu, &QToolButton::clicked, this, guarded(this, [this] { btn_DaoRuClick(); }));
}

Tfrm_stockin::~Tfrm_stockin() = default;

void Tfrm_stockin::FormCreate()
{
    Tfrm_zdocument::FormCreate();
    LoadItems();
    LoadVendors();
    LoadUnits();
    LoadWarehouses();
}

void Tfrm_stockin::LoadVendors()
{
    Lookup_VENDORID->LoadList(dm_master1->client_connection, zdm_master->cds_query1, kVendorSql);
}

void Tfrm_stockin::LoadItems()
{
    Lookup_ITEMNO->LoadList(dm_master1->client_connection, zdm_master->cds_query1, kItemSql);
}

void Tfrm_stockin::LoadUnits()
{
    Lookup_UNITNO->LoadList(dm_master1->client_connection, zdm_master->cds_query1, kUnitSql);
}

void Tfrm_stockin::LoadWarehouses()
{
    Lookup_WHVNO->LoadList(dm_master1->client_connection, zdm_master->cds_query1, kWarehouseSql);
}

void Tfrm_stockin::lbl_VendorClick()
{
    if (Lookup_VENDORID->isEnabled())
        LoadVendors();
}

void Tfrm_stockin::lbl_ItemClick()
{
    if (Lookup_ITEMNO->isEnabled())
        LoadItems();
}

void Tfrm_stockin::lbl_UnitNoClick()
{
    if (Lookup_UNITNO->isEnabled())
        LoadUnits();
}

void Tfrm_stockin::lblWHNOClick()
{
    if (Lookup_WHVNO->isEnabled())
        LoadWarehouses();
}

void Tfrm_stockin::BindDataSets()
{
    ds_qxh = dm_master1->cds_stockinh;
    ds_qxl = dm_master1->cds_stockinl;
}

void Tfrm_stockin::BindControls()
{
    bind_field(Edit_VTXNO, ds_qxh, QStringLiteral("VTXNO"));
    bind_field(Edit_PREFIXID, ds_qxh, QStringLiteral("PREFIXID"));
    bind_field(Edit_BOOKDATE, ds_qxh, QStringLiteral("BOOKDATE"));
    Lookup_VENDORID->setDataField(ds_qxh, QStringLiteral("VENDORID"));
    bind_field(Edit_VENDORCNAME, ds_qxh, QStringLiteral("VENDORCNAME"));
    bind_field(Edit_REMARK, ds_qxh, QStringLiteral("REMARK"));
    bind_field(Edit_DTLSUMAMT, ds_qxh, QStringLiteral("DTLSUMAMT"));
    bind_field(Edit_OTAMT, ds_qxh, QStringLiteral("OTAMT"));
    bind_field(Edit_PAIDAMT, ds_qxh, QStringLiteral("PAIDAMT"));
    bind_field(Edit_ALLAMT, ds_qxh, QStringLiteral("ALLAMT"));

    bind_field(Edit_ISEQ, ds_qxl, QStringLiteral("ISEQ"));
    Lookup_ITEMNO->setDataField(ds_qxl, QStringLiteral("ITEMNO"));
    bind_field(Edit_ITEMCNAME, ds_qxl, QStringLiteral("ITEMCNAME"));
    bind_field(Edit_GUIGE, ds_qxl, QStringLiteral("GUIGE"));
    Lookup_WHVNO->setDataField(ds_qxl, QStringLiteral("WHVNO"));
    bind_field(Edit_WHCNAME, ds_qxl, QStringLiteral("WHCNAME"));
    bind_field(Edit_PICI, ds_qxl, QStringLiteral("PICI"));
    bind_field(Edit_UNITQTY, ds_qxl, QStringLiteral("UNITQTY"));
    Lookup_UNITNO->setDataField(ds_qxl, QStringLiteral("UNITNO"));
    bind_field(Edit_UNITNAME, ds_qxl, QStringLiteral("UNITNAME"));
    bind_field(Edit_QTY, ds_qxl, QStringLiteral("QTY"));
    bind_field(Edit_USEQTY, ds_qxl, QStringLiteral("USEQTY"));
    bind_field(Edit_PRODDATE, ds_qxl, QStringLiteral("PRODDATE"));
    bind_field(Edit_ENDDATE, ds_qxl, QStringLiteral("ENDDATE"));
    bind_field(Edit_BUYUSER, ds_qxl, QStringLiteral("BUYUSER"));
    bind_field(Edit_LREMARK, ds_qxl, QStringLiteral("REMARK"));
    bind_field(Edit_UNITPRICE, ds_qxl, QStringLiteral("UNITPRICE"));
    bind_field(lbl_WHUNITNO, ds_qxl, QStringLiteral("WHUNITNO"));
    bind_field(Edit_AMOUNT, ds_qxl, QStringLiteral("AMOUNT"));
}

void Tfrm_stockin::ShowAmounts(bool on)
{
    P_AMT->setVisible(on);
    P_AMT1->setVisible(on);
}

void Tfrm_stockin::SetGridColumns()
{
    setup_grid_columns(
        grid_detail,
        QStringLiteral("序号,物品编号,物品名称,规格,批次,进货数量,数量单位,单位名称,已用数量,有效期至,"
                       "存放仓库,采购人,备注,订单编号,订单来源,输入人,输入日期,修改人,修改日期"),
        QStringLiteral("ISEQ:40,ITEMNO:70,ITEMCNAME:100,GUIGE:50,PICI:50,UNITQTY,UNITNO:80,"
                       "UNITNAME:80,USEQTY,ENDDATE:80,WHVNO:60,BUYUSER:60,remark:60,POVTXNO:70,"
                       "POSOURCENO:70,firststaff,firstupdate,laststaff,lastupdate"),
        QStringLiteral("iseq"));
}

void Tfrm_stockin::SetViewMode()
{
    btn_DaoRu->setEnabled(false);
    Edit_OTAMT->setEnabled(false);
    Edit_BOOKDATE->setEnabled(false);
    Edit_REMARK->setStyleSheet(kGrey);
    Lookup_VENDORID->setEnabled(false);
}

void Tfrm_stockin::UpdateActions()
{
    // The vendor of a new receipt can change only until its first line exists; a stored receipt's never.
    if (OpenMode == omNew)
        Lookup_VENDORID->setEnabled(!DetailShown() && ds_qxl && ds_qxl->Active() && ds_qxl->IsEmpty());
    else
        Lookup_VENDORID->setEnabled(false);
    btn_DaoRu->setEnabled(Editing());
}

QWidget *Tfrm_stockin::HeaderRemarkEdit() const
{
    return Edit_REMARK;
}

QString Tfrm_stockin::SavedMessage(const QString &number) const
{
    return QStringLiteral("保存成功,进货编号是 [ ") + number + QStringLiteral(" ] !");
}

void Tfrm_stockin::CheckLineAllowed()
{
    if (field_text(ds_qxh, "VENDORID").isEmpty())
        raise_error(QStringLiteral("错误:请先输入供应商信息 !"));
}

void Tfrm_stockin::NewLineValues()
{
    const QDate today = QDate::currentDate();
    set_field(ds_qxl, "BUYUSER", LastLineUser);
    set_field(ds_qxl, "PRODDATE", QDateTime(today, QTime(0, 0)));
    set_field(ds_qxl, "ENDDATE", QDateTime(today.addDays(3650), QTime(0, 0)));
    for (const char *f : {"UNITQTY", "QTY", "USEQTY", "UNITPRICE", "AMOUNT"})
        set_field(ds_qxl, f, 0.0);
    set_field(ds_qxl, "POVTXNO", QString());
    set_field(ds_qxl, "POSOURCENO", QString());
}

void Tfrm_stockin::SetLineEditorsEnabled(bool on)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{Lookup_ITEMNO, Edit_UNITQTY, Edit_LREMARK, Edit_UNITPRICE,
                                          Edit_PICI, Edit_PRODDATE, Lookup_WHVNO, Edit_BUYUSER, Edit_ENDDATE})
        w->setEnabled(on);
    Lookup_UNITNO->setEnabled(false);
    for (QLineEdit *e : {Edit_LREMARK, Edit_PICI, Edit_BUYUSER})
        e->setStyleSheet(on ? kWhite : kGrey);
}

void Tfrm_stockin::FocusFirstLineEditor()
{
    Lookup_ITEMNO->setFocus();
}

void Tfrm_stockin::LineEditStarted()
{
    // A stored line keeps its item and warehouse: its stock layer is booked there.
    Lookup_ITEMNO->setEnabled(false);
    Lookup_WHVNO->setEnabled(false);
    if (stockin_price_locked(field_float(ds_qxl, "USEQTY")))
        Edit_UNITPRICE->setEnabled(false);
    if (!field_text(ds_qxl, "POSOURCENO").isEmpty())
        ImportMaxQty = field_float(ds_qxl, "QTY");
    Edit_LREMARK->setFocus();
}

bool Tfrm_stockin::LineEditing() const
{
    return is_editing(ds_qxl);
}

void Tfrm_stockin::CheckLine()
{
    TStockinLineValues line;
    line.ItemNo = field_text(ds_qxl, "ITEMNO");
    line.WhVno = field_text(ds_qxl, "WHVNO");
    line.ProdDate = ds_qxl->FieldByName(QStringLiteral("PRODDATE"))->asDateTime();
    line.EndDate = ds_qxl->FieldByName(QStringLiteral("ENDDATE"))->asDateTime();
    line.UnitQty = field_float(ds_qxl, "UNITQTY");
    line.UnitNo = field_text(ds_qxl, "UNITNO");
    line.WhUnitNo = field_text(ds_qxl, "WHUNITNO");
    line.UseQty = field_float(ds_qxl, "USEQTY");
    line.UnitPrice = field_float(ds_qxl, "UNITPRICE");
    line.PoSourceNo = field_text(ds_qxl, "POSOURCENO");
    line.ImportMaxQty = ImportMaxQty;
    // QTY is written as soon as it is computed, as the clerk sees it when a later check refuses.
    try {
        stockin_check_line(line, QDate::currentDate(), conversion_factor);
    } catch (...) {
        if (line.Qty != 0)
            set_field(ds_qxl, "QTY", line.Qty);
        throw;
    }
    set_field(ds_qxl, "QTY", line.Qty);
    set_field(ds_qxl, "AMOUNT", line.Amount);
}

void Tfrm_stockin::LineConfirming()
{
    // The stock layer of a new line is keyed by the line's own source key.
    if (LineMode == lmNew)
        set_field(ds_qxl, "WHLKEYNO", field_text(ds_qxl, "SOURCENO"));
    LastLineUser = field_text(ds_qxl, "BUYUSER");
}

void Tfrm_stockin::CheckDeleteLine()
{
    stockin_check_line_delete(field_float(ds_qxl, "USEQTY"));
}

void Tfrm_stockin::CheckHeader()
{
    const double allAmt = field_float(ds_qxh, "DTLSUMAMT") + field_float(ds_qxh, "OTAMT");
    stockin_check_header(ds_qxh->FieldByName(QStringLiteral("BOOKDATE"))->asDate(), QDate::currentDate(),
                         field_text(ds_qxh, "VENDORID"), field_float(ds_qxh, "PAIDAMT"), allAmt,
                         [](const QDate &date) { return is_month_locked(date); });
    set_field(ds_qxh, "ALLAMT", allAmt);
}

QString Tfrm_stockin::NumberExistsSql(const QString &keyNo, const QString &number) const
{
    return stockin_number_exists_sql(keyNo, number);
}

void Tfrm_stockin::btn_DaoRuClick()
{
    if (!Editing() || DetailShown())
        return;
    if (Edit_REMARK->isEnabled())
        Edit_REMARK->setFocus();
    CommitEditors();
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    if (field_text(ds_qxh, "VENDORID").isEmpty())
        raise_error(QStringLiteral("错误:请先输入供应商信息 !"));

    auto picker = std::make_unique<Tfrm_SelPO>(ds_qxl, this);
    picker->ensureFormCreated();
    picker->KeyNo = field_text(ds_qxh, "KEYNO");
    picker->LineSeq = LastSeq;
    picker->SelCondition = stockin_vendor_condition(field_text(ds_qxh, "VENDORID"));
    picker->LoadSelItem();
    picker->exec();

    if (picker->SelResult == QLatin1String("OK") && is_editing(ds_qxh)) {
        if (picker->ImportedAmount != 0) {
            DetailSum += picker->ImportedAmount;
            WriteSums();
        }
        LastSeq = picker->LineSeq;
    }
    UpdateLineButtons();
    UpdateActions();
}

void Tfrm_stockin::Edit_UNITQTYExit()
{
    if (!LineEditing())
        return;
    TPoLineValues line;
    line.UnitNo = field_text(ds_qxl, "UNITNO");
    line.WhUnitNo = field_text(ds_qxl, "WHUNITNO");
    line.UnitQty = field_float(ds_qxl, "UNITQTY");
    line.UnitPrice = field_float(ds_qxl, "UNITPRICE");
    if (line.UnitNo.isEmpty() || line.WhUnitNo.isEmpty())
        return;
    po_recompute_line(line, conversion_factor);
    set_field(ds_qxl, "QTY", line.Qty);
    set_field(ds_qxl, "AMOUNT", line.Amount);
}

void Tfrm_stockin::Lookup_VENDORIDPropertiesEditValueChanged()
{
    set_field(ds_qxh, "VENDORCNAME", Lookup_VENDORID->ListValue(1).toString());
}

void Tfrm_stockin::Lookup_ITEMNOPropertiesEditValueChanged()
{
    // columns: itemno, cname, whvno, whcname, unitvno, guige, unitcname, vendorunitprice
    set_field(ds_qxl, "ITEMCNAME", Lookup_ITEMNO->ListValue(1).toString());
    set_field(ds_qxl, "GUIGE", Lookup_ITEMNO->ListValue(5).toString());
    set_field(ds_qxl, "WHVNO", Lookup_ITEMNO->ListValue(2).toString());
    set_field(ds_qxl, "WHCNAME", Lookup_ITEMNO->ListValue(3).toString());
    set_field(ds_qxl, "WHUNITNO", Lookup_ITEMNO->ListValue(4).toString());
    set_field(ds_qxl, "UNITNO", Lookup_ITEMNO->ListValue(4).toString());
    set_field(ds_qxl, "UNITNAME", Lookup_ITEMNO->ListValue(6).toString());
    set_field(ds_qxl, "UNITPRICE", Lookup_ITEMNO->ListValue(7).toDouble());
    Lookup_WHVNO->Refresh();
}

void Tfrm_stockin::Lookup_UNITNOPropertiesEditValueChanged()
{
    set_field(ds_qxl, "UNITNAME", Lookup_UNITNO->ListValue(1).toString());
}

void Tfrm_stockin::Lookup_WHVNOPropertiesEditValueChanged()
{
    set_field(ds_qxl, "WHCNAME", Lookup_WHVNO->ListValue(1).toString());
}

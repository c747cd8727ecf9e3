/*
 * Builds the main menu's panel of picture buttons from a table and trims it once the form is
 * created. The constructor makes one 80x80 tool button per table entry, puts the production
 * entries into the hidden P_IssueProd frame, and sends every click to btn_WHQuery_OT3Click with
 * that button's hint. FormCreate then shows the production frame only for menu tab 2 and hides
 * each picture whose program the user cannot open. It also opens the stock-warning dialog when the
 * company asks for it and there is a row to list. A button's hint serves as its object name, its
 * tooltip and its lookup key.
 */
#include "shell/mainmenu.h"

#include "dataaccess/dm/db_checks.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/version_info.h"
#include "framework/error_guard.h"
#include "framework/form_registry.h"
#include "shell/mainmenu_rules.h"

#include <QFrame>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One button of the panel: its position inside its parent frame, its hint, its caption, whether it
// sits in the production frame, and whether it starts hidden whatever the user's rights.
struct Picture
{
    int left, top;
    const char *hint;
    const char *caption;
    bool inProduction;
    bool hidden;
};

// Positions of entries with inProduction set are relative to P_IssueProd, so they start near 3,3;
// all other positions are relative to P_Main.
const Picture kPictures[] = {
    {81, 32, "btn_QXItem", "物料", false, false},
    {81, 192, "btn_customer", "客户", false, false},
    {81, 353, "btn_Vendor", "供应商", false, false},
    {235, 32, "btn_PO", "采购订单", false, false},
    {235, 192, "btn_StockIn", "采购入库", false, false},
    {235, 353, "btn_ReturnV", "退货给供应商", false, false},
    {417, 32, "btn_Balance", "盘点", false, false},
    {417, 192, "btn_WHQuery", "库存查询", false, false},
    {424, 353, "btn_TranWH", "调拨", false, false},
    {603, 32, "btn_SO", "销售订单", false, false},
    {603, 192, "btn_Sale", "销售出货", false, false},
    {603, 353, "btn_ReturnC", "客户退货", false, false},
    {241, 457, "btn_Scrap", "报废", false, true},
    {3, 3, "btn_IssueProd", "生产入库", true, false},
    {3, 163, "btn_Issue", "生产领料", true, false},
    {3, 324, "btn_ReturnI", "生产退料", true, false},
};

} // namespace

Tfrm_mainmenu::Tfrm_mainmenu(QWidget *parent)
    : Tfrm_zmainmenu(parent)
{
    setFormID(QStringLiteral("MAINMENU"));
    resize(1024, 715);
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    P_Main = new QFrame(clientArea());
    P_Main->setObjectName(QStringLiteral("P_Main"));
    P_Main->setStyleSheet(QStringLiteral("#P_Main { background: white; }"));
    P_Main->setMinimumSize(900, 560);
    P_Main->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(P_Main, 1);
    P_IssueProd = new QFrame(P_Main);
    P_IssueProd->setObjectName(QStringLiteral("P_IssueProd"));
    // The production frame starts hidden; FormCreate decides whether it shows.
    P_IssueProd->setGeometry(762, 29, 111, 408);
    P_IssueProd->hide();

    for (const Picture &p : kPictures) {
        auto *b = new QToolButton(p.inProduction ? P_IssueProd : P_Main);
        b->setObjectName(QLatin1String(p.hint));
        b->setToolTip(QLatin1String(p.hint));
        b->setText(QString::fromUtf8(p.caption));
        b->setGeometry(p.left, p.top, 80, 80);
        b->setVisible(!p.hidden);
        // The table's hidden flag is kept on the button, so that FormCreate's rights pass leaves
        // btn_Scrap hidden even when the user may open its program.
        b->setProperty("designedHidden", p.hidden);
        const QString hint = QLatin1String(p.hint);
        // The hint is captured by value, so each button's handler keeps its own hint after the
        // loop moves on.
        connect(b, &QToolButton::clicked, this, guarded(this, [this, hint] { btn_WHQuery_OT3Click(hint); }));
        pictures << b;
    }
    // The requested point arrives in P_Main's coordinates and is mapped to the screen before the
    // popup opens.
    connect(P_Main, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu_otherfunction->popup(P_Main->mapToGlobal(at)); });
}

// A linear search by tooltip that ignores case, so "BTN_PO" finds btn_PO; it returns nullptr when
// no button matches.
QToolButton *Tfrm_mainmenu::picture(const QString &hint) const
{
    for (QToolButton *b : pictures) {
        if (b->toolTip().compare(hint, Qt::CaseInsensitive) == 0)
            return b;
    }
    return nullptr;
}

bool Tfrm_mainmenu::has_low_stock()
{
    return low_stock_at_start();
}

void Tfrm_mainmenu::FormCreate()
{
    Tfrm_zmainmenu::FormCreate();
    SetStatusText(0, exe_version_caption());
    // Without dm_master1 the production frame stays hidden.
    P_IssueProd->setVisible(dm_master1 && dm_master1->MenuTabIndex == 2);
    // A picture whose program the user cannot open would only answer with a refusal: it is not shown, as
    // the menus leave such programs out.
    if (dm_master1) {
        run_guarded([this] {
            // The program a picture opens is its hint after the four-character prefix,
            // upper-cased: "btn_Vendor" asks for "VENDOR".
            const QString programs = user_display_programs(rvglobal1().UserCode());
            for (QToolButton *b : std::as_const(pictures))
                if (!b->property("designedHidden").toBool())
                    b->setVisible(can_open_program(b->toolTip().mid(4).toUpper(), programs));
        });
    }
    // The warning is considered only when the flag is exactly "Y".
    if (dm_master1 && dm_master1->ShowWHWarning == QLatin1String("Y")) {
        run_guarded([this] {
            // Returns quietly when no warning form is registered or nothing would be listed.
            if (!FormRegistry::contains(QStringLiteral("Tfrm_whwarning")) || !has_low_stock())
                return;
            // The form has no parent and is owned here, so it is deleted when the lambda ends; a
            // form that is not a QDialog is made and dropped without being shown.
            std::unique_ptr<QWidget> form(FormRegistry::create(QStringLiteral("Tfrm_whwarning"), nullptr));
            if (auto *dialog = qobject_cast<QDialog *>(form.get()))
                dialog->exec();
        });
    }
}

#include "moc_mainmenu.cpp"

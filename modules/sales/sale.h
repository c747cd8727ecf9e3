#pragma once

#include "modules/sales/sales_item_screen.h"
#include "modules/sales/sales_documents_rules.h"

#include <memory>

class QToolButton;
class TKWDBGrid;

// The sales delivery: header in SaleH, lines in Salel, program "SALE", prefix "SO". Each line is picked
// from a stock row (an item in a warehouse with stock on hand) or imported from the customer's open
// sales-order lines. The quantities of the lines added in this window, summed per item and warehouse,
// are tested against the stock on hand when a line is confirmed and again at save; nothing is reserved.
// The database takes each stored line out of stock (oldest receipt layers first, the "扣数" rows) and
// raises the sales-order line's delivered quantity; this screen only reads those.
class Tfrm_sale : public Tfrm_docsalesitem
{
    Q_OBJECT
public:
    explicit Tfrm_sale(QWidget *parent = nullptr);
    ~Tfrm_sale() override;

    // The stock on hand of the line's item and warehouse ("查看仓库总数").
    void Btn_QueryAllQtyClick();

    // The stock taken by the lines added in this window.
    const TStockTally &StockTally() const { return m_document->State.Stock; }

    QLineEdit *Edit_SENDREN = nullptr;

    // Line editors beyond the common ones: the stock-row lookup is the base's item lookup, the warehouse
    // lookup the definition's.
    QLabel *lbl_FindByNo = nullptr;
    QLineEdit *Edit_ITEMNO = nullptr;
    QLabel *lbl_WHNO = nullptr;
    TDocLookup *Lookup_WHVNO = nullptr;
    QLineEdit *Edit_WHCNAME = nullptr;
    QToolButton *Btn_QueryAllQty = nullptr;

    // The deduction page is the base's, built from the definition; its grid and labels by their names here.
    TKWDBGrid *Grid_SaleM = Grid_KouShu;
    QLabel *lbl_KSQty = lbl_KSQTY;
    QLabel *lbl_KSSeq = lbl_KSISEQ;

protected:
    void SetViewMode() override;
    void SetLineEditorsEnabled(bool on) override;
    void LineEditStarted() override;
    void CheckDeleteFirst() override;
    void LookupPicked(const QString &name) override;
    std::unique_ptr<Tfrm_zSelItem> MakeImportPicker() override;
    void ImportStarting(Tfrm_zSelItem &picker) override;
    void ImportFinished(Tfrm_zSelItem &picker) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The delivery's definition works on the screen's state; both are made before the screen's base.
    struct TSaleDocument
    {
        TSaleState State;
        TDocumentDefinition Definition;
    };
    static std::unique_ptr<TSaleDocument> make_document();
    Tfrm_sale(std::unique_ptr<TSaleDocument> document, QWidget *parent);

    std::unique_ptr<TSaleDocument> m_document;
    TSaleState &m_state;
};

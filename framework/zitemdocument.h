#pragma once

#include "framework/zdocument.h"

#include <QList>
#include <QString>

class QLineEdit;
class TDocLookup;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;

// A document of one party with one item per line and amounts: the header's date, party (from the
// definition) and remark with the amount panel, and the item, unit, quantity, dates, the line's user and
// remark of a line with its price panel. The item and unit lookups are the definition's "ITEMNO" and
// "UNITNO"; a line's quantity in the stock unit and its amount follow the definition's RecomputeLine. A
// screen of this kind states its captions, lays its extra editors into the line grid (LayoutLines) and
// keeps its own checks.
class Tfrm_zitemdocument : public Tfrm_zdocument
{
    Q_OBJECT
public:
    // The texts and panels that differ between screens of this kind.
    struct TCaptions
    {
        QString BookDate;  // label of Edit_BOOKDATE
        QString UnitQty;   // label of Edit_UNITQTY
        QString Qty;       // label of Edit_QTY, shown beside it; none: the stock unit's quantity stays hidden
        QString UseQty;    // label of Edit_USEQTY
        QString ProdDate;  // label of Edit_PRODDATE
        QString UnitPrice; // label of Edit_UNITPRICE
        // Which of the line sum, other charges, paid and total amounts the header shows.
        bool ShowDtlSum = true;
        bool ShowOtAmt = false;
        bool ShowPaidAmt = false;
        bool ShowAllAmt = false;
        // The line's user (the buyer, the salesman).
        QString LineUser;
        QString LineUserField;
        // Whether the lines carry a batch and a production date.
        bool ShowPici = true;
        bool ShowProdDate = true;
    };

    Tfrm_zitemdocument(const TDocumentDefinition &definition, const TCaptions &captions,
                       QWidget *parent = nullptr);
    ~Tfrm_zitemdocument() override;

    // Leaving the quantity or the price: the line's converted quantity and amount follow.
    void Edit_UNITQTYExit();

    // Header panel.
    QLabel *lbl_BOOKDATE = nullptr;
    TKWDBDateEdit *Edit_BOOKDATE = nullptr;
    QLineEdit *Edit_REMARK = nullptr;
    QWidget *P_AMT = nullptr;
    TKWDBCurrencyEdit *Edit_DTLSUMAMT = nullptr;
    TKWDBCurrencyEdit *Edit_OTAMT = nullptr;
    TKWDBCurrencyEdit *Edit_PAIDAMT = nullptr;
    TKWDBCurrencyEdit *Edit_ALLAMT = nullptr;

    // Line editors.
    QLineEdit *Edit_ISEQ = nullptr;
    QLabel *lbl_Item = nullptr;
    TDocLookup *Lookup_ITEMNO = nullptr;
    QLineEdit *Edit_ITEMCNAME = nullptr;
    QLineEdit *Edit_GUIGE = nullptr;
    QLineEdit *Edit_PICI = nullptr;
    TKWDBCurrencyEdit *Edit_UNITQTY = nullptr;
    QLabel *lbl_UnitNo = nullptr;
    TDocLookup *Lookup_UNITNO = nullptr;
    QLineEdit *Edit_UNITNAME = nullptr;
    TKWDBCurrencyEdit *Edit_QTY = nullptr;
    TKWDBCurrencyEdit *Edit_USEQTY = nullptr;
    TKWDBDateEdit *Edit_PRODDATE = nullptr;
    QLineEdit *Edit_LineUser = nullptr;
    QLineEdit *Edit_LREMARK = nullptr;
    QWidget *P_AMT1 = nullptr;
    TKWDBCurrencyEdit *Edit_UNITPRICE = nullptr;
    QLabel *lbl_WHUNITNO = nullptr;
    TKWDBCurrencyEdit *Edit_AMOUNT = nullptr;

protected:
    // Makes and lays out the line editors: the number, itemRows (none: the item's lookup with its name and
    // size), rowsAfterItem, the batch, the quantity, the unit, the used quantity, the production date with
    // besideProdDate right of it (or in its row when the lines carry no date), the line's user, the remark
    // and the price panel. Each screen calls it once from its constructor; only the item's lookup, name
    // and size and the line's user exist before.
    void LayoutLines(const QList<TRow> &rowsAfterItem = {}, const TRow &besideProdDate = {},
                     const QList<TRow> &itemRows = {});
    // Editors whose typed text counts when the line is recomputed, beyond the quantity and the price.
    void AddRecomputeEditor(QWidget *editor);

    void ShowAmounts(bool on) override;
    void SetViewMode() override;
    void SetLineEditorsEnabled(bool on) override;
    void FocusFirstLineEditor() override;
    void UpdateActions() override;
    QWidget *HeaderRemarkEdit() const override;

    bool LineEditing() const;

private:
    TCaptions m_captions;
    QList<QWidget *> m_recomputeEditors;
};

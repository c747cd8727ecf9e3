#pragma once

#include "framework/zdocument.h"

class QLineEdit;
class QToolButton;
class TDocLookup;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;

// A production document with a product on the header and material lines (the production receipt, the
// production from stock): the editors both have, the amount from the quantity and the unit price, the
// material line that keeps its item and quantity once confirmed, and the line commands that make the
// document's own checks before the common ones. The product ("ITEMNOH") and the material ("ITEMNO") are
// lookups of the definition.
class Tfrm_docproduct : public Tfrm_zdocument
{
    Q_OBJECT
public:
    explicit Tfrm_docproduct(const TDocumentDefinition &definition, QWidget *parent = nullptr);
    ~Tfrm_docproduct() override;

    void btn_detailnewClick() override;
    void btn_detaildelClick() override;
    // Leaving the unit price or the quantity: the amount.
    void Edit_UnitPriceExit();
    // The figure the line's quantity is limited by.
    void Btn_QueryAllQtyClick();

    // Header.
    TKWDBDateEdit *Edit_BOOKDATE = nullptr;
    TDocLookup *Lookup_ITEMNOH = nullptr;
    QLineEdit *Edit_ITEMCNAME = nullptr;
    TKWDBCurrencyEdit *Edit_QTY = nullptr;
    TKWDBCurrencyEdit *Edit_USEQTY = nullptr;
    QLineEdit *Edit_REMARK = nullptr;
    QWidget *P_AMT = nullptr;
    TKWDBCurrencyEdit *Edit_UNITPRICE = nullptr;
    TKWDBCurrencyEdit *Edit_AMOUNT = nullptr;

    // Lines.
    QLineEdit *Edit_ISEQ = nullptr;
    TDocLookup *Lookup_ITEMNO = nullptr;
    QLineEdit *Edit_LITEMCNAME = nullptr;
    TKWDBCurrencyEdit *Edit_LQTY = nullptr;
    QLineEdit *Edit_LWHVNO = nullptr;
    QLineEdit *Edit_LREMARK = nullptr;
    QToolButton *Btn_QueryAllQty = nullptr;

protected:
    // P_AMT, the header's last row: the caption, the unit price, afterPrice (made on P_AMT), "金额" and the
    // amount. Leaving the price or the quantity, made in an earlier row, recomputes the amount.
    QWidget *AmountPanel(const QString &priceCaption, const QString &priceFormat,
                         const TRow &afterPrice = {});

    // The document's checks before a new line (the header committed) and before a deletion.
    virtual void CheckNewLine() = 0;
    virtual void CheckDeleteLine() = 0;
    // The line field that must be filled before the query, the caption before the figure, the figure.
    virtual const char *QueryKeyField() const = 0;
    virtual QString QueryCaption() const = 0;
    virtual double QueryFigure(const QString &key) const = 0;

    void ShowAmounts(bool on) override;
    void SetLineEditorsEnabled(bool on) override;
    void FocusFirstLineEditor() override;
    void LineEditStarted() override;
    QWidget *HeaderRemarkEdit() const override;
};

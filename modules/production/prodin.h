#pragma once

#include "framework/zdocument.h"

class QLabel;
class QLineEdit;
class QToolButton;
class TDocLookup;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;

// Production from stock: header in prodH (the product made, its quantity and price), lines in prodl (the
// materials taken straight from the stock of their warehouses). Program "PRODIN", prefix "PR". The
// database books the product in and the materials out first in, first out; this screen only guards the
// quantities against the stock of each material's warehouse.
class Tfrm_prodin : public Tfrm_zdocument
{
    Q_OBJECT
public:
    explicit Tfrm_prodin(QWidget *parent = nullptr);
    ~Tfrm_prodin() override;

    void Prepare_screen() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    void NewLineClick();
    void DeleteLineClick();
    // "查看仓库总数": the stock of the line's item in its warehouse.
    void Btn_QueryAllQtyClick();
    void Edit_UnitPriceExit();
    void lbl_ItemClick();
    void lbl_ItemLClick();
    void Lookup_ITEMNOHPicked();
    void Lookup_ITEMNOPicked();

    TKWDBDateEdit *Edit_BOOKDATE = nullptr;
    TDocLookup *Lookup_ITEMNOH = nullptr;
    QLineEdit *Edit_ITEMCNAME = nullptr;
    QLineEdit *Edit_WHVNO = nullptr;
    TKWDBCurrencyEdit *Edit_QTY = nullptr;
    TKWDBCurrencyEdit *Edit_USEQTY = nullptr;
    QLineEdit *Edit_REMARK = nullptr;
    QWidget *P_AMT = nullptr;
    TKWDBCurrencyEdit *Edit_UNITPRICE = nullptr;
    TKWDBCurrencyEdit *Edit_AMOUNT = nullptr;

    QLineEdit *Edit_ISEQ = nullptr;
    TDocLookup *Lookup_ITEMNO = nullptr;
    QLineEdit *Edit_LITEMCNAME = nullptr;
    TKWDBCurrencyEdit *Edit_LQTY = nullptr;
    QLineEdit *Edit_LWHVNO = nullptr;
    QLineEdit *Edit_LREMARK = nullptr;
    QToolButton *Btn_QueryAllQty = nullptr;

protected:
    void FormCreate() override;
    const TDocumentDefinition &Definition() const override;
    void BindControls() override;
    void ShowAmounts(bool on) override;
    void SetViewMode() override;
    void SetLineEditorsEnabled(bool on) override;
    void FocusFirstLineEditor() override;
    void LineEditStarted() override;
    void UpdateActions() override;
    QWidget *HeaderRemarkEdit() const override;
    QString SavedMessage(const QString &number) const override;

private:
    void LoadProducts();
    void LoadStock();
};

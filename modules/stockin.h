#pragma once

#include "modules/doc_vendoritem.h"

class QToolButton;

// The goods receipt: header in stockinh, lines in stockinl, program "STOCKIN", prefix "SI". Lines are
// typed or imported from the vendor's open purchase-order lines. The database books each stored line into
// stock and raises the order line's received quantity; this screen computes none of those counters and
// only guards with the line's used quantity (USEQTY).
class Tfrm_stockin : public Tfrm_docvendoritem
{
    Q_OBJECT
public:
    explicit Tfrm_stockin(QWidget *parent = nullptr);
    ~Tfrm_stockin() override;

    // Import from purchase orders ("导入").
    void btn_DaoRuClick();

    // Handlers bound to picking in the editors beyond the common ones.
    void Lookup_ITEMNOPropertiesEditValueChanged() override;
    void Lookup_WHVNOPropertiesEditValueChanged();
    void lblWHNOClick();

    // The quantity of an imported line when its edit began: it can be lowered, not raised above this.
    double ImportMaxQty = 0;

    QToolButton *btn_DaoRu = nullptr;

    // Line editors beyond the common ones.
    QLabel *lbl_WHNO = nullptr;
    TDocLookup *Lookup_WHVNO = nullptr;
    QLineEdit *Edit_WHCNAME = nullptr;
    TKWDBDateEdit *Edit_ENDDATE = nullptr;

protected:
    void FormCreate() override;
    QString DocPrefix() const override { return QStringLiteral("SI"); }
    void BindDataSets() override;
    void BindControls() override;
    void SetGridColumns() override;
    void SetViewMode() override;
    void NewLineValues() override;
    void SetLineEditorsEnabled(bool on) override;
    void LineEditStarted() override;
    void CheckLine() override;
    void LineConfirming() override;
    void CheckDeleteLine() override;
    void CheckHeader() override;
    QString NumberExistsSql(const QString &keyNo, const QString &number) const override;
    void UpdateActions() override;
    QString SavedMessage(const QString &number) const override;

private:
    void LoadWarehouses();
};

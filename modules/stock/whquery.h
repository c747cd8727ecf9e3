#pragma once

#include "framework/report_engine.h"
#include "framework/zform.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TKWDBGrid;
class TKWGridFooter;
class TdbOClientDataset;

// "查询仓库数据": the stock on hand by item and warehouse; for the selected row its ledger and its open
// receipt layers, each loaded when its page is first shown for that row; a detailed or a summary stock
// report. Right 2 opens the two detail pages, right 3 prints, right 12 shows amounts and prices.
class Tfrm_whquery : public Tfrm_zform
{
    Q_OBJECT
public:
    explicit Tfrm_whquery(QWidget *parent = nullptr);

    QLineEdit *EditItemNo = nullptr, *EditCName = nullptr, *Edit_WHvNo = nullptr;
    QCheckBox *cb_hadqty = nullptr, *cb_ListRpt = nullptr;
    QPushButton *btn_Query = nullptr, *btn_PrintRpt = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *Tab_whh = nullptr, *Tab_whl = nullptr, *Tab_whm = nullptr;
    TKWDBGrid *Grid_whh = nullptr, *grid_whl = nullptr, *grid_WHM = nullptr;
    TKWGridFooter *footer_whl = nullptr, *footer_WHM = nullptr;
    // the selected on-hand row on the two detail pages
    QLineEdit *Edit_whlItemNo = nullptr, *Edit_whlCName = nullptr, *Edit_whlQty = nullptr;
    QLineEdit *Edit_whmItemNo = nullptr, *Edit_whmCName = nullptr, *Edit_whmQty = nullptr;
    TdbOClientDataset *ds_WHH = nullptr, *ds_WHL = nullptr, *ds_WHM = nullptr;
    TBandReport ppReport1, ppReport_ListRpt;

    bool AmountRight = false, DetailRight = false, PrintRight = false;

    void btn_QueryClick();
    void btn_PrintRptClick();
    void Tab_whlShow();
    void Tab_whmShow();
    // False (with the message) when the user may not leave the first page.
    bool PageControl1Changing(int newIndex);
    void PageControl1Change();

    // The average price of the group that ends at row of the on-hand table, as a report prints it.
    QString groupAveragePrice(int row, const QString &zeroText) const;

protected:
    void FormCreate() override;
    // Esc closes the query; Enter runs it (查询) unless a button has the focus, which it presses.
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    void buildDetailedReport();
    void buildSummaryReport();
    void showSelectedRow(QLineEdit *itemNo, QLineEdit *cname, QLineEdit *qty) const;
    void selectedPair(QString &itemNo, QString &whVNo) const;
    void pageChanged(int index);

    QString m_whlItem, m_whlWh, m_whmItem, m_whmWh; // the rows whose ledger and layers are loaded
    int m_page = 0;
};

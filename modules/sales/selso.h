#pragma once

#include "framework/zselitem.h"
#include "modules/lines/stock_tally.h"
#include "modules/sales/open_so_lines_rules.h"

class TdbOClientDataset;

// The sales-order picker of the delivery: the customer's open order lines with the stock row that can
// serve each, and the quantity this delivery takes ("本次送货数量"), the one column the clerk may change
// while the row is not ticked. Ticked lines become delivery lines, each order line once per delivery,
// and their quantities are added to the delivery's stock tally. Created by the delivery's import button
// and freed after it closes; no menu opens it. It tests no stock: the delivery does at save.
class Tfrm_SelSO : public Tfrm_zSelItem
{
    Q_OBJECT
public:
    // lines: the delivery's lines dataset, in which the ticked rows become lines.
    explicit Tfrm_SelSO(TdbOClientDataset *lines, QWidget *parent = nullptr);
    ~Tfrm_SelSO() override;

    QString CustomerID;
    // A copy of the delivery's tally, handed back with the imported lines added.
    TStockTally Stock;

    void LoadSelItem() override;
    void ProcessSelItem() override;
    // The tick column ticks only a row with a valid quantity to send; the quantity column opens for
    // typing on an unticked row only; any other column ends a pending edit.
    void grid_SelItemCellClick(int column) override;

private:
    TdbOClientDataset *m_lines;
};

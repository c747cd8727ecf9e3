#pragma once

#include "shell/zmainmenu.h"

class QFrame;
class QToolButton;

// The main menu as shown after login: the menu bar of Tfrm_zmainmenu and a panel of picture buttons laid
// out as the flow of goods, with the production pictures and the low-stock warning at start.
class Tfrm_mainmenu : public Tfrm_zmainmenu
{
    Q_OBJECT
public:
    explicit Tfrm_mainmenu(QWidget *parent = nullptr);

    QFrame *P_Main = nullptr;
    QFrame *P_IssueProd = nullptr;
    // The picture buttons by their hint ("btn_PO").
    QList<QToolButton *> pictures;
    QToolButton *picture(const QString &hint) const;

    // True when the stock warning has an item to list (below its minimum or above its maximum); asked at
    // start when the user wants the warning.
    static bool has_low_stock();

protected:
    void FormCreate() override;
};

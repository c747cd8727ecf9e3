#pragma once

#include "framework/zform.h"

#include <QUrl>

#include <functional>

class QLabel;

// The about box: who made and supports the system, with links opened by the desktop. A double click on
// the telephone line opens the paper setup, one on the last support line the report-template designer.
class Tfrm_qxabort : public Tfrm_zform
{
    Q_OBJECT
public:
    explicit Tfrm_qxabort(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr, *lblggname1 = nullptr, *lblggname2 = nullptr, *lblRemark = nullptr,
           *lblTel = nullptr, *lblQQ = nullptr;

    static QUrl makerSite();
    static QUrl supportSite();

    // Where a clicked link goes (the desktop's browser unless set; tests take it).
    using UrlOpener = std::function<void(const QUrl &)>;
    static void setUrlOpener(UrlOpener opener);

    void linkClick(QLabel *label);
    void lblTelDblClick();
    void lblQQDblClick();

protected:
    void FormCreate() override;
    // Esc closes the box, and so does Enter: it only tells.
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

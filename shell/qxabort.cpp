/*
 * Shows the about box: six underlined labels stacked in one column, filled with company and
 * support text when the form is created, then centred on its screen. The form filters its own
 * labels' mouse events. A release on the picture, either name line or the remark opens a web
 * address, through the opener stored by setUrlOpener when there is one and through the desktop
 * otherwise. A double click on the telephone line or the last support line opens a registered
 * screen modally, by name.
 */
#include "shell/qxabort.h"

#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/child_process.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/error_guard.h"
#include "framework/ui_language.h"
#include "framework/widget_helpers.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Shared by every about box. It stays empty until setUrlOpener stores an opener, and while it is
// empty linkClick hands the address to the desktop.
Tfrm_qxabort::UrlOpener g_urlOpener;

// Makes a label that looks like a link, as a child of parent and findable by name. hand is false
// only for lblQQ, which opens nothing on a single click.
QLabel *link_label(QWidget *parent, const char *name, bool hand)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: blue;"));
    if (hand)
        l->setCursor(Qt::PointingHandCursor);
    return l;
}

// Draws the picture at run time: a 96 by 96 pixel square in one solid colour, with its caption
// centred in white, bold, 30-pixel type.
QPixmap about_picture()
{
    QPixmap picture(96, 96);
    picture.fill(QColor(0x2F, 0x6F, 0xB5));
    QPainter p(&picture);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("沃岚"));
    return picture;
}

} // namespace

QUrl Tfrm_qxabort::makerSite()
{
    return QUrl(QStringLiteral("https://www.example.com/wolan/"));
}

QUrl Tfrm_qxabort::supportSite()
{
    return QUrl(QStringLiteral("https://www.example.com/wolan/support/"));
}

void Tfrm_qxabort::setUrlOpener(UrlOpener opener)
{
    g_urlOpener = std::move(opener);
}

// The labels live in one body widget that is handed to setClientBody. Each label gets this form as
// its event filter, which is the only way its clicks reach eventFilter.
Tfrm_qxabort::Tfrm_qxabort(QWidget *parent)
    : Tfrm_zform(parent)
{
    setWindowTitle(QStringLiteral("查询仓库数据"));
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("P_Abort"));
    auto *layout = new QVBoxLayout(body);
    Image1 = link_label(body, "Image1", true);
    Image1->setPixmap(about_picture());
    lblggname1 = link_label(body, "lblggname1", true);
    lblggname2 = link_label(body, "lblggname2", true);
    lblRemark = link_label(body, "lblRemark", true);
    lblTel = link_label(body, "lblTel", true);
    lblQQ = link_label(body, "lblQQ", false);
    for (QLabel *l : {Image1, lblggname1, lblggname2, lblRemark, lblTel, lblQQ}) {
        layout->addWidget(l, 0, Qt::AlignHCenter);
        l->installEventFilter(this);
    }
    setClientBody(body);
}

void Tfrm_qxabort::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    close_or_confirm_key(this, key, shift, nullptr);
}

// Key preview is turned on before the base FormCreate runs. The window is then moved so that its
// centre sits on the centre of the available screen area. For example, a 400 by 300 window has
// rect().center() at (199,149); on a 1920 by 1040 area centred at (960,520) it moves to (761,371).
void Tfrm_qxabort::FormCreate()
{
    enableKeyPreview();
    Tfrm_zform::FormCreate();
    lblggname1->setText(rvglobal1().CompAliasName() + QStringLiteral("由"));
    // Only a group code that reads "HM" after trimming and upper-casing picks the first wording.
    // With no dm_master1 the second wording is shown.
    const bool group = dm_master1 && dm_master1->CompanyGroupCode.trimmed().toUpper() == QLatin1String("HM");
    lblggname2->setText(group ? QStringLiteral("沃岚软件华美服务中心 开发并提供服务")
                              : QStringLiteral("沃岚软件工作室 开发并提供服务"));
    lblRemark->setText(QStringLiteral("专注于中小企业的进销存、生产与财务管理软件"));
    lblTel->setText(QStringLiteral("技术支持电话: 400-000-0000"));
    lblQQ->setText(QStringLiteral("技术支持邮箱: support@example.com"));
    // centred on the screen
    if (QWidget *screenWidget = window())
        screenWidget->move(screenWidget->screen()->availableGeometry().center()
                           - screenWidget->rect().center());
}

void Tfrm_qxabort::linkClick(QLabel *label)
{
    // Only lblggname2 leads to the support site; every other clicked label leads to the maker's
    // site.
    const QUrl url = label == lblggname2 ? supportSite() : makerSite();
    if (g_urlOpener)
        g_urlOpener(url);
    else
        // Told when the desktop answers, in the language of the moment of the click.
        open_with_desktop(
            url, [url, text = text_by_language(
                           QStringLiteral("本机没有能打开网址的程序,网址是:\n"),
                           QStringLiteral("No program on this computer opens the address:\n"))](bool opened) {
                // Nothing is shown when the desktop opened the address. Otherwise the message ends
                // with the address itself.
                if (!opened)
                    show_message_kind(text + url.toString(), mkInformation);
            });
}

void Tfrm_qxabort::lblTelDblClick()
{
    run_modal_form(QStringLiteral("Tfrm_zpageset"));
}

void Tfrm_qxabort::lblQQDblClick()
{
    run_modal_form(QStringLiteral("Tfrm_fastrptdgn"));
}

// Links act on the mouse release, not the press. lblTel and lblQQ are left out of that list, so
// their double clicks open only their screens and no web address. Each handled event runs under
// run_guarded and is consumed; every other event falls through to the base filter.
bool Tfrm_qxabort::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    if (label && event->type() == QEvent::MouseButtonRelease
        && (label == Image1 || label == lblggname1 || label == lblRemark || label == lblggname2)) {
        run_guarded([&] { linkClick(label); });
        return true;
    }
    if (label && event->type() == QEvent::MouseButtonDblClick) {
        if (label == lblTel) {
            run_guarded([this] { lblTelDblClick(); });
            return true;
        }
        if (label == lblQQ) {
            run_guarded([this] { lblQQDblClick(); });
            return true;
        }
    }
    return Tfrm_zform::eventFilter(watched, event);
}

#include "moc_qxabort.cpp"

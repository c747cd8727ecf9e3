#pragma once

// Stock posted through the server the way the receipt and delivery screens store their documents: the
// header, then its lines, whose triggers post the layers, the ledger and the stock on hand.

#include "support/screen_fixture.h"

#include "dataaccess/dm/keys_docno.h"
#include "framework/report_output.h"
#include "support/pdf_text.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

struct StockPosting
{
    explicit StockPosting(ScreenSession &session)
        : s(session)
    {}

    static QString ts(const QDateTime &t) { return t.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")); }

    void item(const QString &no, const QString &name, double minQty = 0, double maxQty = 0) const
    {
        s.exec(QStringLiteral(
                   "insert into QXITEM (ITEMNO, CNAME, ENAME, GUIGE, UNITVNO, UNITCNAME, WEIGHT, MINWHQTY, "
                   "MAXWHQTY, STATUS) values ('%1', '%2', 'E-%1', 'G-%1', 'PCS', '个', 2.5, %3, %4, 'O')")
                   .arg(no, name)
                   .arg(minQty)
                   .arg(maxQty));
    }

    void warehouse(const QString &no, const QString &name) const
    {
        s.exec(
            QStringLiteral(
                "insert into QXTYPEL (KEYNO, VNO, CNAME, STATUS) values ('60000000000306', '%1', '%2', 'O')")
                .arg(no, name));
    }

    // A receipt of one line; its layer key.
    QString receive(const QString &item, const QString &wh, double qty, double price,
                    const QDateTime &entered, const QString &vendor = QStringLiteral("V00000001")) const
    {
        const QString key = next_key_no(), layer = next_key_no();
        const QString no =
            s.scalar(QStringLiteral("select odocno from SP_GETNEWDOCNO('STOCKIN', current_timestamp, 'SI')"));
        const double amount = qRound64(qty * price * 100) / 100.0;
        s.exec(
            QStringLiteral(
                "insert into STOCKINH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, DTLSUMAMT, "
                "OTAMT, ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) values ('%1', 'SI', '%2', '%3', '%4', 'v', %5, "
                "0, %5, 0, 'O', 'TEST')")
                .arg(key, no, ts(entered), vendor)
                .arg(amount));
        s.exec(
            QStringLiteral(
                "insert into STOCKINL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, UNITNO, "
                "QTY, UNITPRICE, AMOUNT, SOURCENO, WHLKEYNO, STATUS, FIRSTUPDATE, FIRSTSTAFF) values ('%1', "
                "1, '%2', 'x', 'PCS', '%3', %4, 'PCS', %4, %5, %6, '%7', '%7', 'O', '%8', 'TEST')")
                .arg(key, item, wh)
                .arg(qty)
                .arg(price)
                .arg(amount)
                .arg(layer, ts(entered)));
        return layer;
    }

    // A delivery of one line to a demo customer, taken from the oldest layers first.
    void deliver(const QString &item, const QString &wh, double qty, double price, const QDate &date) const
    {
        const QString key = next_key_no();
        const QString no =
            s.scalar(QStringLiteral("select odocno from SP_GETNEWDOCNO('SALE', current_timestamp, 'SO')"));
        const double amount = qRound64(qty * price * 100) / 100.0;
        s.exec(
            QStringLiteral(
                "insert into SALEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, DTLSUMAMT, OTAMT, "
                "ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) values ('%1', 'SO', '%2', '%3', 'C000001', 'c', %4, "
                "0, %4, 0, 'O', 'TEST')")
                .arg(key, no, date.toString(QStringLiteral("MM/dd/yyyy")))
                .arg(amount));
        s.exec(
            QStringLiteral(
                "insert into SALEL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHVNO, WHUNITNO, UNITQTY, UNITNO, QTY, "
                "USEQTY, UNITPRICE, HUIKOUAMT, AMOUNT, SOURCENO, STATUS) values ('%1', 1, '%2', 'x', '%3', "
                "'PCS', %4, 'PCS', %4, 0, %5, 0, %6, '%7', 'O')")
                .arg(key, item, wh)
                .arg(qty)
                .arg(price)
                .arg(amount)
                .arg(next_key_no()));
    }

    ScreenSession &s;
};

// The text of a PDF (pdftotext -layout, pages split by form feeds); empty without pdftotext.
inline bool have_pdftotext()
{
    return !!pdftotext_installed();
}

// Takes every report preview into a PDF of its own in a temporary folder, for as long as it lives.
struct PreviewCapture
{
    PreviewCapture()
    {
        set_report_preview_handler([this](TReportPages &pages, const TReportPreviewOptions &options) {
            ++count;
            caption = options.Caption;
            pdf = dir.filePath(QStringLiteral("preview%1.pdf").arg(count));
            write_report_pdf(pages, pdf, QStringLiteral("preview"));
        });
    }
    ~PreviewCapture() { set_report_preview_handler(nullptr); }
    QString text() const { return pdf_text(pdf); }

    QTemporaryDir dir;
    QString pdf;     // the last preview
    QString caption; // its title, which names the files its exports propose
    int count = 0;
};

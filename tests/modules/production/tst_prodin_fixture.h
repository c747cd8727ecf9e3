/*
 * Inserts the rows the production tests need straight through a ScreenSession, then reads values
 * back from it. ProdinRows keeps a reference to the session, so the session must outlive it. Each
 * writer draws a fresh key from the server for its header, and every line is stored under that
 * header key. Document numbers come from the server for each program and prefix. issue and plan
 * return the keys they drew for their lines, so a test can find those lines later. onHand and
 * number read quantities back as doubles.
 */
#pragma once

// The production screens' tests: items, stock, issues to a department, bills and plans stored directly
// through the server, so that each test starts from the rows it needs.

#include "support/screen_fixture.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

struct ProdinRows
{
    // Only the reference is kept; every statement below runs on this session.
    explicit ProdinRows(ScreenSession &s)
        : m_s(s)
    {}

    // Each call asks the server's genkeyno for a new key and returns it as text, so two calls
    // never give one key for a header and its line.
    QString key() const { return m_s.scalar(QStringLiteral("select tkeyno from genkeyno('genno')")); }
    // The server gives the next number for this program and prefix at its own current time, not
    // the client's.
    QString docNo(const QString &program, const QString &prefix) const
    {
        return m_s.scalar(QStringLiteral("select odocno from SP_GETNEWDOCNO('%1', current_timestamp, '%2')")
                              .arg(program, prefix));
    }

    // The code is stored as both ITEMNO and KEYNO, and the spec is built from it: item("MAT-A", …)
    // stores KEYNO 'MAT-A' and GUIGE 'G-MAT-A'.
    void item(const QString &code, const QString &name, const QString &wh,
              const QString &unit = QStringLiteral("PCS")) const
    {
        m_s.exec(QStringLiteral(
                     "insert into QXITEM (ITEMNO, KEYNO, CNAME, GUIGE, UNITVNO, UNITCNAME, WHVNO, WHCNAME, "
                     "STATUS) values ('%1', '%1', '%2', 'G-%1', '%3', '个', '%4', '', 'O')")
                     .arg(code, name, unit, wh));
    }

    // A goods receipt of one line: a layer of qty @ price, entered at the given time.
    void receive(const QString &item, const QString &wh, double qty, double price,
                 const QDateTime &entered) const
    {
        const QString k = key();
        // A second key names the stock layer. It is written to the line's SOURCENO and WHLKEYNO
        // alike.
        const QString layer = key();
        // The same stamp becomes the header's BOOKDATE and the line's FIRSTUPDATE, in the
        // month/day/year form the statements are written for.
        const QString stamp = entered.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
        m_s.exec(QStringLiteral(
                     "insert into STOCKINH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, "
                     "DTLSUMAMT, OTAMT, ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) values ('%1', 'SI', '%2', '%3', "
                     "'V0001', 'v', 0, 0, 0, 0, 'O', 'TEST')")
                     .arg(k, docNo(QStringLiteral("STOCKIN"), QStringLiteral("SI")), stamp));
        // %4 fills both UNITQTY and QTY because the unit is PCS on both sides. Numbers go in with
        // 4 decimals, so qty 14 is written as 14.0000.
        m_s.exec(QStringLiteral(
                     "insert into STOCKINL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, "
                     "UNITNO, QTY, UNITPRICE, AMOUNT, SOURCENO, WHLKEYNO, STATUS, FIRSTUPDATE, FIRSTSTAFF) "
                     "values ('%1', 1, '%2', 'x', 'PCS', '%3', %4, 'PCS', %4, %5, 0, '%6', '%6', 'O', '%7', "
                     "'TEST')")
                     .arg(k, item, wh, QString::number(qty, 'f', 4), QString::number(price, 'f', 4), layer,
                          stamp));
    }

    // A material issue to the department; each line (item, qty) from the item's stock in wh.
    // Returns the issue lines' keys in order.
    QStringList issue(const QString &dept, const QList<QPair<QString, double>> &lines,
                      const QString &type = QStringLiteral("生产领料"),
                      const QDate &date = QDate::currentDate(),
                      const QString &wh = QStringLiteral("WH01")) const
    {
        // The department is stored in the header's WHVNO column. The header's own item is blank
        // with quantity 0, because the items live on the lines.
        const QString k = key();
        m_s.exec(QStringLiteral(
                     "insert into ISSUEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, QTY, WHVNO, WHCNAME, "
                     "ISSUETYPE, VUSER, STATUS, FIRSTSTAFF) values ('%1', 'IS', '%2', '%3', '', 0, '%4', "
                     "'部门', '%5', '张三', 'O', 'TEST')")
                     .arg(k, docNo(QStringLiteral("ISSUE"), QStringLiteral("IS")),
                          date.toString(QStringLiteral("MM/dd/yyyy")), dept, type));
        QStringList sources;
        // ISEQ runs 1, 2, … in the order of lines. An empty list writes the header alone and
        // returns an empty list.
        int seq = 0;
        for (const auto &[item, qty] : lines) {
            const QString source = key();
            // The chained arg calls fill the lowest placeholders first: k goes to %1, seq to %2,
            // then item, qty, wh and source go to %3–%6. USEQTY starts at 0, so the whole quantity
            // is left to use.
            m_s.exec(QStringLiteral(
                         "insert into ISSUEL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, UNITQTY, UNITNO, WHUNITNO, "
                         "QTY, USEQTY, WHVNO, SOURCENO, FIRSTSTAFF) values ('%1', %2, '%3', '料%3', %4, "
                         "'PCS', 'PCS', %4, 0, '%5', '%6', 'TEST')")
                         .arg(k)
                         .arg(++seq)
                         .arg(item, QString::number(qty, 'f', 4), wh, source));
            sources << source;
        }
        return sources;
    }

    void bill(const QString &product, const QList<QPair<QString, double>> &components) const
    {
        // A bill is version 1, effective from the server's current date, and not paused.
        const QString k = key();
        m_s.exec(QStringLiteral(
                     "insert into BOMH (KEYNO, PRODUCTNO, PRODUCTCNAME, WHUNITNO, VERNO, EFFECTIVEDATE, "
                     "VPAUSE, STATUS) values ('%1', '%2', '产品', 'PCS', 1, current_date, 'N', 'O')")
                     .arg(k, product));
        int seq = 0;
        for (const auto &[item, qty] : components) {
            ++seq;
            // LINENO and SEQNO both take seq (%2 twice), 1, 2, … in component order. Each pair's
            // number becomes REQUIREQTY.
            m_s.exec(QStringLiteral(
                         "insert into BOML (KEYNO, LINENO, SEQNO, ITEMNO, ITEMCNAME, GUIGE, REQUIREQTY, "
                         "WHUNITNO, STATUS) values ('%1', %2, %2, '%3', '料%3', 'G', %4, 'PCS', 'O')")
                         .arg(k)
                         .arg(seq)
                         .arg(item, QString::number(qty, 'f', 4)));
        }
    }

    // A plan of one line; its number and the line's key.
    QPair<QString, QString> plan(const QString &product, double qty) const
    {
        // The header key ties the line to its plan. The line's own key is stored as SOURCENO and
        // is the one returned.
        const QString k = key();
        const QString line = key();
        const QString number = docNo(QStringLiteral("ISSUEPLAN"), QStringLiteral("IO"));
        m_s.exec(QStringLiteral(
                     "insert into ISSUEPLANH (KEYNO, PREFIXID, VTXNO, BOOKDATE, STATUS) values ('%1', 'IO', "
                     "'%2', current_date, 'O')")
                     .arg(k, number));
        // FINISHQTY starts at 0, so the whole quantity is still open.
        m_s.exec(QStringLiteral(
                     "insert into ISSUEPLANL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, QTY, FINISHQTY, "
                     "SOURCENO) values ('%1', 1, '%2', '产品', 'PCS', %3, 0, '%4')")
                     .arg(k, product, QString::number(qty, 'f', 4), line));
        return {number, line};
    }

    // Sums every whh row of the item in that warehouse. coalesce turns "no rows" into 0 rather
    // than null.
    double onHand(const QString &item, const QString &wh) const
    {
        return m_s
            .scalar(QStringLiteral("select coalesce(sum(qty), 0) from whh where itemno='%1' and whvno='%2'")
                        .arg(item, wh))
            .toDouble();
    }
    // Runs any single-value statement and reads its text as a double.
    double number(const QString &sql) const { return m_s.scalar(sql).toDouble(); }

    ScreenSession &m_s;
};

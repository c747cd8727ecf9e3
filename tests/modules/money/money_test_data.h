#pragma once

// What the money screens' tests store straight through the server before a clerk works: cash accounts
// with an opening movement (the database moves their balance), payables, and goods receipts whose
// payable the database writes. Account numbers are drawn fresh, so that tests share no account.

#include "support/screen_fixture.h"

#include "dataaccess/routines/sql_builders.h"

#include <QtTest>

struct MoneyTestData
{
    explicit MoneyTestData(ScreenSession &session)
        : s(session)
    {}

    QString key() const { return s.scalar(QStringLiteral("select tkeyno from genkeyno('genno')")); }

    // A valid account (status 'X' when cancelled) that received opening; its number.
    QString account(double opening, bool cancelled = false) const
    {
        const QString keyNo = key();
        const QString accNo = QStringLiteral("T") + keyNo;
        s.exec(
            QStringLiteral("insert into cashh (KEYNO, ACCNO, ACCGLR, AMOUNT, ACCKHDATE, STATUS, FIRSTSTAFF)"
                           " values ('%1', '%2', 'K', 0, current_date, '%3', 'TEST')")
                .arg(keyNo, accNo, cancelled ? QStringLiteral("X") : QStringLiteral("O")));
        if (opening != 0)
            move(accNo, opening);
        return accNo;
    }

    // A movement of amount on the account, as another workstation's cash window stores it.
    void move(const QString &accNo, double amount) const
    {
        const QString keyNo =
            s.scalar(QStringLiteral("select keyno from cashh where accno=") + quoted_str(accNo));
        const int seq =
            s.scalar(QStringLiteral("select coalesce(max(iseq),0)+1 from cashl where keyno='%1'").arg(keyNo))
                .toInt();
        s.exec(
            QStringLiteral("insert into cashl (KEYNO, ISEQ, BOOKDATE, AMOUNT, VUSENAME, STATUS, FIRSTSTAFF)"
                           " values ('%1', %2, current_date, %3, 'TEST', 'O', 'TEST')")
                .arg(keyNo)
                .arg(seq)
                .arg(amount, 0, 'g', 17));
    }

    // A payment of amount from the account on a payable of its own, as the payables window of another
    // workstation stores it; the payable's KEYNO.
    QString pay(const QString &accNo, double amount) const
    {
        const QString payable = ledger(QStringLiteral("AP"), amount);
        s.exec(QStringLiteral(
                   "insert into apl (KEYNO, ISEQ, BOOKDATE, FROMACCNO, PAIDAMT, VUSENAME, STATUS, FIRSTSTAFF)"
                   " values ('%1', 1, current_date, %2, %3, 'TEST', 'O', 'TEST')")
                   .arg(payable, quoted_str(accNo))
                   .arg(amount, 0, 'g', 17));
        return payable;
    }

    double balance(const QString &accNo) const
    {
        return s.scalar(QStringLiteral("select amount from cashh where accno=") + quoted_str(accNo))
            .toDouble();
    }

    // A payable ("AP") or receivable ("AR") of amount typed by another clerk; its KEYNO.
    QString ledger(const QString &kind, double amount) const
    {
        const QString keyNo = key();
        const QString table = kind == QLatin1String("AP") ? QStringLiteral("aph") : QStringLiteral("arh");
        s.exec(QStringLiteral(
                   "insert into %1 (KEYNO, PREFIXID, VTXNO, BOOKDATE, AMOUNT, PAIDAMT, SOURCENO, STATUS,"
                   " FIRSTSTAFF) values ('%2', '%3', 'T%2', current_date, %4, 0, '', 'O', 'TEST')")
                   .arg(table, keyNo, kind)
                   .arg(amount, 0, 'g', 17));
        return keyNo;
    }

    double paid(const QString &kind, const QString &keyNo) const
    {
        const QString table = kind == QLatin1String("AP") ? QStringLiteral("aph") : QStringLiteral("arh");
        return s.scalar(QStringLiteral("select paidamt from %1 where keyno='%2'").arg(table, keyNo))
            .toDouble();
    }

    // A goods receipt numbered "SI..." of qty of the first valid item at price: the database writes its
    // payable. Returns the receipt's number (the payable's SOURCENO).
    QString receipt(double qty, double price) const
    {
        const QString keyNo = key();
        const QString number = QStringLiteral("SI") + keyNo.right(12);
        const QString item = s.scalar(QStringLiteral(
            "select first 1 itemno from qxitem where status<>'X' and whvno<>'' order by itemno"));
        const QString unit =
            s.scalar(QStringLiteral("select unitvno from qxitem where itemno=") + quoted_str(item));
        const QString wh =
            s.scalar(QStringLiteral("select whvno from qxitem where itemno=") + quoted_str(item));
        const QString vendor =
            s.scalar(QStringLiteral("select first 1 vendorid from vendor order by vendorid"));
        s.exec(
            QStringLiteral("insert into stockinh (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME,"
                           " DTLSUMAMT, OTAMT, ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) values ('%1', 'SI', '%2',"
                           " current_date, '%3', 'v', 0, 0, 0, 0, 'O', 'TEST')")
                .arg(keyNo, number, vendor));
        s.exec(QStringLiteral(
                   "insert into stockinl (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, UNITNO,"
                   " QTY, UNITPRICE, AMOUNT, SOURCENO, WHLKEYNO, STATUS, FIRSTSTAFF) values"
                   " ('%1', 1, '%2', 'x', '%3', '%4', %5, '%3', %5, %6, %7, '%8', '%8', 'O', 'TEST')")
                   .arg(keyNo, item, unit, wh)
                   .arg(qty)
                   .arg(price)
                   .arg(qty * price)
                   .arg(key()));
        return number;
    }

    ScreenSession &s;
};

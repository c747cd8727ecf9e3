#pragma once

// Shared by the database tests of the documents that move stock: statements on a private copy of
// the test database, receipts that put layers into stock, and the stock figures to check.

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

#include "support/testdb.h"

class PostingFixture
{
public:
    bool open()
    {
        m_t = std::make_unique<TestDatabase>();
        if (!m_t->isValid())
            return false;
        m_db = m_t->connection();
        return m_db.isOpen();
    }
    void close()
    {
        m_db = QSqlDatabase();
        if (m_t && QSqlDatabase::contains(clerkName())) {
            QSqlDatabase::database(clerkName(), false).close();
            QSqlDatabase::removeDatabase(clerkName());
        }
        m_t.reset();
    }
    // A connection as the database user the program's server attaches as: what a workstation may do.
    QSqlDatabase clerk()
    {
        if (!QSqlDatabase::contains(clerkName())) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), clerkName());
            db.setDatabaseName(m_t->path());
            db.setUserName(QStringLiteral("WOLAN"));
            db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
            if (!db.open())
                qWarning("clerk: %s", qPrintable(db.lastError().text()));
        }
        return QSqlDatabase::database(clerkName());
    }
    QString runAsClerk(const QString &sql, const QVariantList &binds = {})
    {
        return runOn(clerk(), sql, binds);
    }
    TestDatabase &database() { return *m_t; }
    QSqlDatabase db() const { return m_db; }

    // The database's own text of a failed statement (the message the screen shows).
    static QString errorOf(const QSqlQuery &q)
    {
        return q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText();
    }

    // Runs one statement; empty on success, else the database's message.
    QString run(const QString &sql, const QVariantList &binds = {}) { return runOn(m_db, sql, binds); }
    static QString runOn(QSqlDatabase db, const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q(db);
        if (!q.prepare(sql))
            return errorOf(q);
        for (const QVariant &b : binds)
            q.addBindValue(b);
        return q.exec() ? QString() : errorOf(q);
    }
    QVariant value(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q(m_db);
        q.prepare(sql);
        for (const QVariant &b : binds)
            q.addBindValue(b);
        if (!q.exec()) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(errorOf(q)));
            return {};
        }
        return q.next() ? q.value(0) : QVariant();
    }
    double number(const QString &sql, const QVariantList &binds = {}) { return value(sql, binds).toDouble(); }
    int count(const QString &sql, const QVariantList &binds = {}) { return value(sql, binds).toInt(); }
    QList<QSqlRecord> rows(const QString &sql, const QVariantList &binds = {})
    {
        QList<QSqlRecord> out;
        QSqlQuery q(m_db);
        q.prepare(sql);
        for (const QVariant &b : binds)
            q.addBindValue(b);
        if (!q.exec())
            qWarning("%s: %s", qPrintable(sql), qPrintable(errorOf(q)));
        while (q.next())
            out << q.record();
        return out;
    }
    QString newKey() { return value("select TKEYNO from GENKEYNO('genno')").toString(); }
    QString newDocNo(const QString &program, const QString &prefix)
    {
        return value("select odocno from SP_GETNEWDOCNO(?, current_timestamp, ?)", {program, prefix})
            .toString();
    }

    // A document's statements in one transaction, as a screen's save sends them: all or nothing.
    QString inTransaction(const QList<QPair<QString, QVariantList>> &statements)
    {
        if (!m_db.transaction())
            return m_db.lastError().text();
        for (const auto &s : statements) {
            const QString e = run(s.first, s.second);
            if (!e.isEmpty()) {
                m_db.rollback();
                return e;
            }
        }
        return m_db.commit() ? QString() : m_db.lastError().text();
    }

    // A goods receipt of one line: a layer of qty @ price of the item in the warehouse, entered at
    // the given time (its place in the first-in, first-out order). Returns the layer key.
    QString receive(const QString &item, const QString &wh, double qty, double price,
                    const QDateTime &entered, const QString &vendor = QStringLiteral("V0001"))
    {
        const QString key = newKey();
        const QString layer = newKey();
        const QString no = newDocNo("STOCKIN", "SI");
        const double amount = qRound64(qty * price * 100) / 100.0;
        const QString e = inTransaction(
            {{"insert into STOCKINH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, DTLSUMAMT, "
              "OTAMT, "
              "ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) values (?, 'SI', ?, ?, ?, 'v', ?, 0, ?, 0, 'O', 'TEST')",
              {key, no, entered, vendor, amount, amount}},
             {"insert into STOCKINL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, UNITNO, QTY, "
              "UNITPRICE, AMOUNT, SOURCENO, WHLKEYNO, STATUS, FIRSTUPDATE, FIRSTSTAFF) values (?, 1, ?, 'x', "
              "'PCS', ?, ?, 'PCS', ?, ?, ?, ?, ?, 'O', ?, 'TEST')",
              {key, item, wh, qty, qty, price, amount, layer, layer, entered}}});
        if (!e.isEmpty()) {
            qWarning("receive: %s", qPrintable(e));
            return {};
        }
        return layer;
    }

    double onHand(const QString &item, const QString &wh)
    {
        return number("select QTY from SP_GETWHQTY(?, ?)", {item, wh});
    }
    double layerUsed(const QString &layer)
    {
        return number("select USEQTY from WHM where KEYNO = ?", {layer});
    }

private:
    QString clerkName() const { return QStringLiteral("clerk@") + m_t->path(); }

    std::unique_ptr<TestDatabase> m_t;
    QSqlDatabase m_db;
};

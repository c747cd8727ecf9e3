#pragma once

// The trustee screens' tests: job cases, receivers and pay-to entries of their own (keys apart from the
// demo rows), and a look at what a stored document holds.

#include "support/screen_fixture.h"

#include "dataaccess/client/message_language.h"

#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

struct TrusteeRows
{
    const ScreenSession &s;

    void jobCase(const QString &key, const QString &caseNo, const QString &courtNo, const QString &client,
                 const QString &status = QStringLiteral("O")) const
    {
        s.exec(QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS) values "
                              "('%1', '%2', '%3', '%4', '%5')")
                   .arg(key, courtNo, caseNo, client, status));
    }

    // A receiver whose contact, phone and fax carry its tag (a letter).
    void receiver(const QString &name, const QString &tag, const QString &address1,
                  const QString &status = QStringLiteral("O")) const
    {
        s.exec(
            QStringLiteral("insert into MPFBANK (BANKNAME, ADDRESS1, ADDRESS2, ADDRESS3, CONTACT, TEL, FAX, "
                           "STATUS) values ('%1', '%3', 'Floor %2', 'District %2', 'Contact %2', "
                           "'Tel %2', 'Fax %2', '%4')")
                .arg(name, tag, address1, status));
    }

    void payTo(int seq, const QString &id, const QString &description) const
    {
        s.exec(QStringLiteral("insert into OTHERTRANTYPE (ISEQ, VID, VDESC) values (%1, '%2', '%3')")
                   .arg(seq)
                   .arg(id, description));
    }

    // The usual set: three open cases, one closed; two active receivers and an inactive one; two pay-to
    // entries.
    void standard() const
    {
        jobCase(QStringLiteral("TJ1"), QStringLiteral("101/2020"), QStringLiteral("HCB101/2020"),
                QStringLiteral("ALPHA CLIENT"));
        jobCase(QStringLiteral("TJ2"), QStringLiteral("102/2020"), QStringLiteral("HCB102/2020"),
                QStringLiteral("BETA CLIENT"));
        jobCase(QStringLiteral("TJ3"), QStringLiteral("103/2020"), QStringLiteral("HCB103/2020"),
                QStringLiteral("GAMMA CLIENT"));
        jobCase(QStringLiteral("TJ9"), QStringLiteral("109/2020"), QStringLiteral("HCB109/2020"),
                QStringLiteral("CLOSED CLIENT"), QStringLiteral("X"));
        receiver(QStringLiteral("TEST BANK A"), QStringLiteral("A"), QStringLiteral("1 A Street"));
        receiver(QStringLiteral("TEST BANK B"), QStringLiteral("B"), QStringLiteral("2 B Street"));
        receiver(QStringLiteral("TEST BANK GONE"), QStringLiteral("G"), QStringLiteral("9 Gone Street"),
                 QStringLiteral("X"));
        payTo(91, QStringLiteral("TP1"), QStringLiteral("Test Payee One"));
        payTo(92, QStringLiteral("TP2"), QStringLiteral("Test Payee Two"));
    }
};

// The languages of the messages in force at every turn of the event loops work waits in (a save waits for
// the server in one): what every other screen would speak meanwhile. Empty when work waited in none.
inline QSet<QString> languages_while(const std::function<void()> &work)
{
    QSet<QString> spoken;
    QTimer listen;
    listen.setInterval(0);
    QObject::connect(&listen, &QTimer::timeout, [&spoken] { spoken << message_language_code(); });
    listen.start();
    work();
    return spoken;
}

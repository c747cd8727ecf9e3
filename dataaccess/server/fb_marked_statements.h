#pragma once

#include "dataaccess/server/fb_client.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Statements with '?' marks run in one transaction of ours. A document's lines repeat one insert with
// other values, so each text is prepared once and run again for every row instead of being compiled
// anew each time. Every value goes in as UTF-8 text (or NULL), which the engine converts to the
// column's type as it converts a literal.
//
// A failure tells whether it lost a concurrent update, which a request may run again for.
class FbMarkedStatements
{
public:
    explicit FbMarkedStatements(FbTransaction &tr) : m_tr(tr) {}
    ~FbMarkedStatements();
    FbMarkedStatements(const FbMarkedStatements &) = delete;
    FbMarkedStatements &operator=(const FbMarkedStatements &) = delete;

    // Runs sql with values for its marks; false with the engine's message in *error. With rows, the
    // number of rows the statement touched goes there.
    bool execute(const QString &sql, const QStringList &values, QString *error, qint64 *rows = nullptr);
    // Runs a statement without marks once, without keeping it prepared.
    bool executeOnce(const QString &sql, QString *error);
    // Whether the last failure lost a concurrent update (fb_lost_concurrent_update).
    bool lostConcurrentUpdate() const { return m_lostConcurrentUpdate; }

private:
    struct Prepared
    {
        isc_stmt_handle handle = 0;
        int marks = 0;
    };
    bool prepare(const QString &sql, Prepared *prepared, QString *error);
    QString message(const ISC_STATUS *status) const;
    bool failed(const ISC_STATUS *status, QString *error);

    FbTransaction &m_tr;
    QHash<QString, Prepared> m_prepared;
    bool m_lostConcurrentUpdate = false;
};

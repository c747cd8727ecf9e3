#pragma once

#include "dataaccess/server/fb_client.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Statements with '?' marks run in one transaction of ours. A document's lines repeat one insert with
// other values, so each text is prepared once and run again for every row instead of being compiled
// anew each time. Every value goes in as UTF-8 text (or NULL), which the engine converts to the
// column's type as it converts a literal.
class FbMarkedStatements
{
public:
    explicit FbMarkedStatements(FbTransaction &tr) : m_tr(tr) {}
    ~FbMarkedStatements();
    FbMarkedStatements(const FbMarkedStatements &) = delete;
    FbMarkedStatements &operator=(const FbMarkedStatements &) = delete;

    // Runs sql with values for its marks; false with the engine's message in *error.
    bool execute(const QString &sql, const QStringList &values, QString *error);

private:
    struct Prepared
    {
        isc_stmt_handle handle = 0;
        int marks = 0;
    };
    bool prepare(const QString &sql, Prepared *prepared, QString *error);
    QString message(const ISC_STATUS *status) const;

    FbTransaction &m_tr;
    QHash<QString, Prepared> m_prepared;
};

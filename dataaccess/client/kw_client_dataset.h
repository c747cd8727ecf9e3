#pragma once

#include "dataaccess/client/dbo_client_dataset.h"

#include <QDateTime>
#include <QString>

#include <functional>

// The client dataset that stamps the four audit columns itself whenever a row is posted.
//
// Stamping is armed once a user code and a time have been handed over (the record-edit base does that
// before it posts); an invalid ZUpdateDateTime means "not armed" and the row posts unstamped, as the
// work datasets do. While armed, every post reads a fresh server time, so two posts never share a
// stale stamp:
//   LASTUPDATE := server time, LASTSTAFF := ZUserCode;
//   on insert, or when FIRSTUPDATE is null or FIRSTSTAFF empty: FIRSTUPDATE, FIRSTSTAFF likewise.
// Columns the table does not have are skipped. A stamp that cannot be made (no server time) stops the
// post with an error: a row is never stored without its audit data.
class TKWClientDataset : public TdbOClientDataset
{
    Q_OBJECT
public:
    using ServerTimeSource = std::function<QDateTime()>;

    explicit TKWClientDataset(QObject *parent = nullptr);

    QString ZUserCode() const { return m_userCode; }
    void setZUserCode(const QString &code) { m_userCode = code; }
    // The time of the last stamp; invalid (the "0" of the old design) at creation.
    QDateTime ZUpdateDateTime() const { return m_updateDateTime; }
    void setZUpdateDateTime(const QDateTime &time) { m_updateDateTime = time; }

    // Where every stamping dataset reads the server time. When none is installed, the dataset asks
    // its own connection: "MetaSql" "select OTIMESTAMP from GET_SERVERTIMESTAMP".
    static void setServerTimeSource(ServerTimeSource source);
    // The server's current time by the source above; raises when it cannot be read.
    QDateTime readServerTime();

protected:
    void DoBeforePost() override;

private:
    QString m_userCode;
    QDateTime m_updateDateTime;
};

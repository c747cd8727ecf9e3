/*
 * Stamps the audit columns with the server's time as a row is posted. When a user code and a valid
 * ZUpdateDateTime are set, DoBeforePost calls readServerTime, stores the result in ZUpdateDateTime
 * and hands it to stamp_audit_columns before the base post runs. readServerTime uses the
 * process-wide source installed by setServerTimeSource. Without one, it sends its own MetaSql
 * request and decodes the second record of the answer.
 */
#include "dataaccess/client/kw_client_dataset.h"
#include "dataaccess/client/server_clock.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/routines/app_error.h"

namespace {

TKWClientDataset::ServerTimeSource &time_source()
{
    // A function-local static shared by every instance; it stays empty until setServerTimeSource
    // installs a source.
    static TKWClientDataset::ServerTimeSource source;
    return source;
}

} // namespace

TKWClientDataset::TKWClientDataset(QObject *parent)
    : TdbOClientDataset(parent)
{}

void TKWClientDataset::setServerTimeSource(ServerTimeSource source)
{
    time_source() = std::move(source);
}

QDateTime TKWClientDataset::readServerTime()
{
    QDateTime t;
    if (time_source()) {
        t = time_source()();
    } else {
        DboRequest req;
        req.FunctionCode = QStringLiteral("MetaSql");
        req.SQL = QStringList{QStringLiteral("select OTIMESTAMP from GET_SERVERTIMESTAMP")};
        const DboAnswer answer = execute(req);
        // first record: the column description; second: the one row
        if (answer.Records.size() >= 2 && !answer.Records.at(1).isEmpty())
            t = field_value_from_wire(TFieldType::ftDateTime, 0, answer.Records.at(1).first()).toDateTime();
    }
    // An invalid result from the source and an answer without a row both end here, so the post
    // stops instead of stamping an invalid time.
    if (!t.isValid())
        raise_error(server_time_unavailable_message());
    return t;
}

void TKWClientDataset::DoBeforePost()
{
    if (m_updateDateTime.isValid() && !m_userCode.isEmpty()) {
        const QDateTime now = readServerTime();
        m_updateDateTime = now;
        stamp_audit_columns(*this, now, m_userCode, FirstStamp::NewOrUnset,
                            [this](TDataField *f, const QVariant &v) { setOwnFieldValue(f, v); });
    }
    TdbOClientDataset::DoBeforePost();
}

#include "moc_kw_client_dataset.cpp"

#include "dataaccess/server/fb_marked_statements.h"

#include <QByteArray>
#include <QVarLengthArray>

#include <vector>

namespace {

constexpr short kUtf8CharacterSet = 4;
// A mark's text travels as a VARCHAR, whose length is a 16-bit count of bytes.
constexpr qsizetype kMaxValueBytes = 32765;

} // namespace

FbMarkedStatements::~FbMarkedStatements()
{
    const FbClient &api = m_tr.api();
    for (Prepared &p : m_prepared) {
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};
        api.free(status, &p.handle, DSQL_drop);
    }
}

QString FbMarkedStatements::message(const ISC_STATUS *status) const
{
    return fb_message(m_tr.api(), status, QLatin1StringView("\n"));
}

bool FbMarkedStatements::failed(const ISC_STATUS *status, QString *error)
{
    if (!fb_failed(status))
        return false;
    *error = message(status);
    m_lostConcurrentUpdate = fb_lost_concurrent_update(status);
    return true;
}

bool FbMarkedStatements::executeOnce(const QString &sql, QString *error)
{
    m_lostConcurrentUpdate = false;
    const QByteArray text = sql.toUtf8();
    // The length is 16 bits wide; 0 makes the library read up to the terminating zero instead.
    const unsigned short length = text.size() > 0xffff ? 0 : static_cast<unsigned short>(text.size());
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    m_tr.api().immediate(status, m_tr.db(), m_tr.handle(), length, text.constData(), SQL_DIALECT_V6, nullptr);
    return !failed(status, error);
}

bool FbMarkedStatements::prepare(const QString &sql, Prepared *prepared, QString *error)
{
    const FbClient &api = m_tr.api();
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    isc_stmt_handle handle = 0;
    if (api.allocate(status, m_tr.db(), &handle), failed(status, error))
        return false;
    const QByteArray text = sql.toUtf8();
    const unsigned short length = text.size() > 0xffff ? 0 : static_cast<unsigned short>(text.size());
    std::vector<char> da(XSQLDA_LENGTH(1), 0);
    auto *in = reinterpret_cast<XSQLDA *>(da.data());
    in->version = SQLDA_VERSION1;
    in->sqln = 1;
    if (api.prepare(status, m_tr.handle(), &handle, length, text.constData(), SQL_DIALECT_V6, nullptr),
        failed(status, error)
        || (api.describeBind(status, &handle, SQLDA_VERSION1, in), failed(status, error))) {
        ISC_STATUS ignored[ISC_STATUS_LENGTH] = {};
        api.free(ignored, &handle, DSQL_drop);
        return false;
    }
    prepared->handle = handle;
    prepared->marks = in->sqld;
    return true;
}

bool FbMarkedStatements::execute(const QString &sql, const QStringList &values, QString *error, qint64 *rows)
{
    m_lostConcurrentUpdate = false;
    auto found = m_prepared.find(sql);
    if (found == m_prepared.end()) {
        Prepared prepared;
        if (!prepare(sql, &prepared, error))
            return false;
        found = m_prepared.insert(sql, prepared);
    }
    if (found->marks != values.size()) {
        *error = QStringLiteral("The statement has %1 marks but %2 values came with it: %3")
                     .arg(found->marks)
                     .arg(values.size())
                     .arg(sql);
        return false;
    }

    const int n = int(values.size());
    std::vector<char> da(XSQLDA_LENGTH(qMax(1, n)), 0);
    auto *in = reinterpret_cast<XSQLDA *>(da.data());
    in->version = SQLDA_VERSION1;
    in->sqln = short(qMax(1, n));
    in->sqld = short(n);
    // Each value as a VARCHAR: two bytes of length, then its UTF-8 bytes.
    std::vector<QByteArray> data(static_cast<size_t>(n));
    std::vector<short> nulls(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR &v = in->sqlvar[i];
        const QString &value = values.at(i);
        const QByteArray utf8 = value.toUtf8();
        if (utf8.size() > kMaxValueBytes) {
            *error = QStringLiteral("A value of %1 bytes is too long for a statement's mark").arg(utf8.size());
            return false;
        }
        QByteArray &buffer = data[size_t(i)];
        buffer.resize(2 + utf8.size());
        const auto length = static_cast<short>(utf8.size());
        memcpy(buffer.data(), &length, 2);
        memcpy(buffer.data() + 2, utf8.constData(), size_t(utf8.size()));
        nulls[size_t(i)] = value.isNull() ? -1 : 0;
        v.sqltype = SQL_VARYING | 1;
        v.sqlsubtype = kUtf8CharacterSet;
        v.sqlscale = 0;
        v.sqllen = static_cast<short>(qMax<qsizetype>(1, utf8.size()));
        v.sqldata = buffer.data();
        v.sqlind = &nulls[size_t(i)];
    }
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    m_tr.api().execute(status, m_tr.handle(), &found->handle, SQLDA_VERSION1, n ? in : nullptr);
    if (failed(status, error))
        return false;
    return !rows || fb_rows_affected(m_tr.api(), &found->handle, rows, error);
}

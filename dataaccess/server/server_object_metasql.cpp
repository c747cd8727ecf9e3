#include "dataaccess/server/server_objects.h"

#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/packet_files.h"
#include "dataaccess/server/sql_judge.h"

#include <QFile>
#include <QUuid>

namespace {

// A query asked for in packets: once it has more rows than a page, the page (descriptions, the first n
// rows and the marker) leaves at once and the worker goes on fetching the rest into the packet file, so
// the client shows and decodes the first rows while the server still reads the others.
class PacketedAnswer : public QueryRowSink
{
public:
    PacketedAnswer(ServerContext &context, int pageRows)
        : m_context(context)
        , m_pageRows(pageRows)
    {}

    ~PacketedAnswer() override
    {
        if (m_fill && !m_ended)
            end(QStringLiteral("The query ended before its last row"));
    }

    bool rowWritten(DboAnswerWriter &writer, QList<qsizetype> &starts, QString *error) override
    {
        if (m_context.stopped()) {
            *error = QStringLiteral("The client is gone");
            return false;
        }
        if (m_fill) {
            if (m_fill->Cancelled) {
                *error = QStringLiteral("The packet file was removed");
                return false;
            }
            // Rows go to the file in batches of a page or less, so a reader waits for one page at most
            // (also when the fetch then stops for a while, on a locked row for one).
            if (starts.size() < m_pageRows && writer.size() - starts.first() < kBatchBytes)
                return true;
            return flush(writer, starts, error);
        }
        // starts holds the descriptions record and the rows so far; one row more than the page shows that
        // the answer goes on.
        if (starts.size() - 1 <= m_pageRows)
            return true;
        return sendFirstPage(writer, starts, error);
    }

    bool committed() const override { return m_fill != nullptr; }

    // The query has ended: the rows still in the writer go to the file (when it has one) and the fill ends.
    bool finish(DboAnswerWriter &writer, QList<qsizetype> &starts, QString *error)
    {
        if (!m_fill)
            return true;
        const bool ok = flush(writer, starts, error);
        end(ok ? QString() : *error);
        return ok;
    }

    // The query failed after the first page had left: its readers learn why.
    void fail(const QString &error) { end(error); }

    bool started() const { return m_fill != nullptr; }
    // The first page, when nobody took it at once.
    QByteArray firstPage() const { return m_firstPage; }

private:
    static constexpr qsizetype kBatchBytes = 64 * 1024;

    bool sendFirstPage(DboAnswerWriter &writer, QList<qsizetype> &starts, QString *error)
    {
        m_name = QStringLiteral("_dbO") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".dbt");
        const QString path = packet_file_path(m_context, m_name);
        if (path.isEmpty()) {
            *error = QStringLiteral("Cannot write the packet file: there is no packet folder");
            return false;
        }
        QString why;
        if (!create_packet_file(&m_file, path, &why)) {
            *error = QStringLiteral("Cannot write the packet file: ") + why;
            return false;
        }
        m_fill = m_context.Packets->add(m_name, m_context.Session, m_context.Client, m_context.User);
        m_fill->Language = m_context.Language;
        {
            QMutexLocker lock(&m_fill->Mutex);
            m_fill->Sent = m_pageRows;
        }
        DboAnswerWriter page(DBO_STATUS_OK, starts.at(m_pageRows + 1) - starts.at(0) + 256);
        page.addRawRecords(writer.data() + starts.at(0), starts.at(m_pageRows + 1) - starts.at(0),
                           quint32(m_pageRows + 1));
        // Every row fetched so far goes to the file, the one past the page included.
        if (!append_packet_rows(&m_file, *m_context.Packets, *m_fill, writer, starts, 1, &why)) {
            *error = QStringLiteral("Cannot write the packet file: ") + why;
            m_file.close();
            remove_packet(m_context, m_name);
            m_fill.reset();
            return false;
        }
        // The rows known so far: the whole count is not known before the query ends.
        add_packet_marker(page, m_name, int(starts.size() - 1), m_pageRows, PACKET_FILE_HEADER + written());
        writer = DboAnswerWriter(DBO_STATUS_OK, kBatchBytes * 2);
        starts.clear();
        if (m_context.AnswerNow)
            m_context.AnswerNow(page.finish()); // a client gone meanwhile still has its file filled
        else
            m_firstPage = page.finish();
        return true;
    }

    bool flush(DboAnswerWriter &writer, QList<qsizetype> &starts, QString *error)
    {
        QString why;
        if (!append_packet_rows(&m_file, *m_context.Packets, *m_fill, writer, starts, 0, &why)) {
            *error = QStringLiteral("Cannot write the packet file: ") + why;
            return false;
        }
        writer = DboAnswerWriter(DBO_STATUS_OK, kBatchBytes * 2);
        starts.clear();
        // The file is on disk, not in memory, but it is held to the same limit as an answer.
        if (m_context.MaxAnswerBytes > 0 && written() > m_context.MaxAnswerBytes) {
            *error = answer_too_large_message(m_context.MaxAnswerBytes);
            return false;
        }
        return true;
    }

    qint64 written() const
    {
        QMutexLocker lock(&m_fill->Mutex);
        return m_fill->RowEnds.isEmpty() ? 0 : m_fill->RowEnds.last();
    }

    void end(const QString &error)
    {
        m_ended = true;
        m_file.close();
        QMutexLocker lock(&m_fill->Mutex);
        if (error.isEmpty())
            m_fill->Done = true;
        else if (m_fill->Error.isEmpty())
            m_fill->Error = error;
        m_fill->Grown.wakeAll();
    }

    ServerContext &m_context;
    const int m_pageRows;
    QString m_name;
    QFile m_file;
    std::shared_ptr<PacketFill> m_fill;
    QByteArray m_firstPage;
    bool m_ended = false;
};

// A whole answer: the rows leave in parts of a bounded size while the worker fetches the next ones, so
// the client decodes the first rows while the server still reads the others and neither end holds the
// whole answer in wire form. The limit on the answer's size counts every part.
class StreamedAnswer : public QueryRowSink
{
public:
    explicit StreamedAnswer(ServerContext &context)
        : m_context(context)
    {}

    bool rowWritten(DboAnswerWriter &writer, QList<qsizetype> &starts, QString *error) override
    {
        if (m_context.stopped()) {
            *error = QStringLiteral("The client is gone");
            return false;
        }
        const qsizetype held = writer.size() - starts.first();
        if (m_context.MaxAnswerBytes > 0 && m_sent + held > m_context.MaxAnswerBytes) {
            *error = answer_too_large_message(m_context.MaxAnswerBytes);
            return false;
        }
        if (held < DBO_ANSWER_PART_BYTES || !m_context.AnswerNow)
            return true;
        m_sent += held;
        starts.clear();
        if (!m_context.AnswerNow(writer.finishPart())) {
            *error = QStringLiteral("The client is gone");
            return false;
        }
        m_parts = true;
        return true;
    }

    bool committed() const override { return m_parts; }

private:
    ServerContext &m_context;
    qint64 m_sent = 0;
    bool m_parts = false;
};

} // namespace

DboAnswer TServerObjectMetaSql::process(const DboRequest &request, ServerContext &context)
{
    if (!request.PacketFile.isEmpty())
        remove_packet(context, request.PacketFile);

    const QString sql = request.SQL.join(QLatin1Char('\n'));
    if (sql.size() > context.MaxRequestChars)
        return DboAnswer::failure(
            DBO_STATUS_QUERY_FAILED,
            SqlJudge::too_long_message(sql.size(), context.MaxRequestChars, request.Language));
    // A query reads; what writes is sent as a statement, where the database's rights and guards judge it.
    if (!SqlJudge::reads_only(sql))
        return DboAnswer::failure(
            DBO_STATUS_QUERY_FAILED,
            server_text(request.Language,
                        QStringLiteral("MetaSql only reads rows (select); the statement was not run: "),
                        QStringLiteral("MetaSql 只读取数据(select);这个语句没有执行: "))
                + sql.left(200));
    DboAnswer refusal;
    if (SqlJudge::refuses_text(sql, request.Language, &refusal, context.Stop))
        return refusal;
    if (context.stopped()) // its client has gone: nobody waits for the rows
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED, QStringLiteral("The client is gone"));
    DboAnswerWriter all(DBO_STATUS_OK);
    QList<qsizetype> starts;
    QString error;
    DboAnswer answer;
    answer.Status = DBO_STATUS_OK;
    if (request.PacketSize <= 0) {
        StreamedAnswer parts(context);
        if (!run_query(context, sql, &all, &starts, &error, &parts))
            return DboAnswer::failure(DBO_STATUS_QUERY_FAILED, error);
        answer.Encoded = all.finish();
        return answer;
    }

    PacketedAnswer packets(context, request.PacketSize);
    if (!run_query(context, sql, &all, &starts, &error, &packets)) {
        if (!packets.started())
            return DboAnswer::failure(DBO_STATUS_QUERY_FAILED, error);
        packets.fail(error); // the page has left; the client hears of it with its next packet
        answer.Encoded = packets.firstPage();
        return answer;
    }
    if (!packets.started()) {
        answer.Encoded = all.finish(); // no more rows than a page: no packet file
        return answer;
    }
    if (!packets.finish(all, starts, &error))
        qWarning("Request server: a packet file was left short: %s", qPrintable(error));
    answer.Encoded = packets.firstPage();
    return answer;
}

#include "dataaccess/server/server_objects.h"

#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/packet_files.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <limits>

DboAnswer TServerObjectMetaSql::process(const DboRequest &request, ServerContext &context)
{
    if (!request.PacketFile.isEmpty())
        remove_packet(context, request.PacketFile);

    DboAnswerWriter all(DBO_STATUS_OK);
    QList<qsizetype> starts;
    QString error;
    if (!run_query(context, request.SQL.join(QLatin1Char('\n')), &all, &starts, &error))
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED, error);

    DboAnswer answer;
    answer.Status = DBO_STATUS_OK;
    const int total = int(starts.size()) - 1;
    const int n = request.PacketSize;
    if (n <= 0 || total <= n) {
        answer.Encoded = all.finish();
        return answer;
    }

    // More rows than asked for: all of them go to a packet file, the first n into the answer.
    const QString name = QStringLiteral("_dbO") + QUuid::createUuid().toString(QUuid::Id128)
        + QStringLiteral(".dbt");
    const QString path = packet_file_path(context, name);
    if (path.isEmpty() || !write_packet_file(path, all, starts, &error))
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED,
                                  QStringLiteral("Cannot write the packet file: ") + error);
    context.Packets->setRowsSent(name, n);
    DboAnswerWriter part(DBO_STATUS_OK);
    part.addRawRecords(all.data() + starts.at(0), starts.at(n + 1) - starts.at(0), quint32(n + 1));
    add_packet_marker(part, name, total, n, QFileInfo(path).size());
    answer.Encoded = part.finish();
    return answer;
}

#include "dataaccess/server/server_objects.h"

#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/packet_files.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <limits>

DboAnswer TServerObjectNextPacket::process(const DboRequest &request, ServerContext &context)
{
    const QString path = packet_file_path(context, request.PacketFile);
    const int from = context.Packets ? context.Packets->rowsSent(request.PacketFile) : -1;
    if (path.isEmpty() || from < 0 || !QFile::exists(path))
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED,
                                  QStringLiteral("Packet file not found: ") + request.PacketFile);
    QByteArray rows;
    int taken = 0, total = 0;
    QString error;
    const int n = request.PacketSize > 0 ? request.PacketSize : std::numeric_limits<int>::max() - from;
    if (!read_packet_rows(path, from, n, &rows, &taken, &total, &error))
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED, error);
    const int sent = from + taken;
    context.Packets->setRowsSent(request.PacketFile, sent);
    DboAnswerWriter w(DBO_STATUS_OK, rows.size() + 128);
    w.addRawRecords(rows.constData(), rows.size(), quint32(taken));
    if (sent < total)
        add_packet_marker(w, request.PacketFile, total, sent, QFileInfo(path).size());
    DboAnswer answer;
    answer.Status = DBO_STATUS_OK;
    answer.Encoded = w.finish();
    return answer;
}

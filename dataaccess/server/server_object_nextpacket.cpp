#include "dataaccess/server/server_objects.h"

#include "dataaccess/server/packet_files.h"

#include <QFile>

#include <algorithm>
#include <limits>

DboAnswer TServerObjectNextPacket::process(const DboRequest &request, ServerContext &context)
{
    const QString path = packet_file_path(context, request.PacketFile);
    const std::shared_ptr<PacketFill> fill =
        path.isEmpty() || !context.Packets
            ? nullptr
            : context.Packets->find(request.PacketFile, context.Session, context.User);
    if (!fill || !QFile::exists(path))
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED,
                                  server_text(request.Language, QStringLiteral("Packet file not found: "),
                                              QStringLiteral("找不到数据包文件: "))
                                      + request.PacketFile);
    int from = 0, taken = 0, known = 0;
    qint64 begin = 0, end = 0, written = 0;
    {
        QMutexLocker lock(&fill->Mutex);
        from = fill->Sent;
        const qint64 n = request.PacketSize > 0 ? request.PacketSize : std::numeric_limits<int>::max() - from;
        // The rows of this piece and the one after them, which tells whether a marker ends the piece; the
        // query that writes them may still run on another worker.
        // A client gone meanwhile stops the wait (its worker is needed elsewhere). However many rows were
        // asked for, a piece holds no more than MaxPieceBytes of them: the rest waits for the next request.
        const auto enoughBytes = [&] {
            const qint64 begin = from > 0 && from <= fill->RowEnds.size() ? fill->RowEnds.at(from - 1) : 0;
            return context.MaxPieceBytes > 0 && fill->RowEnds.size() > from + 1
                   && fill->RowEnds.last() - begin > context.MaxPieceBytes;
        };
        while (!fill->Done && fill->Error.isEmpty() && fill->RowEnds.size() <= from + n && !enoughBytes()) {
            if (context.stopped())
                return DboAnswer::failure(DBO_STATUS_QUERY_FAILED, QStringLiteral("The client is gone"));
            fill->Grown.wait(&fill->Mutex, 100);
        }
        known = int(fill->RowEnds.size());
        if (!fill->Done && known <= from + n && !enoughBytes())
            return DboAnswer::failure(DBO_STATUS_QUERY_FAILED, fill->Error);
        taken = int(qMin<qint64>(n, qMax(0, known - from)));
        begin = from > 0 && from <= known ? fill->RowEnds.at(from - 1) : 0;
        if (context.MaxPieceBytes > 0 && taken > 1) {
            // The rows that end within the bound, the first one always.
            const auto last =
                std::upper_bound(fill->RowEnds.cbegin() + from + 1, fill->RowEnds.cbegin() + from + taken,
                                 begin + context.MaxPieceBytes);
            taken = int(last - (fill->RowEnds.cbegin() + from));
        }
        end = taken > 0 ? fill->RowEnds.at(from + taken - 1) : begin;
        written = known > 0 ? fill->RowEnds.last() : 0;
        fill->Sent = from + taken;
    }
    QByteArray rows;
    QString error;
    if (taken > 0 && !read_packet_rows(path, begin, end, &rows, &error))
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED, error);
    DboAnswerWriter w(DBO_STATUS_OK, rows.size() + 128);
    w.addRawRecords(rows.constData(), rows.size(), quint32(taken));
    if (from + taken < known)
        add_packet_marker(w, request.PacketFile, known, from + taken, PACKET_FILE_HEADER + written);
    DboAnswer answer;
    answer.Status = DBO_STATUS_OK;
    answer.Encoded = w.finish();
    return answer;
}

#include "dataaccess/server/server_objects.h"

#include "dataaccess/server/fb_client.h"
#include "dataaccess/server/packet_files.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <limits>

DboAnswer TServerObjectKillPacket::process(const DboRequest &request, ServerContext &context)
{
    if (packet_file_path(context, request.PacketFile).isEmpty())
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED,
                                  QStringLiteral("Not a packet file of this server: ") + request.PacketFile);
    // Only a list of the request's user goes; one that is gone already, or another user's, is not found.
    if (!remove_packet(context, request.PacketFile))
        return DboAnswer::failure(DBO_STATUS_QUERY_FAILED,
                                  server_text(request.Language, QStringLiteral("Packet file not found: "),
                                              QStringLiteral("找不到数据包文件: "))
                                      + request.PacketFile);
    return DboAnswer{DBO_STATUS_OK, {}, {}};
}

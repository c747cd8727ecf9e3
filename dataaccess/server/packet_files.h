#pragma once

// Packet files: large answers kept on the server's disk and fetched piece by piece. Layout of a file:
// magic, row count, one 64-bit offset per row (from the start of the rows), then the rows in wire form.

#include "dataaccess/server/server_context.h"

#include <QByteArray>
#include <QList>
#include <QString>

class DboAnswerWriter;

// Rows are the records 1.. of the writer's data (record 0 holds the descriptions). The file is readable
// by its owner only.
bool write_packet_file(const QString &path, const DboAnswerWriter &all, const QList<qsizetype> &starts,
                       QString *error);
// Rows [from, from + count) of a packet file in wire form; *total gets its row count.
bool read_packet_rows(const QString &path, int from, int count, QByteArray *rows, int *taken, int *total,
                      QString *error);
// The record that ends a packet answer.
void add_packet_marker(DboAnswerWriter &w, const QString &name, int total, int sent, qint64 bytes);
void remove_packet(ServerContext &context, const QString &name);

// The full path of a packet file named by a client, or empty when the name is not one of ours:
// only a plain "_dbO<letters and digits>.dbt" name inside the run's packet folder is accepted.
QString packet_file_path(const ServerContext &context, const QString &fileName);

// This run's packet folder, made fresh under base as "dbOTempData-<uid>-<pid>-<random>" with mode 0700,
// so no other user can read the answers in it nor have made it beforehand (an existing folder or link of
// that name makes the creation fail, never gets used). Folders of this user's earlier runs whose program
// has ended are removed first. Empty, with *error, when no folder could be made.
QString make_packet_folder(const QString &base, QString *error);

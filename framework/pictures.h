#pragma once

#include <QString>

class QLabel;
class TDataField;

// Item pictures are kept as JPEG: in blob fields and as files in the report temp folder.

// Shows the JPEG held in a blob field in image; an empty field, a missing one, or data that is not a
// readable JPEG clears the picture instead.
void show_jpeg_field(const TDataField *field, QLabel *image);
// The same for the JPEG bytes themselves.
void show_jpeg(const QByteArray &data, QLabel *image);

// Loads a bitmap file and writes it as a JPEG with the codec's default quality; true when written.
// Raises when the bitmap cannot be read or the JPEG cannot be written.
bool bmp_to_jpeg(const QString &bmpFile, const QString &jpegFile);

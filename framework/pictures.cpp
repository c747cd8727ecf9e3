/*
 * Shows JPEG pictures in a label and converts bitmap files to JPEG. show_jpeg_field only unwraps a
 * blob field into bytes, with no field or a null one giving empty bytes, and hands them to
 * show_jpeg.
 */
#include "framework/pictures.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dataset_field.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>

void show_jpeg_field(const TDataField *field, QLabel *image)
{
    show_jpeg(field && !field->isNull() ? field->asBytes() : QByteArray(), image);
}

void show_jpeg(const QByteArray &data, QLabel *image)
{
    // A null label is ignored.
    if (!image)
        return;
    QImage picture;
    // Empty data, a failed decode or a null image all clear the label, so no earlier picture stays
    // shown.
    if (data.isEmpty() || !picture.loadFromData(data, "JPG") || picture.isNull()) {
        image->clear();
        return;
    }
    image->setPixmap(QPixmap::fromImage(picture));
}

bool bmp_to_jpeg(const QString &bmpFile, const QString &jpegFile)
{
    QImage picture;
    if (!picture.load(bmpFile, "BMP"))
        raise_error(QStringLiteral("Cannot read the bitmap %1").arg(QDir::toNativeSeparators(bmpFile)));
    if (!picture.save(jpegFile, "JPG"))
        raise_error(QStringLiteral("Cannot write the picture %1").arg(QDir::toNativeSeparators(jpegFile)));
    return true;
}

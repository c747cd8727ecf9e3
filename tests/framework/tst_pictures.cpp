/*
 * Checks two picture helpers: show_jpeg_field, which puts a blob field's JPEG into a QLabel or
 * clears the label, and bmp_to_jpeg, which turns a bitmap file into a JPEG file or raises
 * AppError. A 40x30 picture, half red and half blue, is encoded in memory or saved to a temporary
 * directory, run through a helper and read back. Colours are compared with a tolerance because
 * JPEG is lossy. The conversion test then feeds its output file through the blob path, so the two
 * helpers are also checked as a chain.
 */
#include "framework/pictures.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_dataset.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Left half red, right half blue, so a picture that comes back can be told from any other.
QImage testPicture()
{
    // Format_RGB32 has no alpha, so the only change a round trip can make to the pixels is
    // compression.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so each data row can pick its format without touching
    // disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Colours within what JPEG compression leaves of them.
bool near(QRgb a, QRgb b)
{
    // With a tolerance of 40 per channel, red read back as (230, 20, 10) still passes. Red against
    // blue differs by 255 in two channels and fails.
    return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 && qAbs(qBlue(a) - qBlue(b)) < 40;
}

} // namespace

class tst_pictures : public QObject
{
    Q_OBJECT

private slots:
    void jpegFieldShownOrCleared_data();
    void jpegFieldShownOrCleared();
    void bitmapConvertedToJpeg();
    void bitmapConversionFailuresRaise();
};

void tst_pictures::jpegFieldShownOrCleared_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("shown");
    QTest::newRow("jpeg") << encoded(testPicture(), "JPG") << true;
    QTest::newRow("empty blob") << QByteArray() << false;
    // These bytes decode as no image, so the label must end up empty.
    QTest::newRow("garbage") << QByteArray("\xff\xd8 this is no picture at all") << false;
    // Only the first 20 bytes of a valid JPEG are kept, so a header without its image data must
    // also clear the label.
    QTest::newRow("cut-off jpeg") << encoded(testPicture(), "JPG").left(20) << false;
    // A valid picture in another format is still refused, so the helper accepts JPEG only and not
    // any format QImage can read.
    QTest::newRow("png is not a jpeg") << encoded(testPicture(), "PNG") << false;
}

void tst_pictures::jpegFieldShownOrCleared()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, shown);

    TdbOClientDataset ds;
    ds.AddFieldDef(QStringLiteral("ITEMNO"), TFieldType::ftString, 10);
    ds.AddFieldDef(QStringLiteral("PICTURE"), TFieldType::ftBlob);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("ITEMNO"))->setValue(QStringLiteral("A1"));
    // An empty array is stored as a null QVariant, so the empty-blob row tests a null field rather
    // than a zero-length one.
    ds.FieldByName(QStringLiteral("PICTURE"))->setValue(data.isEmpty() ? QVariant() : QVariant(data));
    ds.Post();

    // The label shows an earlier item's picture, which must not stay behind.
    QLabel image;
    // This 5x5 placeholder pixmap must be gone by the end of every row that is not shown, which
    // proves the helper clears the label.
    image.setPixmap(QPixmap::fromImage(QImage(5, 5, QImage::Format_RGB32)));

    show_jpeg_field(ds.FieldByName(QStringLiteral("PICTURE")), &image);
    const QPixmap pixmap = image.pixmap();
    QCOMPARE(!pixmap.isNull(), shown);
    if (shown) {
        // Pixel (5, 15) lies in the red left half and (35, 15) in the blue right half of the
        // 40-wide picture, so a mirrored or recoloured image fails.
        QCOMPARE(pixmap.size(), QSize(40, 30));
        const QImage back = pixmap.toImage();
        QVERIFY(near(back.pixel(5, 15), qRgb(255, 0, 0)));
        QVERIFY(near(back.pixel(35, 15), qRgb(0, 0, 255)));
    }
}

void tst_pictures::bitmapConvertedToJpeg()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file names contain a space, so paths must be passed on whole.
    const QString bmp = dir.filePath(QStringLiteral("item A1.bmp"));
    const QString jpg = dir.filePath(QStringLiteral("item A1.jpg"));
    QVERIFY(testPicture().save(bmp, "BMP"));

    QVERIFY(bmp_to_jpeg(bmp, jpg));

    QImageReader reader(jpg);
    // The reader must report jpeg for the output, not just accept a file with a .jpg name.
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage back = reader.read();
    QCOMPARE(back.size(), QSize(40, 30));
    QVERIFY(near(back.pixel(5, 15), qRgb(255, 0, 0)));
    QVERIFY(near(back.pixel(35, 15), qRgb(0, 0, 255)));

    // The file reads back through the blob path as well.
    QFile file(jpg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    TdbOClientDataset ds;
    ds.AddFieldDef(QStringLiteral("PICTURE"), TFieldType::ftBlob);
    ds.CreateDataSet();
    ds.Append();
    ds.Field(0)->setValue(file.readAll());
    ds.Post();
    QLabel image;
    show_jpeg_field(ds.Field(0), &image);
    QCOMPARE(image.pixmap().size(), QSize(40, 30));
}

void tst_pictures::bitmapConversionFailuresRaise()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString bmp = dir.filePath(QStringLiteral("a.bmp"));
    const QString jpg = dir.filePath(QStringLiteral("a.jpg"));

    // Missing bitmap.
    QVERIFY_THROWS_EXCEPTION(AppError, bmp_to_jpeg(bmp, jpg));
    // A failed conversion must leave no target file behind.
    QVERIFY(!QFile::exists(jpg));

    // A file that is not a bitmap.
    QFile junk(bmp);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // The file starts with BM, as a bitmap does, but no valid bitmap follows.
    junk.write("BM not really");
    junk.close();
    QVERIFY_THROWS_EXCEPTION(AppError, bmp_to_jpeg(bmp, jpg));

    // A target that cannot be written.
    QVERIFY(testPicture().save(bmp, "BMP"));
    // The source is now a valid bitmap, so only the unwritable target can cause this AppError.
    QVERIFY_THROWS_EXCEPTION(AppError, bmp_to_jpeg(bmp, dir.filePath(QStringLiteral("no/such/dir/a.jpg"))));
}

QTEST_MAIN(tst_pictures)
#include "tst_pictures.moc"

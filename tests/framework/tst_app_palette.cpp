// Disabled texts stay readable: every disabled text colour of the program's palette keeps at least 4.5:1
// against the backgrounds it is drawn on, for the style's light greys and for a dark theme alike, and a
// disabled label is painted in that colour.

#include "framework/app_palette.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QtTest>

// Each data function feeds its rows to the test of the same name. The label test uses the
// application's palette and restores it afterwards.
class tst_app_palette : public QObject
{
    Q_OBJECT
private slots:
    void contrast_data();
    void contrast();
    void disabledTexts_data();
    void disabledTexts();
    void disabledLabelIsPaintedReadable();
};

void tst_app_palette::contrast_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // The two rows mark the ends of the range: black on white gives the highest ratio, and two
    // equal colours give the lowest.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("the same") << QColor("#777777") << QColor("#777777") << 1.0;
    QTest::newRow("the style's disabled grey") << QColor("#bebebe") << QColor("#efefef") << 1.62;
    // Swaps the pair from the row before and expects the same ratio, so contrast_ratio must not
    // depend on the order of its arguments.
    QTest::newRow("order does not matter") << QColor("#efefef") << QColor("#bebebe") << 1.62;
}

void tst_app_palette::contrast()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // Allows 0.01 of difference because the expected ratios are rounded to two places. On failure
    // the actual ratio is printed.
    QVERIFY2(std::abs(contrast_ratio(a, b) - ratio) < 0.01,
             qPrintable(QString::number(contrast_ratio(a, b))));
}

void tst_app_palette::disabledTexts_data()
{
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    // The columns are window, base and text, all for the Disabled group. The last row feeds a
    // colour that already meets the threshold, to check that it is left unchanged.
    QTest::newRow("light greys") << QColor("#efefef") << QColor("#efefef") << QColor("#bebebe");
    QTest::newRow("white edits") << QColor("#efefef") << QColor("#ffffff") << QColor("#c0c0c0");
    QTest::newRow("dark theme") << QColor("#2b2b2b") << QColor("#1e1e1e") << QColor("#555555");
    QTest::newRow("already readable") << QColor("#efefef") << QColor("#ffffff") << QColor("#333333");
}

void tst_app_palette::disabledTexts()
{
    QFETCH(QColor, window);
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QPalette p;
    // Window and Button get the same background, so the text is checked against just two
    // backgrounds: window and base.
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        p.setColor(QPalette::Disabled, role, window);
    p.setColor(QPalette::Disabled, QPalette::Base, base);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, text);
    // The result is kept apart from p, so p stays as the reference for the enabled colour compared
    // at the end.
    const QPalette readable = readable_palette(p);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText}) {
        const QColor c = readable.color(QPalette::Disabled, role);
        // Every disabled text role must meet the threshold on both backgrounds, because such text
        // can be drawn on either.
        for (const QColor &background : {window, base})
            QVERIFY2(contrast_ratio(c, background) >= kDisabledTextContrast,
                     qPrintable(c.name() + QStringLiteral(" on ") + background.name()));
        // The input colour chooses the branch: if it met the threshold on both backgrounds, it
        // must come back as it was; otherwise it must have been replaced.
        if (contrast_ratio(text, window) >= kDisabledTextContrast
            && contrast_ratio(text, base) >= kDisabledTextContrast)
            QCOMPARE(c, text); // a readable colour is left alone
        else
            QVERIFY(c != text);
    }
    // Enabled texts are the style's own.
    QCOMPARE(readable.color(QPalette::Active, QPalette::WindowText),
             p.color(QPalette::Active, QPalette::WindowText));
}

void tst_app_palette::disabledLabelIsPaintedReadable()
{
    // apply_readable_palette changes the palette for the whole application. The old palette is
    // saved and put back before the verdict, so a failing check does not leave the changed palette
    // behind.
    const QPalette before = QApplication::palette();
    apply_readable_palette();
    // Full block characters fill most of the text area, so at least some pixels carry the solid
    // text colour and not only blended edges.
    QLabel label(QStringLiteral("██████"));
    label.setEnabled(false);
    label.resize(label.sizeHint());
    const QImage image = label.grab().toImage();
    const QColor background = QApplication::palette().color(QPalette::Disabled, QPalette::Window);
    // Starts at 1, the lowest possible ratio, and keeps the highest ratio of any pixel. Background
    // pixels add nothing, so a single pixel at the threshold is enough.
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, contrast_ratio(image.pixelColor(x, y), background));
    QApplication::setPalette(before);
    QVERIFY2(best >= kDisabledTextContrast, qPrintable(QString::number(best)));
}

// Builds a QApplication, which QLabel and grabbing a widget require.
QTEST_MAIN(tst_app_palette)
#include "tst_app_palette.moc"

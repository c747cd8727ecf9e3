/*
 * Builds a palette whose disabled text roles stay readable. sRGB colours are turned into relative
 * luminance, and contrast_ratio compares two luminances. readable_palette steps each disabled text
 * colour away from the disabled window, base and button colours until its lowest contrast against
 * all three reaches kDisabledTextContrast. apply_readable_palette installs the result on the
 * application.
 */
#include "framework/app_palette.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

namespace {

double channel(double c)
{
    // Linearises one sRGB channel in 0..1: a straight line near black, a 2.4 power curve above it;
    // 0.5 gives about 0.214.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double least_contrast(const QColor &text, const QList<QColor> &backgrounds)
{
    // Starts at 21, the highest possible ratio, so an empty background list gives 21.
    double least = 21;
    for (const QColor &b : backgrounds)
        least = std::min(least, contrast_ratio(text, b));
    return least;
}

} // namespace

double contrast_ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the ratio finite; white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette readable_palette(const QPalette &base)
{
    QPalette p = base;
    const QList<QColor> backgrounds{p.color(QPalette::Disabled, QPalette::Window),
                                    p.color(QPalette::Disabled, QPalette::Base),
                                    p.color(QPalette::Disabled, QPalette::Button)};
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText}) {
        QColor text = p.color(QPalette::Disabled, role);
        // Away from the background in small steps (darker on a light theme, lighter on a dark one), so the
        // text stays as grey as it can and still reads.
        const bool dark = luminance(backgrounds.first()) < 0.18;
        for (int step = 0; step < 100 && least_contrast(text, backgrounds) < kDisabledTextContrast; ++step)
            text = dark ? text.lighter(103) : text.darker(103);
        // After 100 steps of 3% still short of the target, pure white or black is used.
        if (least_contrast(text, backgrounds) < kDisabledTextContrast)
            text = dark ? QColor(Qt::white) : QColor(Qt::black);
        p.setColor(QPalette::Disabled, role, text);
    }
    return p;
}

void apply_readable_palette()
{
    QApplication::setPalette(readable_palette(QApplication::palette()));
}

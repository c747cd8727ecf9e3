/*
 * Small numeric, timing, random-text, file and path helpers for the data layer; only
 * item_picture_path reads session state, through rvglobal1().
 */
#include "dataaccess/routines/small_helpers.h"

#include "dataaccess/routines/rvglobal.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <cmath>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

double round_to(int digits, double value)
{
    // Extended precision, as the stored amounts were always computed with it.
    long double m = 1;
    for (int d = 0; d < digits; ++d)
        m *= 10;
    const long double v = value;
    const long double f = v - std::trunc(v);
    const long double i = v - f;
    const long double bias = value >= 0 ? 0.500001L : -0.500001L;
    // The whole part stays exact and only the fraction is scaled: round_to(2, 2.345) gives f*m
    // near 34.4999999, plus the bias just over 35, truncated to 35, so 2.35; -2.345 gives -2.35.
    long double r = i + std::trunc(f * m + bias) / m;
    if (std::fabs(r) < 0.00000001L)
        r = 0;
    return static_cast<double>(r);
}

bool is_zero_amount(double value)
{
    return std::fabs(value) < 0.009;
}

bool is_not_negative(double value)
{
    return value > -0.0001;
}

bool is_positive_amount(double value)
{
    return value > 0.0001;
}

void pause_with_messages(double seconds)
{
    // Zero or negative seconds become 0 ms; the timer then quits the loop after pending events
    // have run.
    const int ms = seconds > 0 ? static_cast<int>(seconds * 1000) : 0;
    // Without an application object there is no event loop, so the thread just sleeps.
    if (!QCoreApplication::instance()) {
        QThread::msleep(ms);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString random_letter()
{
    return QString(QChar(u'A' + QRandomGenerator::global()->bounded(26)));
}

QString random_three_digits()
{
    QString text;
    for (int i = 0; i < 3; ++i)
        text += QChar(u'1' + QRandomGenerator::global()->bounded(9));
    return text;
}

bool file_in_use(const QString &file_name)
{
    const QFileInfo info(file_name);
    if (!info.exists())
        return false;
    // Office programs mark an open document with a lock file beside it.
    if (QFileInfo::exists(info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName()
                          + QLatin1Char('#')))
        return true;
    const QByteArray path = QFile::encodeName(file_name);
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    // A file that exists but cannot be opened for reading and writing counts as in use.
    if (fd < 0)
        return true;
    bool in_use = false;
    struct flock query = {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    // The zeroed l_start and l_len cover the whole file; F_GETLK reports a conflicting record lock
    // held by another process.
    if (::fcntl(fd, F_GETLK, &query) == 0 && query.l_type != F_UNLCK)
        in_use = true;
    if (!in_use) {
        // A non-blocking exclusive flock probes for whole-file locks of the other kind and is
        // released at once when it succeeds.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            in_use = true;
        else
            ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return in_use;
}

bool code_has_bad_chars(const QString &code)
{
    const QString t = code.trimmed();
    if (t.isEmpty())
        return true;
    for (const QChar c : t) {
        if (c == u',' || c == u'_' || c == u'%' || c == u'?' || c == u' ')
            return true;
    }
    return false;
}

double pixels_to_mm(int pixels)
{
    // 96 pixels are one inch, 25.4 mm; 100 pixels give 26.4583 mm, rounded to 26.46.
    return round_to(2, pixels / 96.0 * 25.4);
}

QString item_picture_path(const QString &code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return QString();
    return QDir::cleanPath(rvglobal1().RptTempPath() + QLatin1Char('/') + c + QStringLiteral(".jpg"));
}

bool copy_file(const QString &source, const QString &dest)
{
    // Copy beside the destination first, so a failed copy never costs the old file.
    const QString part = dest + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a leftover .part from an earlier attempt is removed
    // first.
    QFile::remove(part);
    if (!QFile::copy(source, part))
        return false;
    if (QFile::exists(dest) && !QFile::remove(dest)) {
        QFile::remove(part);
        return false;
    }
    // QFile::rename does not replace an existing file, which is why dest was removed before it.
    return QFile::rename(part, dest);
}

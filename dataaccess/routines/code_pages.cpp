#include "dataaccess/routines/code_pages.h"

#include <cerrno>
#include <iconv.h>

#include <cstring>

namespace {

// Length of the UTF-8 sequence that starts with lead (1 for a stray continuation byte).
int utf8_length(uchar lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Converts in to out, replacing each sequence the conversion refuses with replacement; skip gives the
// length of the refused sequence at the position given.
QByteArray convert(const char *to, const char *from, QByteArray in, const QByteArray &replacement,
                   int (*skip)(const char *at, size_t left), bool *opened)
{
    iconv_t cd = iconv_open(to, from);
    *opened = cd != iconv_t(-1);
    if (!*opened)
        return {};
    QByteArray result;
    result.resize(in.size() * 4 + 8);
    char *src = in.data();
    size_t srcLeft = size_t(in.size());
    char *dst = result.data();
    size_t dstLeft = size_t(result.size());
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break; // E2BIG cannot happen with four times the input's length
        const size_t n = qMin(size_t(skip(src, srcLeft)), srcLeft);
        src += n;
        srcLeft -= n;
        if (dstLeft < size_t(replacement.size()))
            break;
        memcpy(dst, replacement.constData(), size_t(replacement.size()));
        dst += replacement.size();
        dstLeft -= size_t(replacement.size());
    }
    iconv_close(cd);
    result.truncate(result.size() - qsizetype(dstLeft));
    return result;
}

int skip_utf8(const char *at, size_t)
{
    return utf8_length(uchar(*at));
}

// A Big5/GBK lead byte with a valid-looking trail forms one refused character; otherwise one byte.
int skip_double_byte(const char *at, size_t left)
{
    return (uchar(*at) >= 0x81 && left >= 2) ? 2 : 1;
}

} // namespace

QByteArray to_code_page(const QString &text, const char *codePage)
{
    bool opened = false;
    const QByteArray bytes = convert(codePage, "UTF-8", text.toUtf8(), "?", skip_utf8, &opened);
    return opened ? bytes : text.toLatin1();
}

QString from_code_page(const QByteArray &bytes, const char *codePage)
{
    bool opened = false;
    const QByteArray utf8 = convert("UTF-8", codePage, bytes, "\xEF\xBF\xBD", skip_double_byte, &opened);
    return opened ? QString::fromUtf8(utf8) : QString::fromLatin1(bytes);
}

/*
 * Finds the server's address by reading a POP3 mailbox through libcurl. One easy handle is used
 * for each discovery. It first asks for the message list and counts the numbered lines, then
 * fetches mails 1 to that count, one at a time. parse_mail splits each mail and undoes its header
 * and body encodings with the local decoders, and bodies whose subject matches the wanted one are
 * kept. address_from_bodies then picks the address from the last of them in sorted order.
 * libcurl's global setup runs once per process, whichever call gets there first.
 */
#include "shell/server_discovery.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace {

const QString kLocalhost = QStringLiteral("localhost");
constexpr int kMaxAddressLength = 100;

// Undoes quoted-printable. "=C3=A9" becomes the two bytes 0xC3 0xA9, and "=" followed by a line
// break is dropped. An "=" without two hex digits after it is kept as written. underscoreIsSpace
// is set for header words only, where "A_B" reads "A B"; bodies keep their underscores.
QByteArray decode_quoted_printable(const QByteArray &in, bool underscoreIsSpace)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '=' && i + 2 < in.size()) {
            const QByteArray hex = in.mid(i + 1, 2);
            if (hex == "\r\n") { // soft line break
                i += 2;
                continue;
            }
            bool ok = false;
            const int v = hex.toInt(&ok, 16);
            if (ok) {
                out.append(char(v));
                i += 2;
                continue;
            }
        }
        if (c == '=' && i + 1 < in.size() && in.at(i + 1) == '\n') { // soft break with a bare line feed
            ++i;
            continue;
        }
        out.append(underscoreIsSpace && c == '_' ? ' ' : c);
    }
    return out;
}

// An empty charset, "utf-8" in any case, or a name QStringDecoder does not know all fall back to
// UTF-8.
QString to_unicode(const QByteArray &bytes, const QByteArray &charset)
{
    if (!charset.isEmpty() && charset.compare("utf-8", Qt::CaseInsensitive) != 0) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

// Subjects may come as encoded words (=?charset?B?...?= or =?charset?Q?...?=).
QString decode_header(const QByteArray &value)
{
    // The captures are the charset, the encoding letter and the payload. A word whose payload
    // contains "?" does not match and is kept as raw text.
    static const QRegularExpression word(QStringLiteral(R"(=\?([^?]+)\?([BbQq])\?([^?]*)\?=)"));
    // Latin-1 maps each byte to one character, so toLatin1 on a capture gives back the original
    // bytes before they are decoded.
    const QString text = QString::fromLatin1(value);
    QString out;
    qsizetype pos = 0;
    bool lastWasWord = false;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = text.mid(pos, m.capturedStart() - pos);
        // Blanks between two encoded words do not belong to the text.
        if (!(lastWasWord && between.trimmed().isEmpty()))
            out += between;
        const QByteArray charset = m.captured(1).toLatin1();
        const QByteArray payload = m.captured(3).toLatin1();
        // B payloads are Base64. Q payloads use quoted-printable with "_" read as a space.
        const QByteArray bytes = m.captured(2).compare(QLatin1String("B"), Qt::CaseInsensitive) == 0
                                     ? QByteArray::fromBase64(payload)
                                     : decode_quoted_printable(payload, true);
        out += to_unicode(bytes, charset);
        pos = m.capturedEnd();
        lastWasWord = true;
    }
    // Text after the last encoded word, or the whole value when there is none, is kept as it is.
    out += text.mid(pos);
    return out;
}

// Answers the named parameter of a header value with surrounding quotes removed. For example,
// 'text/plain; charset="utf-8"' gives utf-8. name must be lower case, since only the header side
// is lowered before comparing; the value keeps its case. Answers empty when the parameter is
// absent.
QByteArray header_parameter(const QByteArray &header, const QByteArray &name)
{
    const QList<QByteArray> parts = header.split(';');
    for (const QByteArray &p : parts) {
        const QByteArray t = p.trimmed();
        if (t.toLower().startsWith(name + '=')) {
            QByteArray v = t.mid(name.size() + 1).trimmed();
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

std::once_flag g_curlInit;

// Owns one easy handle, so every early return in discover_server_address still releases it.
struct CurlEasy
{
    CURL *h = nullptr;
    CurlEasy() { h = curl_easy_init(); }
    ~CurlEasy()
    {
        if (h)
            curl_easy_cleanup(h); // also sends QUIT on a connection still open
    }
};

// Appends each chunk libcurl delivers to the QByteArray given as WRITEDATA. Answering the full
// byte count tells libcurl the chunk was taken; any other count would end the transfer with an
// error.
size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// Failures after which the mailbox cannot be read any further.
bool breaks_the_read(CURLcode rc)
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_LOGIN_DENIED:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_OUT_OF_MEMORY:
        return true;
    default:
        return false;
    }
}

} // namespace

// Headers end at the first blank line, written either as CRLF CRLF or as LF LF, whichever comes
// first. For example, in "Subject: a\n\nb\r\n\r\n" the LF pair at index 10 wins, and the body
// starts at 12.
MailText parse_mail(const QByteArray &raw)
{
    qsizetype split = raw.indexOf("\r\n\r\n");
    qsizetype bodyStart = split + 4;
    const qsizetype lf = raw.indexOf("\n\n");
    if (split < 0 || (lf >= 0 && lf < split)) {
        split = lf;
        bodyStart = lf + 2;
    }
    // A mail with no blank line is all headers and has an empty body.
    const QByteArray head = split < 0 ? raw : raw.left(split);
    QByteArray body = split < 0 ? QByteArray() : raw.mid(bodyStart);

    // Unfold continuation lines, then read the headers discovery cares about.
    QList<QByteArray> headers;
    // A line starting with a blank or tab joins the header before it, separated by one space.
    for (const QByteArray &line : head.split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r'))
            l.chop(1);
        if (!headers.isEmpty() && !l.isEmpty() && (l.at(0) == ' ' || l.at(0) == '\t'))
            headers.last() += ' ' + l.trimmed();
        else
            headers << l;
    }
    MailText mail;
    QByteArray encoding;
    QByteArray charset;
    for (const QByteArray &h : std::as_const(headers)) {
        const qsizetype colon = h.indexOf(':');
        // Lines without a name before a colon are skipped. When a header repeats, the later copy
        // wins.
        if (colon <= 0)
            continue;
        const QByteArray name = h.left(colon).trimmed().toLower();
        const QByteArray value = h.mid(colon + 1).trimmed();
        if (name == "subject")
            mail.subject = decode_header(value);
        else if (name == "content-transfer-encoding")
            encoding = value.toLower();
        else if (name == "content-type")
            charset = header_parameter(value, "charset");
    }
    // Any other transfer encoding, or none, leaves the body bytes as they are before the charset
    // is applied.
    if (encoding == "base64")
        body = QByteArray::fromBase64(body);
    else if (encoding == "quoted-printable")
        body = decode_quoted_printable(body, false);
    mail.body = to_unicode(body, charset);
    return mail;
}

// Sorting ignores case, and stable_sort keeps bodies that compare equal in their mailbox order.
// For example, "a1#hostA" and "B2#hostB" sort to "B2#hostB" last, which gives "hostB". When the
// last body has no "#", the answer is "localhost" even if an earlier body has one.
QString address_from_bodies(QStringList bodies)
{
    if (bodies.isEmpty())
        return kLocalhost;
    std::stable_sort(bodies.begin(), bodies.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    const QString last = bodies.last().trimmed();
    const qsizetype hash = last.indexOf(QLatin1Char('#'));
    if (last.isEmpty() || hash < 0)
        return kLocalhost;
    const QString address = last.mid(hash + 1, kMaxAddressLength).trimmed();
    return address.isEmpty() ? kLocalhost : address;
}

QString discover_server_address(const Pop3Mailbox &mailbox, const QString &subject)
{
    // The subject is trimmed and upper-cased here, while each mail's subject is only upper-cased
    // before comparing. So a mail subject with surrounding blanks does not match.
    QString wanted = subject.trimmed().toUpper();
    if (wanted.isEmpty())
        wanted = QStringLiteral("QXSOFT");
    if (mailbox.host.trimmed().isEmpty())
        return kLocalhost;

    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CurlEasy curl;
    if (!curl.h)
        return kLocalhost;

    QString host = mailbox.host.trimmed();
    // A host with a colon that is not already bracketed is taken as an IPv6 literal and bracketed,
    // so the port can follow it in the URL.
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // an IPv6 address
    // A port of zero or less falls back to 110.
    const QByteArray base =
        QStringLiteral("pop3://%1:%2/").arg(host).arg(mailbox.port > 0 ? mailbox.port : 110).toUtf8();
    const QByteArray user = mailbox.user.toUtf8();
    const QByteArray password = mailbox.password.toUtf8();

    QByteArray answer;
    curl_easy_setopt(curl.h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl.h, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl.h, CURLOPT_CONNECTTIMEOUT_MS, long(mailbox.timeout_ms));
    curl_easy_setopt(curl.h, CURLOPT_TIMEOUT_MS, long(mailbox.timeout_ms));
    // Keeps libcurl from using signals for its timeouts, so a discovery can also run off the main
    // thread.
    curl_easy_setopt(curl.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.h, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.h, CURLOPT_WRITEDATA, &answer);

    // The message list tells how many mails there are.
    curl_easy_setopt(curl.h, CURLOPT_URL, base.constData());
    if (curl_easy_perform(curl.h) != CURLE_OK)
        return kLocalhost;
    int count = 0;
    // Each line whose first word is a number counts as one mail. The fetch loop then assumes the
    // mails are numbered 1 to count.
    for (const QByteArray &line : answer.split('\n')) {
        bool ok = false;
        line.trimmed().split(' ').value(0).toInt(&ok);
        if (ok)
            ++count;
    }

    QStringList bodies;
    // The same handle is reused, so libcurl can keep the connection it opened for the list. answer
    // is cleared so each mail is parsed on its own.
    for (int n = 1; n <= count; ++n) {
        answer.clear();
        const QByteArray url = base + QByteArray::number(n);
        curl_easy_setopt(curl.h, CURLOPT_URL, url.constData());
        const CURLcode rc = curl_easy_perform(curl.h);
        if (rc != CURLE_OK) {
            if (breaks_the_read(rc))
                return kLocalhost;
            continue; // this one mail could not be fetched; the others still count
        }
        const MailText mail = parse_mail(answer);
        // Comparing both sides upper-cased makes the subject match ignore case.
        if (mail.subject.toUpper() == wanted)
            bodies << mail.body;
    }
    return address_from_bodies(bodies);
}

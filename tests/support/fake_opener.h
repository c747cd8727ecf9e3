#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// The desktop's opener ("xdg-open") of a test's own, found first in the PATH as the machine's one would
// be, for as long as the object lives. content: the whole file (a script with its "#!" line, or anything
// else to stand for an opener that does not start); empty for no opener at all, when nothing else in the
// PATH may stand in either, the machine's own opener included.
class FakeDesktopOpener
{
public:
    explicit FakeDesktopOpener(const QByteArray &content)
        : m_path(qgetenv("PATH"))
    {
        if (!m_bin.isValid())
            return;
        if (!content.isEmpty()) {
            QFile script(m_bin.filePath(QStringLiteral("xdg-open")));
            if (!script.open(QIODevice::WriteOnly) || script.write(content) != content.size())
                return;
            script.close();
            if (!script.setPermissions(script.permissions() | QFileDevice::ExeOwner))
                return;
        }
        qputenv("PATH", QFile::encodeName(m_bin.path()) + (content.isEmpty() ? QByteArray() : ':' + m_path));
        m_ok = true;
    }
    ~FakeDesktopOpener() { qputenv("PATH", m_path); }
    FakeDesktopOpener(const FakeDesktopOpener &) = delete;
    FakeDesktopOpener &operator=(const FakeDesktopOpener &) = delete;

    bool ok() const { return m_ok; }

    // An opener that notes its process id in the file noted (written whole, then put in place), then
    // ends with status once the file endsWhen appears, as a desktop's opener ends after trying its ways,
    // or a plain X session's once the reader closed the file; after a minute at the latest.
    static QByteArray waitingUntil(const QString &noted, const QString &endsWhen, int status)
    {
        return QStringLiteral("#!/bin/sh\necho $$ > \"%1.tmp\"\nmv \"%1.tmp\" \"%1\"\ni=0\n"
                              "while [ ! -e \"%2\" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
                              "exit %3\n")
            .arg(noted, endsWhen)
            .arg(status)
            .toUtf8();
    }

private:
    QTemporaryDir m_bin;
    QByteArray m_path;
    bool m_ok = false;
};

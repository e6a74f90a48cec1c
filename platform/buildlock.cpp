#include "platform/buildlock.h"

#include "platform/answering.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// In the account's own cache folder: a lock file another account could hold open is never used.
QString LockFilePath(const QString &database, const QString &user)
{
    const QString folder = QDir::homePath() + QStringLiteral("/.cache/korvinet/montagens");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray key = QCryptographicHash::hash((database.toUpper() + u'|' + user.toUpper()).toUtf8(),
                                                    QCryptographicHash::Sha1)
                               .toHex();
    return folder + u'/' + QString::fromLatin1(key) + QStringLiteral(".lock");
}

// The locks this program holds, by file: a command that stores the period and then builds
// takes the lock twice, and a second flock() of this very program would wait for itself.
struct Held {
    int fd = -1;
    int count = 0;
};

QHash<QString, Held> &HeldLocks()
{
    static QHash<QString, Held> held; // the window's thread alone takes and lets go
    return held;
}

} // namespace

QString BuildLockedMessage(const QString &user)
{
    return "Outra montagem do usuário " + user
           + " está em andamento neste computador (em outra janela do programa ou numa execução por script)."
           + u'\r' + "Espere que ela termine e monte o relatório de novo.";
}

BuildLock::BuildLock(const QString &database, const QString &user, int patienceMs)
{
    const QString path = LockFilePath(database, user);
    if (const auto held = HeldLocks().find(path); held != HeldLocks().end()) {
        ++held->count;
        path_ = path;
        return;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Without a lock file (a cache folder that cannot be written) the build goes on as it
    // always did.
    if (fd < 0)
        return;
    QElapsedTimer waited;
    waited.start();
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (waited.elapsed() > patienceMs) {
            ::close(fd);
            throw std::runtime_error(BuildLockedMessage(user).toStdString());
        }
        PauseAnswering(50);
    }
    HeldLocks().insert(path, Held{fd, 1});
    path_ = path;
}

BuildLock::~BuildLock()
{
    if (path_.isEmpty())
        return;
    const auto held = HeldLocks().find(path_);
    if (held == HeldLocks().end() || --held->count > 0)
        return;
    ::close(held->fd); // closing lets the lock go
    HeldLocks().erase(held);
}

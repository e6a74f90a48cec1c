#include "platform/buildlock.h"

#include "platform/answering.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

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

} // namespace

QString BuildLockedMessage(const QString &user)
{
    return "Outra montagem do usuário " + user
           + " está em andamento neste computador (em outra janela do programa ou numa execução por script)."
           + u'\r' + "Espere que ela termine e monte o relatório de novo.";
}

BuildLock::BuildLock(const QString &database, const QString &user, int patienceMs)
{
    const QByteArray path = QFile::encodeName(LockFilePath(database, user));
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Without a lock file (a cache folder that cannot be written) the build goes on as it
    // always did.
    if (fd_ < 0)
        return;
    QElapsedTimer waited;
    waited.start();
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (waited.elapsed() > patienceMs) {
            ::close(fd_);
            fd_ = -1;
            throw std::runtime_error(BuildLockedMessage(user).toStdString());
        }
        KeepAnswering();
        QThread::msleep(50);
    }
}

BuildLock::~BuildLock()
{
    if (fd_ >= 0)
        ::close(fd_); // closing lets the lock go
}

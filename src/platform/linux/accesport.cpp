#include "platform/accesport.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kelvor {

TAccesPort AccesPort(const QString& peripherique)
{
    if (peripherique.isEmpty())
        return apAbsent;
    const QByteArray chemin = QFile::encodeName(peripherique);
    const int fd = ::open(chemin.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return apLibre;
    }
    switch (errno) {
    case EACCES:
    case EPERM:
        return apRefuse;
    case EBUSY:
        return apOccupe;
    default:
        // ENOENT, and also ENODEV, ENXIO, EIO: a node without a device behind it.
        return apAbsent;
    }
}

} // namespace kelvor

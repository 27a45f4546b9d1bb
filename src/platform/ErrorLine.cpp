/*
 * Writes straight to the descriptor, retrying after a signal and continuing after a partial write;
 * any other failure drops the rest silently.
 */
#include "platform/ErrorLine.h"
#include <cerrno>
#include <unistd.h>

void writeErrorLine(const QByteArray& line) {
    qsizetype written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.constData() + written, size_t(line.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += n;
    }
}

#pragma once
#include <QString>
#include <QtGlobal>

class QFileDevice;

// Writing to a file with the reason for a failure in words. A write the system takes only in
// part (the disk filled up on the way) is carried on until the system says why it stops, so
// the reason is never Qt's "Unknown error"; a full disk reads "the disk holding “<folder>” is
// full". Each returns an empty text on success, else that reason as a sentence fragment.
// Any thread, one file per thread.
namespace FileWrites {
QString writeAll(QFileDevice& file, const char* data, qint64 size);
QString flush(QFileDevice& file);
// The reason for the file's last failed write.
QString reason(const QFileDevice& file);
}  // namespace FileWrites

#pragma once
// Files that claim hundreds of megabytes and cost a few kilobytes of disk.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <utility>
#include <vector>

// A file of `size` bytes of which only `pieces` are written; the rest is a hole (the file is
// set to its size with ftruncate), which reads as zeros and takes no disk.
struct SparseFile {
    qint64 size = 0;
    std::vector<std::pair<qint64, QByteArray>> pieces;

    SparseFile& put(qint64 at, const QByteArray& bytes) {
        pieces.emplace_back(at, bytes);
        return *this;
    }
    // Writes the file at `path`; false when it cannot be written.
    bool write(const QString& path) const {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        for (const auto& [at, bytes] : pieces)
            if (!file.seek(at) || file.write(bytes) != bytes.size()) return false;
        return file.resize(size);
    }
};

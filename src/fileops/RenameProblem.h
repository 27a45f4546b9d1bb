#pragma once
#include <QString>
#include <utility>
#include <vector>

// What went wrong with a rename template, a rename plan or a rename on disk: a whole
// sentence ready to show.
struct RenameProblem {
    QString message;
    // Files a failed rename could not put back: each one's old path and the path it is
    // at now. Empty when every file has its old name again.
    std::vector<std::pair<QString, QString>> stranded;

    bool everythingPutBack() const { return stranded.empty(); }
    // The message, followed by one sentence per file that could not be put back, naming
    // it and where it is now.
    QString fullText() const;
    // The form test output prints: RenameProblem(message: "...").
    QString debugText() const;
};

// One file rename: `from` gets the name `to` (absolute paths).
struct FileMove {
    QString from;
    QString to;
    bool operator==(const FileMove&) const = default;
};

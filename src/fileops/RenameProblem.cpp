/*
 * Turns a rename failure into text, for showing or for test output.
 */
#include "fileops/RenameProblem.h"
#include "library/PhotoItem.h"

QString RenameProblem::fullText() const {
    QString text = message;
    // Each addition starts with the full stop that ends the text before it.
    for (const auto& [oldPath, nowAt] : stranded) {
        text += QStringLiteral(". %1 couldn’t be put back and is now at %2")
                    .arg(FileNames::lastComponent(oldPath), nowAt);
    }
    return text;
}

QString RenameProblem::debugText() const {
    return QStringLiteral("RenameProblem(message: \"%1\")").arg(message);
}

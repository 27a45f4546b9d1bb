#pragma once
#include "fileops/RenameProblem.h"
#include <QString>
#include <optional>

// The name-template language of renames: plain text with tokens in braces, such as
// "wedding-{seq}" or "ivy-marsh-1{filenamebase:-4}". Pure text processing.
namespace RenameTemplate {

// Where numbering starts, read from text such as "0001" or "abc001".
struct Sequence {
    QString prefix;   // written in front of every number
    qint64 start = 0; // the number of the first shot
    int width = 1;    // digits typed; numbers are zero-filled to it and grow past it
    bool operator==(const Sequence&) const = default;
};

// None when the text (spaces and tabs at both ends ignored) does not end in a run of
// 1 to 9 ASCII digits.
std::optional<Sequence> sequence(const QString& text);

// The new base name of one photo: `base` is its name without the last extension and
// `number` its shot's number counting from 0. Throws RenameProblem.
QString render(const QString& templ, const QString& base, qint64 number,
               const std::optional<Sequence>& seq);

// What the text between one pair of braces stands for. Throws RenameProblem.
QString value(const QString& token, const QString& base, qint64 number,
              const std::optional<Sequence>& seq);

// True when the template holds "{seq}" or "{seqn}" in any letter case.
bool usesSequence(const QString& templ);

}  // namespace RenameTemplate

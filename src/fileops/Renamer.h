#pragma once
#include "fileops/FileSystem.h"
#include "fileops/RenameProblem.h"
#include <vector>

// Carries out a list of renames as one step: every file ends under its new name, or
// every file is put back under its old one. Every file first goes to a hidden temporary
// name in its folder, so names can be exchanged, and no rename ever replaces a file.
namespace Renamer {

// Throws the RenameProblem of the first move that failed, after putting everything back;
// a file that could not be put back is listed in the problem with where it is now.
void perform(const std::vector<FileMove>& moves, FileSystem& fs = FileSystem::real());

// Renames `from` to `to` without ever replacing a file; throws RenameProblem.
void move(const QString& from, const QString& to, FileSystem& fs = FileSystem::real());

}  // namespace Renamer

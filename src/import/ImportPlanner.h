#pragma once
#include "import/ImportModel.h"

// Turns a scan and the chosen destinations into a plan: per destination what it already
// has (its import record, or an identical file of the same name) and the names the new
// files get. Only reads; creates nothing.
namespace ImportPlanner {
ImportPlan plan(const ImportSource& source, const ScanResult& scan, const QString& folderName,
                const QStringList& bases);
// One sentence per drive that lacks room for what the plan puts on it, plus `margin`.
QStringList spaceProblems(const ImportPlan& plan, std::int64_t margin);
}  // namespace ImportPlanner

#pragma once
#include <QString>

// "--bench <folder>": times reading and decoding every photo of one folder on the
// calling thread and writes one block of lines per photo, then the averages.
namespace Bench {
void run(const QString& folder);
}

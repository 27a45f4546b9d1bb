#pragma once
#include "platform/Sha256.h"
#include <QString>

// 64 lower-case hex digits of a SHA-256 digest; every hash the program reports uses it,
// so hashes from copies, imports, records and receipts compare as plain text.
QString hex(const Sha256::Digest& digest);

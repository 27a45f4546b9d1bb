#pragma once
#include <QString>

// The running program's versions, set by the build.
namespace ProgramVersion {
QString display();  // "1.2", shown to the user
QString build();    // "1.2.0", compared with the builds an update feed offers
// The base64 Ed25519 public key that updates are checked with when the setting
// "updatePublicKey" holds none.
QString builtInUpdateKey();
}  // namespace ProgramVersion

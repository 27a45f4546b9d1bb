#pragma once
#include <QString>

// A libcrypto that loads but can compute nothing: its configuration asks for a provider that
// isn't installed (default_properties = fips=yes, with no FIPS provider), as a system-wide
// openssl.cnf can. OpenSSL reads its configuration once per process, so a test of it runs
// again in a child process of its own under that configuration.
namespace BrokenOpenSsl {
// The configuration file, written on first use into a temporary folder.
QString configFile();
// True in the child process the current test runs in again.
bool here();
struct Run {
    int status = -1;  // the child's exit status; 0 when the test passed there
    QString output;   // its standard output and error
};
// Runs the current test again in a child process under the broken configuration.
Run rerunCurrentTest();
// True when SHA-256 through libcrypto really fails in this process.
bool hashingFails();
}  // namespace BrokenOpenSsl

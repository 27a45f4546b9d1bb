#pragma once
#include <QUrl>

// The website's base address, read afresh on every use: the environment variable
// QUILLMOOR_API, else the address the build was given (QUILLMOOR_SITE_URL), else the
// built-in one. Only an https address is taken, or plain http to a literal loopback
// address (for tests): feedback and the update feed never travel in clear, and the web
// browser is never handed a local file. It always ends with "/", so that pages named
// relative to it ("updates.json", "privacy") resolve below it.
QUrl siteBaseAddress();
bool isAcceptableSiteAddress(const QUrl& url);

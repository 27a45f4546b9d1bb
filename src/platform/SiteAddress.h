#pragma once
#include <QUrl>

// The website's base address: the environment variable QUILLMOOR_API when it holds an
// absolute http or https address, else the built-in one. It always ends with "/", so that
// pages named relative to it ("updates.json", "privacy") resolve below it.
QUrl siteBaseAddress();

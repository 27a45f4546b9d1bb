#pragma once

// What the program decides once, at launch, for every browser it opens.
struct BrowserOptions {
    // LOCATIONS in the sidebars lists the home folder (left out for screenshots of a
    // demonstration, which must not show whose computer made them).
    bool homeInLocations = true;
};

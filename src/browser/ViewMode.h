#pragma once

// The browser's two views: the thumbnail grid and one photo large.
enum class ViewMode { grid, full };

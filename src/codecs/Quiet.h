#pragma once
#include <mutex>
extern "C" {
#include <libavutil/log.h>
}

// FFmpeg says nothing on the program's terminal: a damaged video is reported as one.
inline void quietFFmpeg() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

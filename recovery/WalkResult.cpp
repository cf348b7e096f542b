/*
 * Turns TSK's per-thread error state into a message or a walk outcome, clearing that state on
 * every path so an old error never shows up on the next call.
 */
#include "recovery/WalkResult.h"

#include <tsk/libtsk.h>

namespace recovery {

std::string takeTskError(const char* fallback) {
    const char* text = tsk_error_get();
    std::string why = text && *text ? text : fallback;
    tsk_error_reset();
    return why;
}

WalkResult tskWalkResult(bool stopped, bool failed, const std::string& what) {
    if (stopped) {
        tsk_error_reset();
        return WalkResult::stopped();
    }
    if (failed)
        return WalkResult::failed(what + ": " + takeTskError("The Sleuth Kit gave no reason"));
    tsk_error_reset();
    return WalkResult::done();
}

} // namespace recovery

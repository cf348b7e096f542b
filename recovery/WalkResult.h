// What a walk over a file system came to, as The Sleuth Kit's callbacks answer: it went through,
// it was asked to stop, or it failed (with the reason TSK gave).
#pragma once

#include <string>

namespace recovery {

struct WalkResult {
    enum Status { Done, Stopped, Failed };
    Status status = Done;
    std::string message; // Failed: why, in TSK's words when TSK said

    static WalkResult done() { return {Done, {}}; }
    static WalkResult stopped() { return {Stopped, {}}; }
    static WalkResult failed(std::string why) { return {Failed, std::move(why)}; }
};

// What a TSK walk came to: its callback asked to stop, or TSK answered failure (then the reason is
// "what: " and TSK's text); TSK's error state is cleared either way.
WalkResult tskWalkResult(bool stopped, bool failed, const std::string& what);

// TSK's error text for the failure just met (TSK keeps it per thread), or fallback when TSK set
// none; TSK's error state is cleared either way.
std::string takeTskError(const char* fallback);

} // namespace recovery

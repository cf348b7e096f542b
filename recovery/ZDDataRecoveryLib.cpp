// The one function the engine library exports: it hands out the root object, which lives for the
// rest of the process.
#include "card/RecoveryInterfaces.h"
#include "recovery/RecoveryLib.h"

extern "C" __attribute__((visibility("default"))) int ZDCreateRecoveryLib(IRecoveryLib** lib) {
    static RecoveryLib root;
    if (!lib)
        return -1;
    *lib = &root;
    return 0;
}

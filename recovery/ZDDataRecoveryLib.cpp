// The one function the engine library exports: it hands out the root object. The root lives until
// the process ends and is never destroyed: a scan may still be running on the program's worker
// thread while the process exits, and found files stay in the program's lists to the end.
#include "card/RecoveryInterfaces.h"
#include "recovery/RecoveryLib.h"

extern "C" __attribute__((visibility("default"))) int ZDCreateRecoveryLib(IRecoveryLib** lib) {
    static recovery::RecoveryLib* const root = new recovery::RecoveryLib;
    if (!lib)
        return -1;
    *lib = root;
    return 0;
}

// A library with the recovery engine's file name but without its entry function: loading succeeds,
// resolving the entry fails.
extern "C" __attribute__((visibility("default"))) int NotTheRecoveryEntry() {
    return 0;
}

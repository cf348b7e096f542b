// Entry of the recovery engine library. The engine proper comes in its own change; until then the
// root object reports no partitions and refuses every scan.
#include "card/RecoveryInterfaces.h"

namespace {

class EmptyRecoveryLib final : public IRecoveryLib {
public:
    int GetPartitionList(IDiskPartition** table, int* count) override {
        if (table)
            table[0] = nullptr;
        if (count)
            *count = 0;
        return 0;
    }
    int AddDiskImage(const char*, int* added) override {
        if (added)
            *added = 0;
        return -1;
    }
    int OpenScan(IDiskPartition*, int, int*, IDiskScanner**) override { return -1; }
    int GetLastErrorText(char16_t* buffer, uint32_t* length) override {
        if (buffer && length && *length > 0)
            buffer[0] = 0;
        if (length)
            *length = 0;
        return 0;
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) int ZDCreateRecoveryLib(IRecoveryLib** lib) {
    static EmptyRecoveryLib root;
    if (!lib)
        return -1;
    *lib = &root;
    return 0;
}

// Recovering into a folder on the card being scanned would write over the very clusters the
// deleted files still lie in. This tells whether a folder lies on the source being read.
#pragma once

#include <QString>
#include <QtGlobal>

class IDiskPartition;

namespace quorvane::card {

// The device or image file the engine reads the partition from, and where the partition starts in
// it (*offset); empty when the engine does not say.
QString PartitionSourcePath(IDiskPartition* partition, quint64* offset = nullptr);

// The line to show when targetDir (or, when it does not exist yet, its nearest existing parent)
// lies on sourcePath: a block device that holds the folder's file system (the device itself, or
// the whole disk of the partition mounted there), or an image file attached to the loop device
// the folder's file system is mounted from. Empty when writing there is safe. sysRoot is where
// the kernel's sysfs is mounted.
QString RecoveryTargetRefusal(const QString& sourcePath, const QString& targetDir,
                              const QString& sysRoot = QStringLiteral("/sys"));

// The same decision on device numbers: does the block device sourceDevice hold the file system
// whose device is folderDevice (the same device, or the disk of that partition)?
bool DeviceHoldsFileSystem(quint64 sourceDevice, quint64 folderDevice, const QString& sysRoot);

} // namespace quorvane::card

// A scripted stand-in for the recovery engine: partitions of any kind and flag, a scanner that
// reports a fixed sequence of events and files, and readers that return known bytes or fail.
// Everything it hands out lives as long as the FakeRecoveryLib.
#pragma once

#include "card/RecoveryInterfaces.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class FakeRecoveryLib;

struct FakePartitionScript {
    int kind = kKindImage;
    uint32_t fileSystem = kFsFat32;
    QString label;
    int64_t sectorCount = 2048;
    uint64_t size = 1048576;
    bool inUse = false;
};

struct FakeFileScript {
    FakeFileScript() = default;
    FakeFileScript(const QString& path, const QByteArray& content) : path(path), content(content) {}

    QString path;
    QByteArray content;
    // Size the engine reports; -1 means content.size().
    qint64 reportedSize = -1;
    bool failOpen = false;
    // Reads that would touch bytes at or past this offset fail; -1 means never.
    qint64 failReadAt = -1;
    // Raw path units handed out instead of path (for paths without a NUL, for instance).
    QVector<char16_t> rawPath;
    // What the engine's format checks say of the file.
    int status = kFileUnverified;
};

struct FakeRead {
    uint32_t length;
    uint64_t offset;
};

class FakeFoundFile final : public IFoundFile {
  public:
    explicit FakeFoundFile(const FakeFileScript& script) : m_script(script) {}
    uint64_t GetSize() override;
    int GetStatus() override { return m_script.status; }
    const char16_t* GetDescription() override { return u"fake"; }
    int GetPath(char16_t* buffer, uint32_t* length) override;
    const FakeFileScript& script() const { return m_script; }

  private:
    FakeFileScript m_script;
};

class FakeFileReader final : public IFileReader {
  public:
    FakeFileReader(FakeFoundFile* file, FakeRecoveryLib* lib) : m_file(file), m_lib(lib) {}
    int Read(void* buffer, uint32_t length, uint64_t offset, uint32_t* bytesRead) override;

  private:
    FakeFoundFile* m_file;
    FakeRecoveryLib* m_lib;
};

class FakeScanParam final : public IScanParam {
  public:
    int AddFileType(const char* extension) override {
        types.append(QByteArray(extension));
        return 0;
    }
    int SetScanMode(int mode) override {
        modes.append(mode);
        return 0;
    }
    QList<QByteArray> types;
    QList<int> modes;
};

// One step of a scripted scan: a progress value, or the file at fileIndex of the scanner's files.
struct FakeEvent {
    int event = kNotifyProgress;
    int value = 0;
    int fileIndex = -1;
};

class FakeScanner final : public IDiskScanner {
  public:
    explicit FakeScanner(FakeRecoveryLib* lib) : m_lib(lib) {}
    int Prepare() override {
        ++prepareCount;
        return 0;
    }
    int GetScanParam(IScanParam** param) override {
        *param = &scanParam;
        return 0;
    }
    int Scan(INotifySink* sink) override;
    int OpenFile(IFoundFile* file, IFileReader** reader) override;

    void addFile(const FakeFileScript& script);
    void addProgress(int value) { events.append({kNotifyProgress, value, -1}); }
    void addFoundFile(int index) { events.append({kNotifyFoundFile, 0, index}); }
    // Adds a file and its found-file event.
    void reportFile(const FakeFileScript& script) {
        addFile(script);
        addFoundFile(int(files.size()) - 1);
    }

    QVector<FakeEvent> events;
    std::vector<std::unique_ptr<FakeFoundFile>> files;
    FakeScanParam scanParam;
    std::atomic<int> prepareCount{0};
    std::atomic<int> scanCount{0};
    std::atomic<int> notifyCount{0};
    // When set, Scan waits for one release before the first event (so a test can stop it first),
    // and after the script it keeps sending progress until the sink asks to stop.
    bool waitForGate = false;
    bool runUntilStopped = false;
    QSemaphore gate;
    std::atomic<bool> stoppedBySink{false};

  private:
    FakeRecoveryLib* m_lib;
};

class FakePartition final : public IDiskPartition {
  public:
    explicit FakePartition(const FakePartitionScript& script) : script(script) {}
    int GetKind() override { return script.kind; }
    int GetSize(uint64_t* bytes) override {
        *bytes = script.size;
        return 0;
    }
    int GetInfo(PartitionInfo* info) override;
    FakePartitionScript script;
};

class FakeRecoveryLib final : public IRecoveryLib {
  public:
    FakeRecoveryLib();
    int GetPartitionList(IDiskPartition** table, int* count) override;
    int AddDiskImage(const char* utf8Path, int* added) override;
    int OpenScan(IDiskPartition* partition, int flags, int* reserved, IDiskScanner** scanner) override;
    int GetLastErrorText(char16_t* buffer, uint32_t* length) override;

    FakePartition* addPartition(const FakePartitionScript& script);
    // Partitions AddDiskImage appends for path.
    void offerImage(const QString& path, const QList<FakePartitionScript>& scripts) {
        m_images[path] = scripts;
    }
    // Copies the partition table into table (kPartitionTableSize entries).
    void fillTable(IDiskPartition** table) {
        int count = 0;
        GetPartitionList(table, &count);
    }

    std::vector<std::unique_ptr<FakePartition>> partitions;
    // The scanner every OpenScan hands out.
    FakeScanner scanner;
    int openScanResult = 0;
    QString lastError;
    QList<int> openScanFlags;
    QList<IDiskPartition*> openedPartitions;

    // Every Read the readers served, in order (reads happen on one thread at a time).
    QMutex readLock;
    QList<FakeRead> reads;
    // Called on every Read, on the reading thread, before the bytes are served.
    std::function<void()> onRead;
    std::vector<std::unique_ptr<FakeFileReader>> readers;

  private:
    QMap<QString, QList<FakePartitionScript>> m_images;
};

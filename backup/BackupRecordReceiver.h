// What the backup reader hands its results to: the scan thread (which turns them into signals), the
// command-line dump, the benchmark's counter and the tests.
#pragma once

#include <QString>

class PRBlackBerryCallNode;
class PRBlackBerryContactNode;
class PRBlackBerrySMSMessageNode;
class PRBlackBerryMMSMessageNode;
class PRBlackBerryNoteNode;
class PRBlackBerryCalenderNode;
class PRBlackBerryContentNode;

namespace Backup {

class BackupRecordReceiver {
  public:
    virtual ~BackupRecordReceiver() = default;

    // Each node is handed over once and belongs to the receiver from then on.
    virtual void callLogNode(PRBlackBerryCallNode* node) = 0;
    virtual void contactNode(PRBlackBerryContactNode* node) = 0;
    virtual void smsNode(PRBlackBerrySMSMessageNode* node) = 0;
    virtual void mmsNode(PRBlackBerryMMSMessageNode* node) = 0;
    virtual void memoNode(PRBlackBerryNoteNode* node) = 0;
    virtual void calendarNode(PRBlackBerryCalenderNode* node) = 0;
    virtual void contentNode(PRBlackBerryContentNode* node) = 0;

    // After each record of the seven databases, with the fixed value of its database and reader.
    virtual void progress(int value) = 0;
    // Once at the end of a whole-file read that could open its file, or of a folder read.
    virtual void finished() = 0;
    // A file of a database folder could not be opened; the folder read goes on.
    virtual void fileUnreadable(const QString& path) { (void)path; }
};

// A receiver that handles every kind of node alike: Derived has a template member
// `template <typename Node> void node(Node*)` and receives each node through it.
template <typename Derived> class UniformRecordReceiver : public BackupRecordReceiver {
  public:
    void callLogNode(PRBlackBerryCallNode* node) override { self().node(node); }
    void contactNode(PRBlackBerryContactNode* node) override { self().node(node); }
    void smsNode(PRBlackBerrySMSMessageNode* node) override { self().node(node); }
    void mmsNode(PRBlackBerryMMSMessageNode* node) override { self().node(node); }
    void memoNode(PRBlackBerryNoteNode* node) override { self().node(node); }
    void calendarNode(PRBlackBerryCalenderNode* node) override { self().node(node); }
    void contentNode(PRBlackBerryContentNode* node) override { self().node(node); }

  private:
    Derived& self() { return static_cast<Derived&>(*this); }
};

} // namespace Backup

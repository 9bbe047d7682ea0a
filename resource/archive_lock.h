// Private to resource/: the archive manager's lock held for a scope.
#pragma once
#include "platform/thread.h"

namespace res {

class ArchiveLock {
 public:
  explicit ArchiveLock(plat::CriticalSection* cs) : cs_(cs) { plat::EnterCriticalSection(cs_); }
  ~ArchiveLock() { plat::LeaveCriticalSection(cs_); }
  ArchiveLock(const ArchiveLock&) = delete;
  ArchiveLock& operator=(const ArchiveLock&) = delete;

 private:
  plat::CriticalSection* cs_;
};

}  // namespace res

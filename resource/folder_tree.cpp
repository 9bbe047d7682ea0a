// Folder trees: removal, copy, and the copy done one file per call.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/report.h"
#include "platform/files.h"
#include "resource/files.h"
#include "resource/format.h"

namespace {

std::string Join(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

std::string WithoutTrailingSeparator(const char* path) {
  std::string s = path;
  while (s.size() > 1 && res::IsSeparator(s.back())) s.pop_back();
  return s;
}

void RemoveTree(const std::string& folder, int depth) {
  std::vector<plat::DirEntry> entries;
  if (depth >= kMaxTreeDepth || !plat::ListDirectory(folder.c_str(), &entries)) return;
  for (const plat::DirEntry& e : entries) {
    const std::string path = Join(folder, e.name);
    if (e.isDirectory && !e.isLink) {
      RemoveTree(path, depth + 1);
    } else if (e.isLink) {
      plat::DeleteFile(path.c_str());  // the link goes, never what it points to
    } else {
      DeleteFileOnClose(path.c_str());
    }
  }
  plat::RemoveDirectory(folder.c_str());
}

// The walk shared by the whole-tree copy and the one-file-per-call job. Returns true when the
// job's file has been reached (the walk then stops).
struct CopyWalk {
  const std::string sourceRoot;
  const std::string targetRoot;
  bool failIfExists;
  TreeCopyJob* job;  // null: copy every file

  bool Walk(const std::string& relative, int depth) {
    const std::string source = relative.empty() ? sourceRoot : Join(sourceRoot, relative);
    std::vector<plat::DirEntry> entries;
    if (depth >= kMaxTreeDepth || !plat::ListDirectory(source.c_str(), &entries)) return false;
    for (const plat::DirEntry& e : entries) {
      if (e.isLink) continue;  // links are neither followed nor copied
      const std::string rel = relative.empty() ? e.name : Join(relative, e.name);
      const std::string target = Join(targetRoot, rel);
      if (e.isDirectory) {
        plat::CreateDirectory(target.c_str());
        if (Walk(rel, depth + 1)) return true;
        continue;
      }
      if (!job) {
        plat::CopyFile(Join(sourceRoot, rel).c_str(), target.c_str(), failIfExists);
        DebugLog("%s\n", target.c_str());
        continue;
      }
      if (++job->counter != job->step) continue;
      if (!plat::CopyFile(Join(sourceRoot, rel).c_str(), target.c_str(), failIfExists)) ++job->failures;
      std::snprintf(job->lastPath, sizeof job->lastPath, "%s", rel.c_str());
      DebugLog("%s\n", job->lastPath);
      return true;
    }
    return false;
  }
};

}  // namespace

void RemoveDirectoryTree(const char* path) {
  // Only an absolute path: a relative one could name anything under the current folder.
  if (!path || path[0] != '/') return;
  const std::string folder = WithoutTrailingSeparator(path);
  if (folder == "/" || !plat::IsDirectory(folder.c_str())) return;
  RemoveTree(folder, 0);
}

void CopyDirectoryTree(const char* source, const char* target, int32_t failIfExists) {
  if (!source || !target) return;
  CopyWalk walk{WithoutTrailingSeparator(source), WithoutTrailingSeparator(target), failIfExists != 0, nullptr};
  walk.Walk("", 0);
}

int32_t InitTreeCopyJob(const char* source, const char* target, int32_t failIfExists, TreeCopyJob* job) {
  std::memset(job, 0, sizeof *job);
  std::snprintf(job->source, sizeof job->source, "%s", source ? source : "");
  std::snprintf(job->target, sizeof job->target, "%s", target ? target : "");
  job->failIfExists = failIfExists;
  return 1;
}

int32_t CopyNextTreeFile(TreeCopyJob* job) {
  if (!job || !job->source[0] || !job->target[0]) return 0;
  ++job->step;
  job->counter = 0;
  CopyWalk walk{WithoutTrailingSeparator(job->source), WithoutTrailingSeparator(job->target),
                job->failIfExists != 0, job};
  return walk.Walk("", 0) ? 1 : 0;
}

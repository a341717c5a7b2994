#include "kept_files.h"

#include <string.h>

#include <new>

#include "foundation/file_identity.h"
#include "foundation/file_utils.h"
#include "foundation/pointer_list.h"
#include "info/section_lines.h"

namespace {

struct KeptFile {
  ByteString identity;
  KeptReason reason;
};

PointerList Kept;  // owns its entries, in the order of Compare

KeptFile* At(int32_t index) { return static_cast<KeptFile*>(Kept.Get(index)); }

// Bytes first, then length: any order that is total will do.
int Compare(const ByteString& a, const ByteString& b) {
  const uint32_t shorter = a.Length() < b.Length() ? a.Length() : b.Length();
  const int bytes = shorter ? memcmp(a.Data(), b.Data(), shorter) : 0;
  if (bytes) return bytes;
  return a.Length() < b.Length() ? -1 : a.Length() > b.Length() ? 1 : 0;
}

// The first entry not below the identity; equal says whether it is the identity's own.
int32_t LowerBound(const ByteString& identity, bool& equal) {
  int32_t low = 0;
  int32_t high = Kept.Count();
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (Compare(At(middle)->identity, identity) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  equal = low < Kept.Count() && Compare(At(low)->identity, identity) == 0;
  return low;
}

}  // namespace

void KeepIdentity(const ByteString& identity, KeptReason reason) {
  bool equal = false;
  const int32_t at = LowerBound(identity, equal);
  if (equal) return;
  KeptFile* file = new (std::nothrow) KeptFile{ByteString(identity), reason};
  if (file && Kept.Insert(file, at) < 0) delete file;
}

void KeepFile(const ByteString& path, KeptReason reason) {
  if (!IsFullPath(path)) return;
  ByteString identity;
  FileIdentity(path, identity);
  KeepIdentity(identity, reason);
}

void KeepBackupTargets(const ByteString& backups) {
  int32_t cursor = 0;
  ByteString line;
  BackupLine backup;
  while (NextSectionLine(backups, cursor, line, true)) {
    ReadBackupLine(line, backup);
    KeepFile(backup.targetPath, KeptBackupTarget);
  }
}

KeptReason FindKept(const ByteString& identity) {
  bool equal = false;
  const int32_t at = LowerBound(identity, equal);
  return equal ? At(at)->reason : NotKept;
}

void ForgetKeptFiles() {
  while (Kept.Count() != 0) {
    KeptFile* file = At(Kept.Count() - 1);
    Kept.Remove(file);
    delete file;
  }
}

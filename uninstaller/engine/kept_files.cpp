#include "kept_files.h"

#include "foundation/file_identity.h"
#include "foundation/file_utils.h"
#include "foundation/path_set.h"
#include "info/section_lines.h"

namespace {

PathSet Kept(false);  // identities are compared byte for byte; the number is the reason

}  // namespace

void KeepIdentity(const ByteString& identity, KeptReason reason) {
  bool added = false;
  Kept.Add(identity, reason, added);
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
  const uint32_t* reason = Kept.Find(identity);
  return reason ? static_cast<KeptReason>(*reason) : NotKept;
}

void ForgetKeptFiles() { Kept.Clear(); }

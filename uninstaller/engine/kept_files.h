// The files that the file pass leaves although the Files section lists them: files that the
// passes before it keep, and the uninstaller's own file. Each is held by its identity
// (foundation/file_identity.h) in a set (foundation/path_set.h), so that a look-up takes a few
// comparisons however many there are.
#pragma once

#include "foundation/byte_string.h"

enum KeptReason {
  NotKept = 0,
  KeptBackupTarget,  // was there before the installation replaced it
  KeptSharedFile,    // the shared-file pass kept it
  KeptBackupCopy,    // the backup pass kept the copy, the only original left
  KeptUninstaller,   // the running uninstaller, which moves out of the way later
};

// Keeps the file of the identity for the reason; an identity kept before keeps its first reason.
void KeepIdentity(const ByteString& identity, KeptReason reason);
// Keeps the file of the path (full paths only; other lines name no file of the installation).
void KeepFile(const ByteString& path, KeptReason reason);
// Keeps the target of every line of the Backups section.
void KeepBackupTargets(const ByteString& backups);
// Why the file of the identity is kept, or NotKept.
KeptReason FindKept(const ByteString& identity);
// Forgets every kept file.
void ForgetKeptFiles();

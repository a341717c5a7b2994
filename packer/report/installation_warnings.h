// What an installation may record but what a run will likely not do as its author meant.
#pragma once

#include "block/installation.h"
#include "block/warnings.h"

// Adds, in the order of the description:
// - /runSelector: a selector ("", "100", "101") that keeps a given pre-uninstall command from
//   running;
// - /interface/messages: an interface without message 0 (the caption) or 1 (the confirmation),
//   which every interactive run shows;
// - /interface: an interface without a window template (a run then shows no window);
// - /interface/window and /interface/images: what the window template and its images say but
//   what cannot work (template_checks.h);
// - a path that is not a full path (a drive letter and '\', or a \\server\share name): Shared
//   paths, both paths of a backup, files and directories;
// - /directories/i: a directory listed before a directory inside it (directories are removed in
//   the listed order and only when empty, so it is never removed);
// - a subkey removed with its whole subtree directly below a root (everything below, say,
//   HKEY_CURRENT_USER\Software would go).
// rootKeys are the roots' keys as the description spells them.
void FindWarnings(const Installation& installation, Warnings& warnings,
                  const char* const* rootKeys = kRegistryRootNames);

// True for "C:\...", "C:/..." and "\\server\share...".
bool IsFullPath(const std::string& path);

// A staged installation: a folder on this machine whose contents the installation puts at a
// path on the target system.
#pragma once

#include <string>
#include <vector>

struct StagedItem {
  std::string path;      // on the target system, UTF-8: the install path, '\', relative names
  std::string hostPath;  // where it lies here
};

struct StagedTree {
  std::vector<StagedItem> files;        // each folder's files, then its folders' contents
  std::vector<StagedItem> directories;  // innermost first, the install folder last
};

// Walks hostFolder. Names are sorted byte-wise by their UTF-8 text, so the order does not
// depend on the file system. Every folder is listed after the folders inside it, so each can go
// once its contents have gone. Refused: names that are not UTF-8 or that Windows cannot hold
// (control characters, < > : " / \ | ? *), two names in one folder that differ only in letter
// case (one path on Windows), symbolic links, and anything that is neither file nor folder.
// On failure `error` names the host path.
bool WalkStagedTree(const std::string& hostFolder, const std::string& installPath, StagedTree& out,
                    std::string& error);

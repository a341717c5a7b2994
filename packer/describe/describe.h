// `velmar-pack describe`: the description of an installation, made from what the installation
// put on the system: staged folders and the paths they are installed to, registry files as the
// registry editor writes them, shared files, backups and the interface's fields.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct DescribeOptions {
  std::string application;
  std::string codePage;  // "" for the default, a number, or "latin1"
  struct Tree {
    std::string hostFolder, installPath;
  };
  std::vector<Tree> trees;
  std::vector<std::string> regFiles;
  std::vector<std::string> ownedKeys;     // removed with their whole subtree
  std::vector<std::string> existingKeys;  // there before the installation: never removed
  struct Shared {
    std::string path;
    bool comServer = false;
  };
  std::vector<Shared> shared;
  struct Backup {
    std::string copy, target, hostFile;  // hostFile: the target as installed, may be ""
  };
  std::vector<Backup> backups;
  std::string interfaceFile;  // a JSON object with the fields of "interface"
  bool standardInterface = false;  // the interface of standard_interface.h, in its place
  std::string outputFolder;   // the folder of the description: file names are relative to it
  std::string schema;         // written as "$schema" when not empty
};

struct DescribeResult {
  std::string json;  // the description, UTF-8
  // What describe left out or decided, one line each ("app.reg: line 4: ...").
  std::vector<std::string> notes;
  // The description's places (JSON pointers) and where each item came from, for messages.
  std::vector<std::pair<std::string, std::string>> origins;
};

// What no description can follow, found in the options alone: a code page that this packer
// does not know, a key outside the four roots or a root itself, a drive's root as --to, no
// name at all. On failure `error` reads "<option>: what is wrong".
bool CheckDescribeArguments(const DescribeOptions& options, std::string& error);

// A file named "-" is standard input. On failure `error` reads "<file or option>: what is
// wrong".
bool MakeDescription(const DescribeOptions& options, DescribeResult& result, std::string& error);

// The registry file and line that an origin names ("app.reg: line 12"); false for other
// origins (a staged file, an option).
bool OriginFileLine(const std::string& origin, std::string& file, size_t& line);

// The origin of the longest place in `origins` that starts the message, or "".
std::string OriginOf(const std::string& message,
                     const std::vector<std::pair<std::string, std::string>>& origins);
